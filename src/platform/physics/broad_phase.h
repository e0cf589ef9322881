#pragma once
// Uniform grid on the ground plane (XZ). Items are indexed boxes; each pair whose
// boxes overlap is visited exactly once, from the lowest cell the two share.
// Items covering too many cells go to a short list tested against everyone, so
// a floor slab does not fill thousands of cells. Storage is reused between
// builds: no allocation once the sizes have been seen.
#include <cstdint>
#include <vector>

#include "platform/physics/shape.h"

namespace eng {

class GridBroadPhase {
 public:
  static constexpr int kMaxCellsPerItem = 64;

  float cellSize() const { return cellSize_; }
  void set_cellSize(float s) { cellSize_ = s > 0.01f ? s : 0.01f; }

  void Build(const Aabb* boxes, int count);
  int count() const { return static_cast<int>(items_.size()); }

  // f(i, j) with i != j for every pair of overlapping boxes, once per pair.
  template <class F>
  void ForEachPair(F&& f) const;
  // f(i) once for each item whose box overlaps q.
  template <class F>
  void Query(const Aabb& q, F&& f) const;

 private:
  struct Item {
    Aabb box;
    int32_t cx0, cz0, cx1, cz1;
    bool big;
  };
  struct Entry {
    int32_t item;
    int32_t cx, cz;
  };
  static uint32_t Hash(int32_t cx, int32_t cz) {
    return (static_cast<uint32_t>(cx) * 73856093u) ^ (static_cast<uint32_t>(cz) * 19349663u);
  }
  int32_t CellOf(float v) const;

  float cellSize_ = 4.0f;
  std::vector<Item> items_;
  std::vector<int32_t> big_;
  std::vector<Entry> entries_;
  std::vector<uint32_t> start_;  // bucket b holds entries_[start_[b], start_[b + 1])
  uint32_t mask_ = 0;
  mutable std::vector<uint32_t> stamp_;
  mutable uint32_t queryStamp_ = 0;
};

template <class F>
void GridBroadPhase::ForEachPair(F&& f) const {
  const uint32_t buckets = mask_ + 1;
  for (uint32_t b = 0; b + 1 <= buckets && !entries_.empty(); ++b) {
    const uint32_t s = start_[b], e = start_[b + 1];
    if (e - s < 2) continue;
    for (uint32_t p = s; p < e; ++p) {
      const Entry& ep = entries_[p];
      const Item& ip = items_[static_cast<size_t>(ep.item)];
      for (uint32_t q = p + 1; q < e; ++q) {
        const Entry& eq = entries_[q];
        if (eq.cx != ep.cx || eq.cz != ep.cz) continue;  // hash neighbour, other cell
        const Item& iq = items_[static_cast<size_t>(eq.item)];
        // Only the lowest shared cell reports the pair.
        if ((ip.cx0 > iq.cx0 ? ip.cx0 : iq.cx0) != ep.cx || (ip.cz0 > iq.cz0 ? ip.cz0 : iq.cz0) != ep.cz) continue;
        if (!ip.box.Overlaps(iq.box)) continue;
        f(ep.item, eq.item);
      }
    }
  }
  const int n = count();
  for (size_t bi = 0; bi < big_.size(); ++bi) {
    const int32_t b = big_[bi];
    const Aabb& bb = items_[static_cast<size_t>(b)].box;
    for (int k = 0; k < n; ++k) {
      if (k == b) continue;
      const Item& ik = items_[static_cast<size_t>(k)];
      if (ik.big && k < b) continue;  // big pairs once
      if (bb.Overlaps(ik.box)) f(b, k);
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
  // A query wider than the grid is worth scanning whole.
  if (static_cast<int64_t>(cx1 - cx0 + 1) * (cz1 - cz0 + 1) > static_cast<int64_t>(items_.size())) {
    for (size_t i = 0; i < items_.size(); ++i)
      if (!items_[i].big && items_[i].box.Overlaps(q)) f(static_cast<int32_t>(i));
    return;
  }
  for (int32_t cx = cx0; cx <= cx1; ++cx) {
    for (int32_t cz = cz0; cz <= cz1; ++cz) {
      uint32_t h = Hash(cx, cz) & mask_;
      for (uint32_t p = start_[h]; p < start_[h + 1]; ++p) {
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
