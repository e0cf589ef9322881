#include "platform/physics/broad_phase.h"

#include <cmath>

namespace eng {

int32_t GridBroadPhase::CellOf(float v) const {
  const float c = v * invCell_;
  // Far-away or non-finite boxes collapse onto the edge cells instead of overflowing.
  if (!(c > -1e6f)) return -1000000;
  if (c > 1e6f) return 1000000;
  // Floor by hand: without SSE4.1 std::floor is a library call, and this runs 4 times per item.
  const auto i = static_cast<int32_t>(c);
  return i - (c < static_cast<float>(i) ? 1 : 0);
}

void GridBroadPhase::Build(const Aabb* boxes, const uint8_t* flags, uint8_t markBit, int count) {
  invCell_ = 1.0f / cellSize_;
  items_.resize(static_cast<size_t>(count));
  big_.clear();
  marked_.clear();
  size_t total = 0;
  int32_t lx = INT32_MAX, lz = INT32_MAX, hx = INT32_MIN, hz = INT32_MIN;
  for (int i = 0; i < count; ++i) {
    Item& it = items_[static_cast<size_t>(i)];
    it.box = boxes[i];
    it.marked = flags && (flags[i] & markBit);
    if (it.marked) marked_.push_back(i);
    it.cx0 = CellOf(it.box.min.x);
    it.cx1 = CellOf(it.box.max.x);
    it.cz0 = CellOf(it.box.min.z);
    it.cz1 = CellOf(it.box.max.z);
    const int64_t cells = static_cast<int64_t>(it.cx1 - it.cx0 + 1) * (it.cz1 - it.cz0 + 1);
    it.big = cells > kMaxCellsPerItem;
    if (it.big) {
      big_.push_back(i);
      continue;
    }
    total += static_cast<size_t>(cells);
    lx = it.cx0 < lx ? it.cx0 : lx;
    lz = it.cz0 < lz ? it.cz0 : lz;
    hx = it.cx1 > hx ? it.cx1 : hx;
    hz = it.cz1 > hz ? it.cz1 : hz;
  }
  // Dense cells over the occupied extent unless it is far larger than the entries.
  const int64_t area = total ? static_cast<int64_t>(hx - lx + 1) * (hz - lz + 1) : 1;
  dense_ = area <= static_cast<int64_t>(4 * total + 4096);
  if (dense_) {
    ox_ = total ? lx : 0;
    oz_ = total ? lz : 0;
    w_ = total ? hx - lx + 1 : 1;
    buckets_ = static_cast<uint32_t>(area);
  } else {
    uint32_t b = 64;
    while (b < total * 2) b <<= 1;
    buckets_ = b;
    mask_ = b - 1;
  }
  start_.assign(2 * static_cast<size_t>(buckets_) + 1, 0);
  entries_.resize(total);
  // Counting sort of the cell entries by (bucket, unmarked).
  for (const Item& it : items_) {
    if (it.big) continue;
    const uint32_t off = it.marked ? 1 : 2;
    for (int32_t cz = it.cz0; cz <= it.cz1; ++cz)
      for (int32_t cx = it.cx0; cx <= it.cx1; ++cx) ++start_[2 * Bucket(cx, cz) + off];
  }
  for (size_t k = 1; k < start_.size(); ++k) start_[k] += start_[k - 1];
  // start_[k] is now where slot k begins; it serves as the slot's fill cursor.
  for (int i = 0; i < count; ++i) {
    const Item& it = items_[static_cast<size_t>(i)];
    if (it.big) continue;
    const uint32_t off = it.marked ? 0 : 1;
    for (int32_t cz = it.cz0; cz <= it.cz1; ++cz)
      for (int32_t cx = it.cx0; cx <= it.cx1; ++cx)
        entries_[start_[2 * Bucket(cx, cz) + off]++] = Entry{i, cx, cz, static_cast<uint8_t>(cx - it.cx0), static_cast<uint8_t>(cz - it.cz0), {0, 0}, it.box.min.x, it.box.max.x, it.box.min.y, it.box.max.y, it.box.min.z, it.box.max.z};
  }
  // Each cursor ended where the next slot begins: shift back by one slot.
  for (size_t k = start_.size() - 1; k > 0; --k) start_[k] = start_[k - 1];
  start_[0] = 0;
}

}  // namespace eng
