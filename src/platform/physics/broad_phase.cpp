#include "platform/physics/broad_phase.h"

#include <cmath>
#include <cstring>

namespace eng {

void GridBroadPhase::set_cellSize(float s) {
  s = s > 0.01f ? s : 0.01f;
  if (s != cellSize_) laidOut_ = false;
  cellSize_ = s;
}

GridBroadPhase::Entry GridBroadPhase::MakeEntry(int32_t item, int32_t cx, int32_t cz) const {
  const Aabb& b = box_[static_cast<size_t>(item)];
  const Range& r = range_[static_cast<size_t>(item)];
  return Entry{{b.min.x, b.min.z, b.min.y, 0}, {b.max.x, b.max.z, b.max.y, 1}, item,
               (cx == r.x0 ? 1u : 0u) | (cz == r.z0 ? 2u : 0u)};
}

void GridBroadPhase::Update(const Aabb* boxes, const uint8_t* flags, uint8_t markBit, int count, const int32_t* changed,
                            int changedCount) {
  invCell_ = 1.0f / cellSize_;
  const auto n = static_cast<size_t>(count);
  const size_t old = box_.size();
  const bool fresh = !laidOut_;  // cell ranges from before a size change mean nothing
  bool relayout = fresh || !dense_;
  bool marks = n != old;
  changed_.clear();
  moved_.clear();
  // Items that left, and items whose cells or mark changed, come out first;
  // then the changed ones go back in where they now belong.
  if (!relayout)
    for (size_t i = n; i < old; ++i) Remove(static_cast<int32_t>(i));
  box_.resize(n);
  range_.resize(n);
  kind_.resize(n);
  auto consider = [&](size_t i) {
    const uint8_t mark = flags && (flags[i] & markBit) ? kMarked : 0;
    const bool kept = i < old && !fresh;
    // Much of a scene stands still: same box, same mark, nothing to do.
    if (kept && (kind_[i] & kMarked) == mark && boxes[i].min == box_[i].min && boxes[i].max == box_[i].max) return;
    box_[i] = boxes[i];
    const Range r = RangeOf(boxes[i]);
    const int64_t cells = static_cast<int64_t>(r.x1 - r.x0 + 1) * (r.z1 - r.z0 + 1);
    const auto kind = static_cast<uint8_t>(mark | (cells > kMaxCellsPerItem ? kBig : 0));
    if (kept && r == range_[i] && kind == kind_[i]) {
      if (!(kind & kBig)) moved_.push_back(static_cast<int32_t>(i));
      return;
    }
    if (kept) {
      if (!relayout) Remove(static_cast<int32_t>(i));
      marks |= (kind ^ kind_[i]) & kMarked;
    }
    range_[i] = r;
    kind_[i] = kind;
    changed_.push_back(static_cast<int32_t>(i));
  };
  if (changed && n == old && !relayout) {
    for (int k = 0; k < changedCount; ++k) consider(static_cast<size_t>(changed[k]));
  } else {
    for (size_t i = 0; i < n; ++i) consider(i);
  }
  if (!relayout) {
    for (int32_t i : changed_) {
      if (!Insert(i)) {
        relayout = true;
        break;
      }
    }
  }
  if (relayout) {
    Layout();
    return;
  }
  if (marks) CollectMarked();
  // Items that moved within their cells give their entries the new box: one by one
  // when they are few, in one sweep over all entries when many moved.
  Entry* E = entries_.data();
  const Aabb* B = box_.data();
  auto refresh = [](Entry& e, const Aabb& b) {
    e.lo[0] = b.min.x;
    e.lo[1] = b.min.z;
    e.lo[2] = b.min.y;
    e.hi[0] = b.max.x;
    e.hi[1] = b.max.z;
    e.hi[2] = b.max.y;
  };
  if (moved_.size() * 4 > n) {
    for (const Cell& c : cells_)
      for (uint32_t p = c.s; p < c.e; ++p) refresh(E[p], B[E[p].item]);
    return;
  }
  for (int32_t item : moved_) {
    const Range r = range_[static_cast<size_t>(item)];
    for (int32_t cz = r.z0; cz <= r.z1; ++cz) {
      for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
        const Cell& c = cells_[Bucket(cx, cz)];
        for (uint32_t p = c.s; p < c.e; ++p) {
          if (E[p].item != item) continue;
          refresh(E[p], B[item]);
          break;
        }
      }
    }
  }
}

void GridBroadPhase::CollectMarked() {
  marked_.clear();
  for (size_t i = 0; i < kind_.size(); ++i)
    if (kind_[i] & kMarked) marked_.push_back(static_cast<int32_t>(i));
}

// Takes item out using the range and kind it was inserted with.
void GridBroadPhase::Remove(int32_t item) {
  const auto it = static_cast<size_t>(item);
  if (kind_[it] & kBig) {
    for (size_t k = 0; k < big_.size(); ++k) {
      if (big_[k] != item) continue;
      big_.erase(big_.begin() + static_cast<long>(k));
      break;
    }
    return;
  }
  const Range r = range_[it];
  Entry* E = entries_.data();
  for (int32_t cz = r.z0; cz <= r.z1; ++cz) {
    for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
      Cell& c = cells_[Bucket(cx, cz)];
      uint32_t p = c.s;
      while (p < c.e && E[p].item != item) ++p;
      if (p == c.e) continue;
      std::memmove(E + p, E + p + 1, (c.e - p - 1) * sizeof(Entry));
      --c.e;
      if (p < c.m) --c.m;
    }
  }
}

