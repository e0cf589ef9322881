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
  const auto n = static_cast<size_t>(count);
  box_.assign(boxes, boxes + n);
  range_.resize(n);
  kind_.resize(n);
  big_.clear();
  marked_.clear();
  size_t total = 0;
  int32_t lx = INT32_MAX, lz = INT32_MAX, hx = INT32_MIN, hz = INT32_MIN;
  for (size_t i = 0; i < n; ++i) {
    const Aabb& b = boxes[i];
    const Range r{CellOf(b.min.x), CellOf(b.min.z), CellOf(b.max.x), CellOf(b.max.z)};
    range_[i] = r;
    const bool marked = flags && (flags[i] & markBit);
    if (marked) marked_.push_back(static_cast<int32_t>(i));
    const int64_t cells = static_cast<int64_t>(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1);
    if (cells > kMaxCellsPerItem) {
      kind_[i] = static_cast<uint8_t>((marked ? kMarked : 0) | kBig);
      big_.push_back(static_cast<int32_t>(i));
      continue;
    }
    kind_[i] = marked ? kMarked : 0;
    total += static_cast<size_t>(cells);
    lx = r.x0 < lx ? r.x0 : lx;
    lz = r.z0 < lz ? r.z0 : lz;
    hx = r.x1 > hx ? r.x1 : hx;
    hz = r.z1 > hz ? r.z1 : hz;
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
  cell_.resize(dense_ ? 0 : total);
  uint32_t* start = start_.data();
  // Counting sort of the cell entries by (bucket, unmarked).
  for (size_t i = 0; i < n; ++i) {
    if (kind_[i] & kBig) continue;
    const Range r = range_[i];
    const uint32_t off = (kind_[i] & kMarked) ? 1 : 2;
    for (int32_t cz = r.z0; cz <= r.z1; ++cz)
      for (int32_t cx = r.x0; cx <= r.x1; ++cx) ++start[2 * Bucket(cx, cz) + off];
  }
  for (size_t k = 1; k < start_.size(); ++k) start[k] += start[k - 1];
  // start_[k] is now where slot k begins; it serves as the slot's fill cursor.
  Entry* entries = entries_.data();
  for (size_t i = 0; i < n; ++i) {
    if (kind_[i] & kBig) continue;
    const Range r = range_[i];
    const Aabb& b = boxes[i];
    const uint32_t off = (kind_[i] & kMarked) ? 0 : 1;
    Entry e{b.min.x, b.max.x, b.min.z, b.max.z, b.min.y, b.max.y, static_cast<int32_t>(i), 0};
    for (int32_t cz = r.z0; cz <= r.z1; ++cz) {
      for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
        e.low = (cx == r.x0 ? 1u : 0u) | (cz == r.z0 ? 2u : 0u);
        const uint32_t at = start[2 * Bucket(cx, cz) + off]++;
        entries[at] = e;
        if (!dense_) cell_[at] = CellKey(cx, cz);
      }
    }
  }
  // Each cursor ended where the next slot begins: shift back by one slot.
  for (size_t k = start_.size() - 1; k > 0; --k) start[k] = start[k - 1];
  start[0] = 0;
  uint32_t fullest = 0;
  for (uint32_t b = 0; b < buckets_; ++b) {
    const uint32_t c = start[2 * b + 2] - start[2 * b];
    fullest = c > fullest ? c : fullest;
  }
  if (row_.size() < fullest) row_.resize(fullest);
}

}  // namespace eng
