#pragma once
// The gate to the next stage: opening it makes the next stage current.
#include "platform/core/ref.h"
#include "stage/facility.h"

namespace eng {
class GameObject;
}

namespace farm {

class FacilityDoor : public Facility {
 public:
  static constexpr float kOpenEffectTime = 3.0f;

  eng::Ref<eng::GameObject> door;        // the gate itself, shown while locked
  eng::Ref<eng::GameObject> openEffect;  // shown for 3 s on opening

  void Start() override;
  void Load() override;
  void UnlockComplete() override;

 protected:
  bool IsDoor() const override { return true; }
};

}  // namespace farm