bool GridBroadPhase::Insert(int32_t item) {
  const auto it = static_cast<size_t>(item);
  if (kind_[it] & kBig) {
    size_t k = 0;
    while (k < big_.size() && big_[k] < item) ++k;
    big_.insert(big_.begin() + static_cast<long>(k), item);
    return true;
  }
  const Range r = range_[it];
  if (r.x0 < ox_ || r.z0 < oz_ || r.x1 >= ox_ + w_ || r.z1 >= oz_ + h_) return false;
  const bool marked = kind_[it] & kMarked;
  Entry* E = entries_.data();
  for (int32_t cz = r.z0; cz <= r.z1; ++cz) {
    for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
      Cell& c = cells_[Bucket(cx, cz)];
      if (c.e == c.cap) return false;
      // Keep item order within the marked and the unmarked run.
      uint32_t p = marked ? c.s : c.m;
      const uint32_t end = marked ? c.m : c.e;
      while (p < end && E[p].item < item) ++p;
      std::memmove(E + p + 1, E + p, (c.e - p) * sizeof(Entry));
      E[p] = MakeEntry(item, cx, cz);
      ++c.e;
      if (marked) ++c.m;
      if (c.e - c.s > row_.size()) row_.resize(c.e - c.s);
    }
  }
  return true;
}

void GridBroadPhase::Layout() {
  ++layouts_;
  laidOut_ = true;
  const size_t n = box_.size();
  big_.clear();
  size_t total = 0;
  int32_t lx = INT32_MAX, lz = INT32_MAX, hx = INT32_MIN, hz = INT32_MIN;
  for (size_t i = 0; i < n; ++i) {
    const Range& r = range_[i];
    if (kind_[i] & kBig) {
      big_.push_back(static_cast<int32_t>(i));
      continue;
    }
    total += static_cast<size_t>(r.x1 - r.x0 + 1) * static_cast<size_t>(r.z1 - r.z0 + 1);
    lx = r.x0 < lx ? r.x0 : lx;
    lz = r.z0 < lz ? r.z0 : lz;
    hx = r.x1 > hx ? r.x1 : hx;
    hz = r.z1 > hz ? r.z1 : hz;
  }
  CollectMarked();
  // Dense cells over the occupied extent unless it is far larger than the entries.
  const int64_t area = total ? static_cast<int64_t>(hx - lx + 1) * (hz - lz + 1) : 1;
  dense_ = area <= static_cast<int64_t>(4 * total + 4096);
  if (dense_) {
    // Room around the extent and in each cell, so that moving items rarely force
    // another layout.
    ox_ = (total ? lx : 0) - kPad;
    oz_ = (total ? lz : 0) - kPad;
    w_ = (total ? hx - lx + 1 : 1) + 2 * kPad;
    h_ = (total ? hz - lz + 1 : 1) + 2 * kPad;
    buckets_ = static_cast<uint32_t>(w_ * h_);
  } else {
    uint32_t b = 64;
    while (b < total * 2) b <<= 1;
    buckets_ = b;
    mask_ = b - 1;
  }
  cells_.assign(buckets_, Cell{0, 0, 0, 0});
  // Counting sort of the cell entries by (bucket, unmarked): count into m and e...
  for (size_t i = 0; i < n; ++i) {
    if (kind_[i] & kBig) continue;
    const Range r = range_[i];
    const bool marked = kind_[i] & kMarked;
    for (int32_t cz = r.z0; cz <= r.z1; ++cz) {
      for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
        Cell& c = cells_[Bucket(cx, cz)];
        if (marked) {
          ++c.m;
        } else {
          ++c.e;
        }
      }
    }
  }
  // ...then turn the counts into runs, m and e becoming the fill cursors.
  uint32_t at = 0, fullest = 0;
  for (Cell& c : cells_) {
    const uint32_t marked = c.m, all = c.m + c.e;
    c.s = at;
    c.m = at;
    c.e = at + marked;
    c.cap = at + all + (dense_ ? 2 + all / 2 : 0);
    at = c.cap;
    fullest = all > fullest ? all : fullest;
  }
  entries_.resize(at);
  cell_.resize(dense_ ? 0 : at);
  Entry* E = entries_.data();
  for (size_t i = 0; i < n; ++i) {
    if (kind_[i] & kBig) continue;
    const Range r = range_[i];
    const bool marked = kind_[i] & kMarked;
    for (int32_t cz = r.z0; cz <= r.z1; ++cz) {
      for (int32_t cx = r.x0; cx <= r.x1; ++cx) {
        Cell& c = cells_[Bucket(cx, cz)];
        const uint32_t p = marked ? c.m++ : c.e++;
        E[p] = MakeEntry(static_cast<int32_t>(i), cx, cz);
        if (!dense_) cell_[p] = CellKey(cx, cz);
      }
    }
  }
  // The marked cursor ended where the unmarked run begins, the other at the run's end.
  if (row_.size() < fullest) row_.resize(fullest);
}

}  // namespace eng
