#pragma once
// A child contact zone of a character that only forwards its contacts.
#include <functional>

#include "platform/core/component.h"

namespace eng {
class Collider;
}

namespace farm {

class PlayerCollider : public eng::Component {
 public:
  using Callback = std::function<void(eng::Collider& other)>;
  Callback triggerEnter, triggerExit;

  void SetCallback(Callback enter, Callback exit) {
    triggerEnter = std::move(enter);
    triggerExit = std::move(exit);
  }
  void OnTriggerEnter(eng::Collider& other) override {
    if (triggerEnter) triggerEnter(other);
  }
  void OnTriggerExit(eng::Collider& other) override {
    if (triggerExit) triggerExit(other);
  }
};

}  // namespace farm
