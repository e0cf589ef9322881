#pragma once
// Uniform grid on the ground plane (XZ). Items are indexed boxes, some of them
// "marked" (triggers, for the physics world). Each pair whose boxes overlap is
// visited exactly once, from the lowest cell the two share. Within a cell marked
// items come first, so a pass that needs a marked side never looks at pairs of
// two unmarked ones. Cells live in a dense array over the items' extent (a hash
// when that extent is huge); items covering too many cells go to a short list
// tested against everyone, so a floor slab does not fill thousands of cells.
//
// The dense grid persists between updates: an item keeps its cell entries while its
// cell range and mark stay the same, so a step where things move a little only
// refreshes the boxes. Each cell keeps its entries ordered by item index, which
// makes every answer the same as a grid built from scratch. A cell that runs out of
// room, an item leaving the grid's extent or the hashed layout lays everything out
// again. Storage is reused: no allocation once the sizes have been seen.
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/physics/shape.h"

namespace eng {

class GridBroadPhase {
 public:
  static constexpr int kMaxCellsPerItem = 64;

  float cellSize() const { return cellSize_; }
  void set_cellSize(float s);

  // Brings the grid to these boxes. Item i is marked when flags[i] & markBit (flags
  // may be null: none marked). An item is its index: whatever sits at index i now
  // keeps the entries of index i if its cells and mark are the same. With a
  // `changed` list (and the same count as last time) only those items are looked
  // at: the caller vouches that every other box and mark is as last given.
  void Update(const Aabb* boxes, const uint8_t* flags, uint8_t markBit, int count, const int32_t* changed = nullptr,
              int changedCount = 0);
  int count() const { return static_cast<int>(box_.size()); }
  // Full layouts so far (the rest were incremental updates).
  uint64_t layouts() const { return layouts_; }

  // f(i, j), i != j, once for every pair of boxes whose interiors overlap (boxes
  // that only touch are skipped); with markedOnly, only pairs with a marked side.
  template <class F>
  void ForEachPair(bool markedOnly, F&& f) const;
  // f(i) once for each item whose box overlaps q; with markedOnly, marked items only.
  template <class F>
  void Query(const Aabb& q, F&& f, bool markedOnly = false) const;

