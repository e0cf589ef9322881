#pragma once
// A pen's wander area: an axis-aligned rectangle on the ground, centred on its
// cube's position, as wide and deep as the cube's local scale (x and z).
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
}

namespace farm {

class StageAnimalMoveArea : public eng::Component {
 public:
  eng::Ref<eng::GameObject> cube;

  eng::Vec3 GetRandomPos() const;
  eng::Vec3 GetMoveDir(const eng::Vec3& pos) const;
  bool CheckAreaIn(const eng::Vec3& pos, float percent) const;

  eng::Vec3 Center() const;
  eng::Vec3 Extent() const;  // full width (x) and depth (z)
};

// A visual stage of a pen with its own wander area.
class AnimalHouseLevel : public eng::Component {
 public:
  eng::Ref<StageAnimalMoveArea> moveArea;
  StageAnimalMoveArea* GetMoveArea() const { return moveArea.get(); }
};

}  // namespace farm
