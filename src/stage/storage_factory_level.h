#pragma once
// One bay of the factory's material storage: hidden, waiting to be bought, or
// in use. A bay in use only offers the slots its pile is laid on.
#include <vector>

#include "platform/core/math.h"
#include "stage/storage_level_unlock.h"

namespace farm {

// Slot offsets of a pile, in the owner's local space.
struct StackLayout {
  int rows = 2, columns = 2;
  float rowGap = 0.5f, columnGap = 0.5f, layerGap = 0.5f;
  int layers = 5;
  int GetSlotCount() const { return rows * columns * layers; }
  // Columns centred on x, rows going back along -z, layers up; slots past the
  // last one stack further up.
  eng::Vec3 GetSlot(int index) const;
};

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
