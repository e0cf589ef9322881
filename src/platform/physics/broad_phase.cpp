#include "platform/physics/broad_phase.h"

#include <cmath>

namespace eng {

int32_t GridBroadPhase::CellOf(float v) const {
  float c = std::floor(v / cellSize_);
  // Far-away or non-finite boxes collapse onto the edge cells instead of overflowing.
  if (!(c > -1e6f)) return -1000000;
  if (c > 1e6f) return 1000000;
  return static_cast<int32_t>(c);
}

void GridBroadPhase::Build(const Aabb* boxes, int count) {
  items_.resize(static_cast<size_t>(count));
  big_.clear();
  size_t total = 0;
  for (int i = 0; i < count; ++i) {
    Item& it = items_[static_cast<size_t>(i)];
    it.box = boxes[i];
    it.cx0 = CellOf(it.box.min.x);
    it.cx1 = CellOf(it.box.max.x);
    it.cz0 = CellOf(it.box.min.z);
    it.cz1 = CellOf(it.box.max.z);
    int64_t cells = static_cast<int64_t>(it.cx1 - it.cx0 + 1) * (it.cz1 - it.cz0 + 1);
    it.big = cells > kMaxCellsPerItem;
    if (it.big) {
      big_.push_back(i);
    } else {
      total += static_cast<size_t>(cells);
    }
  }
  uint32_t buckets = 64;
  while (buckets < total * 2) buckets <<= 1;
  mask_ = buckets - 1;
  start_.assign(buckets + 1, 0);
  entries_.resize(total);
  // Counting sort of the cell entries by bucket.
  for (const Item& it : items_) {
    if (it.big) continue;
    for (int32_t cx = it.cx0; cx <= it.cx1; ++cx)
      for (int32_t cz = it.cz0; cz <= it.cz1; ++cz) ++start_[(Hash(cx, cz) & mask_) + 1];
  }
  for (uint32_t b = 0; b < buckets; ++b) start_[b + 1] += start_[b];
  // Fill from the front using a moving cursor per bucket (start_[b] advances, then is restored).
  for (int i = 0; i < count; ++i) {
    const Item& it = items_[static_cast<size_t>(i)];
    if (it.big) continue;
    for (int32_t cx = it.cx0; cx <= it.cx1; ++cx)
      for (int32_t cz = it.cz0; cz <= it.cz1; ++cz) entries_[start_[Hash(cx, cz) & mask_]++] = Entry{i, cx, cz};
  }
  // Each cursor now sits at its bucket's end, which is the next bucket's start: shift back.
  for (uint32_t b = buckets; b > 0; --b) start_[b] = start_[b - 1];
  start_[0] = 0;
}

}  // namespace eng
