#pragma once
// One bay of the factory's material storage: hidden, waiting to be bought, or
// in use. A bay in use only offers the slots its pile is laid on.
#include <vector>

#include "platform/core/math.h"
#include "stage/stack_layout.h"
#include "stage/storage_level_unlock.h"

namespace farm {

class StorageFactoryLevel : public StorageLevel {
 public:
  StackLayout stackInfo;
  eng::Ref<eng::GameObject> stackBase;  // the pile's origin (the bay itself when unset)

  void SetInfo(int index, int lv, LevelCallback unlockComplete, float expRate);
  const StackLayout& GetStackInfo() const { return stackInfo; }
  // The slot's world position.
  eng::Vec3 GetSlotWorld(int index) const;
};

}  // namespace farm
