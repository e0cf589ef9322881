#pragma once
// A trigger zone of an upgrade building: `enter` runs once the player stands in
// it still and not attacking, `exit` when the player leaves.
#include <functional>

#include "core/scene_singleton.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class MeshRenderer;
}

namespace farm {

class FacilityUpgrade : public eng::Component {
 public:
  eng::Ref<eng::GameObject> scale;
  eng::Ref<eng::MeshRenderer> circleGauge;
  Action enter, exit;
  bool playerContact = false;  // on the zone, waiting to stand still
  bool inside = false;

  void SetCallback(Action enterFn, Action exitFn);
  void Update() override;
  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;
};

}  // namespace farm
