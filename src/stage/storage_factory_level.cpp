#include "stage/storage_factory_level.h"

#include "platform/core/game_object.h"

namespace farm {

void StorageFactoryLevel::SetInfo(int index, int level, LevelCallback unlockComplete, float rate) {
  objectIndex = index;
  lv = level;
  unlockCallback = std::move(unlockComplete);
  expRate = rate;
}

eng::Vec3 StorageFactoryLevel::GetSlotWorld(int index) const {
  const eng::GameObject* base = stackBase ? stackBase.get() : gameObject();
  return base->transform()->TransformPoint(stackInfo.GetSlot(index));
}

}  // namespace farm