 private:
  static constexpr uint8_t kMarked = 1, kBig = 2;
  static constexpr int32_t kPad = 2;  // spare cells around the dense extent
  struct Range {
    int32_t x0, z0, x1, z1;
    bool operator==(const Range& o) const { return x0 == o.x0 && z0 == o.z0 && x1 == o.x1 && z1 == o.z1; }
  };
  // One per covered cell, with what the pair loop needs inline: the item's box and
  // whether this cell is in the item's first column (bit 0) and first row (bit 1).
  // A pair's lowest shared cell is the one where both bits are set on either side.
  struct Entry {
    float lo[4];  // min x, z, y, and 0
    float hi[4];  // max x, z, y, and 1: the fourth lanes always pass
    int32_t item;
    uint32_t low;
  };
  // Interiors overlap on all three axes (touching boxes are apart).
  static bool Cross(const Entry& a, const Entry& b) {
#if defined(__SSE2__)
    const __m128 m = _mm_and_ps(_mm_cmplt_ps(_mm_loadu_ps(a.lo), _mm_loadu_ps(b.hi)),
                                _mm_cmplt_ps(_mm_loadu_ps(b.lo), _mm_loadu_ps(a.hi)));
    return _mm_movemask_ps(m) == 15;
#else
    return (a.lo[0] < b.hi[0]) & (b.lo[0] < a.hi[0]) & (a.lo[1] < b.hi[1]) & (b.lo[1] < a.hi[1]) &
           (a.lo[2] < b.hi[2]) & (b.lo[2] < a.hi[2]);
#endif
  }
  // Boxes overlap or touch on all three axes, as Aabb::Overlaps.
  static bool Touch(const Entry& a, const Entry& b) {
#if defined(__SSE2__)
    const __m128 m = _mm_and_ps(_mm_cmple_ps(_mm_loadu_ps(a.lo), _mm_loadu_ps(b.hi)),
                                _mm_cmple_ps(_mm_loadu_ps(b.lo), _mm_loadu_ps(a.hi)));
    return _mm_movemask_ps(m) == 15;
#else
    return (a.lo[0] <= b.hi[0]) & (b.lo[0] <= a.hi[0]) & (a.lo[1] <= b.hi[1]) & (b.lo[1] <= a.hi[1]) &
           (a.lo[2] <= b.hi[2]) & (b.lo[2] <= a.hi[2]);
#endif
  }
  // Marked entries in [s, m), the others in [m, e), room up to cap.
  struct Cell {
    uint32_t s, m, e, cap;
  };
  int32_t CellOf(float v) const {
    const float c = v * invCell_;
    // Far-away or non-finite boxes collapse onto the edge cells instead of overflowing.
    if (!(c > -1e6f)) return -1000000;
    if (c > 1e6f) return 1000000;
    // Floor by hand: without SSE4.1 std::floor is a library call, and this runs 4 times per item.
    const auto i = static_cast<int32_t>(c);
    return i - (c < static_cast<float>(i) ? 1 : 0);
  }
  Range RangeOf(const Aabb& b) const { return {CellOf(b.min.x), CellOf(b.min.z), CellOf(b.max.x), CellOf(b.max.z)}; }
  uint32_t Bucket(int32_t cx, int32_t cz) const {
    if (dense_) return static_cast<uint32_t>((cx - ox_) + (cz - oz_) * w_);
    return ((static_cast<uint32_t>(cx) * 73856093u) ^ (static_cast<uint32_t>(cz) * 19349663u)) & mask_;
  }
  static uint64_t CellKey(int32_t cx, int32_t cz) {
    return (static_cast<uint64_t>(static_cast<uint32_t>(cx)) << 32) | static_cast<uint32_t>(cz);
  }
  Entry MakeEntry(int32_t item, int32_t cx, int32_t cz) const;
  void Layout();
  bool Insert(int32_t item);  // false when the item needs a new layout
  void Remove(int32_t item);
  void CollectMarked();
  template <bool kHashed, class F>
  void PairsIn(uint32_t s, uint32_t m, uint32_t e, bool markedOnly, F& f) const;

