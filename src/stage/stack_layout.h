#pragma once
// Where the items of a pile rest: a grid of columns by rows, layer over layer.
// Every pile of the farm (bucket feed, storage bays, the counter's goods, the
// truck's load) lays its items out with this one rule.
#include "platform/core/math.h"

namespace farm {

struct StackLayout {
  int rows = 2, columns = 2;
  float rowGap = 0.5f, columnGap = 0.5f, layerGap = 0.5f;
  int layers = 5;
  eng::Vec3 origin{0};
  // Rows centred on the origin (a bucket), or going back along -z from it (a bay).
  bool centreRows = false;

  int GetSlotCount() const;
  // Columns centred on x, rows along -z, layers up; slots past the last one
  // stack further up, so an overfull pile never puts two items in one place.
  eng::Vec3 GetSlot(int index) const;
};

}  // namespace farm
