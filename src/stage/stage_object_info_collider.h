#pragma once
// The information zone in front of a lock: while the player is inside, the
// name panel shows and the zone's marker grows a little.
#include <functional>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
}

namespace farm {

class StageObjectInfoCollider : public eng::Component {
 public:
  eng::Ref<eng::GameObject> scale;  // enlarged to 1.3 while the player is inside
  std::function<void(const eng::Vec3&)> callbackStart;  // given the zone's position
  std::function<void()> callbackFinish;

  void SetCallback(std::function<void(const eng::Vec3&)> start, std::function<void()> finish);
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};

}  // namespace farm
