#include "stage/stack_layout.h"

#include <algorithm>

namespace farm {

int StackLayout::GetSlotCount() const { return std::max(1, rows) * std::max(1, columns) * std::max(1, layers); }

eng::Vec3 StackLayout::GetSlot(int index) const {
  const int r = std::max(1, rows), c = std::max(1, columns);
  const int perLayer = r * c;
  const int i = std::max(0, index);
  const int k = i % perLayer;
  const float z = -rowGap * static_cast<float>(k / c) + (centreRows ? rowGap * static_cast<float>(r - 1) * 0.5f : 0.0f);
  return origin + eng::Vec3(columnGap * static_cast<float>(k % c) - columnGap * static_cast<float>(c - 1) * 0.5f,
                            layerGap * static_cast<float>(i / perLayer), z);
}

}  // namespace farm
