#include "stage/storage_factory_level.h"

#include "platform/core/game_object.h"

namespace farm {

eng::Vec3 StackLayout::GetSlot(int index) const {
  const int r = rows > 0 ? rows : 1;
  const int c = columns > 0 ? columns : 1;
  const int perLayer = r * c;
  const int i = index > 0 ? index : 0;
  const int k = i % perLayer;
  return eng::Vec3(columnGap * static_cast<float>(k % c) - columnGap * static_cast<float>(c - 1) * 0.5f,
                   layerGap * static_cast<float>(i / perLayer), -rowGap * static_cast<float>(k / c));
}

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
