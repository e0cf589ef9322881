#pragma once
// Uniform grid on the ground plane (XZ). Items are indexed boxes, some of them
// "marked" (triggers, for the physics world). Each pair whose boxes overlap is
// visited exactly once, from the lowest cell the two share. Within a cell marked
// items come first, so a pass that needs a marked side never looks at pairs of
// two unmarked ones. Cells live in a dense array over the items' extent (a hash
// when that extent is huge); items covering too many cells go to a short list
// tested against everyone, so a floor slab does not fill thousands of cells.
// Storage is reused between builds: no allocation once the sizes have been seen.
#include <cstdint>
#include <vector>

#include "platform/physics/shape.h"

namespace eng {

class GridBroadPhase {
 public:
  static constexpr int kMaxCellsPerItem = 64;

  float cellSize() const { return cellSize_; }
  void set_cellSize(float s) { cellSize_ = s > 0.01f ? s : 0.01f; }

  // Item i is marked when flags[i] & markBit (flags may be null: none marked).
  void Build(const Aabb* boxes, const uint8_t* flags, uint8_t markBit, int count);
  int count() const { return static_cast<int>(items_.size()); }

  // f(i, j), i != j, once for every pair of boxes whose interiors overlap (boxes
  // that only touch are skipped); with markedOnly, only pairs with a marked side.
  template <class F>
  void ForEachPair(bool markedOnly, F&& f) const;
  // f(i) once for each item whose box overlaps q.
  template <class F>
  void Query(const Aabb& q, F&& f) const;

 private:
  struct Item {
    Aabb box;
    int32_t cx0, cz0, cx1, cz1;
    bool marked;
    bool big;
  };
  // One per covered cell, with what the pair loop needs inline: how far this cell
  // is from the item's first one, and the item's box.
  struct Entry {
    int32_t item;
    int32_t cx, cz;
    uint8_t dx, dz;  // cell minus the item's first cell, per axis
    uint8_t pad[2];
    float minx, maxx, miny, maxy, minz, maxz;
  };
  int32_t CellOf(float v) const;
  uint32_t Bucket(int32_t cx, int32_t cz) const {
    if (dense_) return static_cast<uint32_t>((cx - ox_) + (cz - oz_) * w_);
    return ((static_cast<uint32_t>(cx) * 73856093u) ^ (static_cast<uint32_t>(cz) * 19349663u)) & mask_;
  }
  template <class F>
  void PairsIn(uint32_t s, uint32_t m, uint32_t e, bool markedOnly, F& f) const;

  float cellSize_ = 4.0f;
  float invCell_ = 0.25f;
  std::vector<Item> items_;
  std::vector<int32_t> big_, marked_;
  std::vector<Entry> entries_;
  // Bucket b: marked entries in [start_[2b], start_[2b+1]), the others up to start_[2b+2].
  std::vector<uint32_t> start_;
  uint32_t buckets_ = 0;
  bool dense_ = true;
  int32_t ox_ = 0, oz_ = 0, w_ = 1;
  uint32_t mask_ = 0;
  mutable std::vector<uint32_t> stamp_;
  mutable uint32_t queryStamp_ = 0;
};

template <class F>
void GridBroadPhase::PairsIn(uint32_t s, uint32_t m, uint32_t e, bool markedOnly, F& f) const {
  const uint32_t pEnd = markedOnly ? m : e;
  for (uint32_t p = s; p < pEnd; ++p) {
    const Entry& ep = entries_[p];
    for (uint32_t q = p + 1; q < e; ++q) {
      const Entry& eq = entries_[q];
      // Same cell (a hash bucket may mix cells), the lowest cell the two share (so
      // the pair is reported once), boxes overlapping. Evaluated without early
      // exits: these tests are close to coin flips, and mispredicted branches
      // cost more than the comparisons.
      const bool sameCell = dense_ | ((eq.cx == ep.cx) & (eq.cz == ep.cz));
      const bool lowest = ((ep.dx == 0) | (eq.dx == 0)) & ((ep.dz == 0) | (eq.dz == 0));
      const bool overlap = (ep.minx < eq.maxx) & (ep.maxx > eq.minx) & (ep.minz < eq.maxz) & (ep.maxz > eq.minz) &
                           (ep.miny < eq.maxy) & (ep.maxy > eq.miny);
      if (sameCell & lowest & overlap) f(ep.item, eq.item);
    }
  }
}

template <class F>
void GridBroadPhase::ForEachPair(bool markedOnly, F&& f) const {
  if (!entries_.empty()) {
    for (uint32_t b = 0; b < buckets_; ++b) {
      const uint32_t s = start_[2 * b], m = start_[2 * b + 1], e = start_[2 * b + 2];
      if (e - s < 2 || (markedOnly && m == s)) continue;
      PairsIn(s, m, e, markedOnly, f);
    }
  }
  const int n = count();
  for (int32_t b : big_) {
    const Item& ib = items_[static_cast<size_t>(b)];
    auto visit = [&](int k) {
      if (k == b) return;
      const Item& ik = items_[static_cast<size_t>(k)];
      if (ik.big && k < b) return;  // big pairs once
      if (markedOnly && !ib.marked && !ik.marked) return;
      if (ib.box.OverlapsStrict(ik.box)) f(b, k);
    };
    // An unmarked big item only needs the marked ones.
    if (markedOnly && !ib.marked) {
      for (int32_t k : marked_) visit(k);
    } else {
      for (int k = 0; k < n; ++k) visit(k);
    }
  }
}

template <class F>
void GridBroadPhase::Query(const Aabb& q, F&& f) const {
  if (items_.empty()) return;
  if (stamp_.size() < items_.size()) stamp_.resize(items_.size(), 0);
  if (++queryStamp_ == 0) {
    for (auto& s : stamp_) s = 0;
    queryStamp_ = 1;
  }
  for (int32_t b : big_) {
    if (items_[static_cast<size_t>(b)].box.Overlaps(q)) f(b);
  }
  if (entries_.empty()) return;
  int32_t cx0 = CellOf(q.min.x), cx1 = CellOf(q.max.x), cz0 = CellOf(q.min.z), cz1 = CellOf(q.max.z);
  if (dense_) {
    // Outside the grid's extent there is nothing but big items.
    cx0 = cx0 < ox_ ? ox_ : cx0;
    cz0 = cz0 < oz_ ? oz_ : cz0;
    const int32_t hx = ox_ + w_ - 1, hz = oz_ + static_cast<int32_t>(buckets_ / static_cast<uint32_t>(w_)) - 1;
    cx1 = cx1 > hx ? hx : cx1;
    cz1 = cz1 > hz ? hz : cz1;
  }
  // A query wider than the grid is worth scanning whole.
  if (static_cast<int64_t>(cx1 - cx0 + 1) * (cz1 - cz0 + 1) > static_cast<int64_t>(items_.size())) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (!items_[i].big && items_[i].box.Overlaps(q)) f(static_cast<int32_t>(i));
    return;
  }
  for (int32_t cx = cx0; cx <= cx1; ++cx) {
    for (int32_t cz = cz0; cz <= cz1; ++cz) {
      const uint32_t h = Bucket(cx, cz);
      for (uint32_t p = start_[2 * h]; p < start_[2 * h + 2]; ++p) {
        const Entry& e = entries_[p];
        if (e.cx != cx || e.cz != cz) continue;
        uint32_t& st = stamp_[static_cast<size_t>(e.item)];
        if (st == queryStamp_) continue;
        st = queryStamp_;
        if (items_[static_cast<size_t>(e.item)].box.Overlaps(q)) f(e.item);
      }
    }
  }
}

}  // namespace eng
