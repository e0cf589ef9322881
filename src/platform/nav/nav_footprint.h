#pragma once
// A box obstacle's footprint on the ground: the convex hull of its eight
// corners seen from above, and the height range it spans. Every mesh builder
// carves obstacles from this one footprint.
#include <algorithm>
#include <cmath>

#include "platform/core/math.h"

namespace eng::nav {

// Convex hull of points on the ground plane (monotone chain), counter-clockwise.
// `out` needs room for 2n points: the walk briefly holds that many.
inline int Hull2D(Vec2* pts, int n, Vec2* out) {
  std::sort(pts, pts + n, [](const Vec2& a, const Vec2& b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
  auto cross = [](const Vec2& o, const Vec2& a, const Vec2& b) {
    return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
  };
  int k = 0;
  for (int i = 0; i < n; ++i) {
    while (k >= 2 && cross(out[k - 2], out[k - 1], pts[i]) <= 0) --k;
    out[k++] = pts[i];
  }
  for (int i = n - 2, lo = k + 1; i >= 0; --i) {
    while (k >= lo && cross(out[k - 2], out[k - 1], pts[i]) <= 0) --k;
    out[k++] = pts[i];
  }
  return k > 1 ? k - 1 : k;
}

// The hull of a box (`center`, `rot`, `half`) from above into `hull`, its
// lowest and highest corner into `lo`/`hi`; returns the hull's point count
// (below 3: no footprint, a flat sheet seen edge-on).
template <class Box>
int BoxFootprint(const Box& b, Vec2 (&hull)[16], float& lo, float& hi) {
  Vec2 pts[8];
  lo = INFINITY;
  hi = -INFINITY;
  int i = 0;
  for (int sx = -1; sx <= 1; sx += 2)
    for (int sy = -1; sy <= 1; sy += 2)
      for (int sz = -1; sz <= 1; sz += 2) {
        const Vec3 c =
            b.center + b.rot * (b.half * Vec3(static_cast<float>(sx), static_cast<float>(sy), static_cast<float>(sz)));
        pts[i++] = Vec2(c.x, c.z);
        lo = std::min(lo, c.y);
        hi = std::max(hi, c.y);
      }
  return Hull2D(pts, 8, hull);
}

}  // namespace eng::nav