  float cellSize_ = 4.0f;
  float invCell_ = 0.25f;
  bool laidOut_ = false;
  uint64_t layouts_ = 0;
  std::vector<Aabb> box_;
  std::vector<Range> range_;
  std::vector<uint8_t> kind_;
  std::vector<int32_t> big_, marked_, changed_, moved_;
  std::vector<Entry> entries_;
  std::vector<uint64_t> cell_;  // hashed layout only: each entry's cell (a bucket may mix cells)
  std::vector<Cell> cells_;
  uint32_t buckets_ = 0;
  bool dense_ = true;
  int32_t ox_ = 0, oz_ = 0, w_ = 1, h_ = 1;
  uint32_t mask_ = 0;
  mutable std::vector<int32_t> row_;  // one entry's partners, sized to the fullest cell
  mutable std::vector<uint32_t> stamp_;
  mutable uint32_t queryStamp_ = 0;
};

template <bool kHashed, class F>
void GridBroadPhase::PairsIn(uint32_t s, uint32_t m, uint32_t e, bool markedOnly, F& f) const {
  const Entry* E = entries_.data();
  const uint64_t* C = cell_.data();
  int32_t* row = row_.data();
  const uint32_t pEnd = markedOnly ? m : e;
  for (uint32_t p = s; p < pEnd; ++p) {
    const Entry ep = E[p];
    // Partners are collected without branches, then visited: these tests are close
    // to coin flips, and mispredicted branches cost more than the comparisons.
    uint32_t k = 0;
    for (uint32_t q = p + 1; q < e; ++q) {
      const Entry& eq = E[q];
      bool hit = ((ep.low | eq.low) == 3u) & Cross(ep, eq);
      if (kHashed) hit &= C[p] == C[q];
      row[k] = eq.item;
      k += hit;
    }
    for (uint32_t i = 0; i < k; ++i) f(ep.item, row[i]);
  }
}

template <class F>
void GridBroadPhase::ForEachPair(bool markedOnly, F&& f) const {
  for (const Cell& c : cells_) {
    if (c.e - c.s < 2 || (markedOnly && c.m == c.s)) continue;
    if (dense_) {
      PairsIn<false>(c.s, c.m, c.e, markedOnly, f);
    } else {
      PairsIn<true>(c.s, c.m, c.e, markedOnly, f);
    }
  }
  const int n = count();
  for (int32_t b : big_) {
    const auto bi = static_cast<size_t>(b);
    const bool bMarked = kind_[bi] & kMarked;
    auto visit = [&](int k) {
      if (k == b) return;
      const auto ki = static_cast<size_t>(k);
      if ((kind_[ki] & kBig) && k < b) return;  // big pairs once
      if (markedOnly && !bMarked && !(kind_[ki] & kMarked)) return;
      if (box_[bi].OverlapsStrict(box_[ki])) f(b, k);
    };
    // An unmarked big item only needs the marked ones.
    if (markedOnly && !bMarked) {
      for (int32_t k : marked_) visit(k);
    } else {
      for (int k = 0; k < n; ++k) visit(k);
    }
  }
}

template <class F>
void GridBroadPhase::Query(const Aabb& q, F&& f, bool markedOnly) const {
  if (box_.empty()) return;
  if (stamp_.size() < box_.size()) stamp_.resize(box_.size(), 0);
  if (++queryStamp_ == 0) {
    for (auto& s : stamp_) s = 0;
    queryStamp_ = 1;
  }
  for (int32_t b : big_) {
    if (markedOnly && !(kind_[static_cast<size_t>(b)] & kMarked)) continue;
    if (box_[static_cast<size_t>(b)].Overlaps(q)) f(b);
  }
  if (cells_.empty()) return;
  int32_t cx0 = CellOf(q.min.x), cx1 = CellOf(q.max.x), cz0 = CellOf(q.min.z), cz1 = CellOf(q.max.z);
  if (dense_) {
    // Outside the grid's extent there is nothing but big items.
    cx0 = cx0 < ox_ ? ox_ : cx0;
    cz0 = cz0 < oz_ ? oz_ : cz0;
    const int32_t hx = ox_ + w_ - 1, hz = oz_ + h_ - 1;
    cx1 = cx1 > hx ? hx : cx1;
    cz1 = cz1 > hz ? hz : cz1;
  }
  // A query wider than the grid is worth scanning whole.
  if (static_cast<int64_t>(cx1 - cx0 + 1) * (cz1 - cz0 + 1) > static_cast<int64_t>(box_.size())) {
    for (size_t i = 0; i < box_.size(); ++i)
      if (!(kind_[i] & kBig) && (!markedOnly || (kind_[i] & kMarked)) && box_[i].Overlaps(q)) f(static_cast<int32_t>(i));
    return;
  }
  // Entries carry their item's box: test that first, where the cell already is.
  const Entry qe{{q.min.x, q.min.z, q.min.y, 0}, {q.max.x, q.max.z, q.max.y, 1}, -1, 0};
  for (int32_t cx = cx0; cx <= cx1; ++cx) {
    for (int32_t cz = cz0; cz <= cz1; ++cz) {
      const Cell& c = cells_[Bucket(cx, cz)];
      const uint64_t key = CellKey(cx, cz);
      const uint32_t end = markedOnly ? c.m : c.e;
      for (uint32_t p = c.s; p < end; ++p) {
        if (!dense_ && cell_[p] != key) continue;
        const Entry& e = entries_[p];
        if (!Touch(e, qe)) continue;
        uint32_t& st = stamp_[static_cast<size_t>(e.item)];
        if (st == queryStamp_) continue;
        st = queryStamp_;
        f(e.item);
      }
    }
  }
}

}  // namespace eng
