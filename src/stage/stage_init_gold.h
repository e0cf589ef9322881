#pragma once
// The starting-gold pile: walking into it pays its amount once, its coins burst
// out and fly to the player, and the building it opens is revealed.
#include <vector>

#include "platform/core/ref.h"
#include "stage/stage_object_base.h"

namespace eng {
class GameObject;
class Collider;
}

namespace farm {

class StageInitGold : public StageObjectBase {
 public:
  int amount = 0;  // scene setting
  std::vector<eng::Ref<eng::GameObject>> goldList;  // coin pieces, collected at start
  bool complete = false;
  eng::Ref<eng::Collider> trigger;  // the pickup zone (found on the object when unset)

  void Start() override;
  void Load() override;
  void UnlockCheat() override;
  void OnTriggerEnter(eng::Collider& other) override;

 private:
  void Collect();
};

}  // namespace farm
