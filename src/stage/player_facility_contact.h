#pragma once
// A facility's stand-still zone: its enter action runs once the player stands
// in it neither moving nor attacking (at once, or in the first such frame), its
// exit action when the player leaves. Only the player's farmer counts.
#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace farm {

class Facility;

class PlayerFacilityContact : public eng::Component {
 public:
  Action enterFunc, exitFunc;
  eng::Ref<Facility> facility;
  bool playerContact = false;  // inside, waiting for the player to stand still

  void SetFacility(Facility* f);
  void SetCallback(Action enter, Action exit) {
    enterFunc = std::move(enter);
    exitFunc = std::move(exit);
  }
  bool inside() const { return inside_; }

  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

 private:
  bool inside_ = false;
};

}  // namespace farm
