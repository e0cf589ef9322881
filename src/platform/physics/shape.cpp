/*
 * Places local shapes in world space and answers contact, overlap and ray queries on them. Contact
 * queries split by roundness: two round shapes reduce to the closest points of their core
 * segments, a round one against a box to a clip or closest-point search in the box's local frame,
 * and two boxes to a separating-axis test that keeps the axis of least overlap. Overlap queries
 * take shorter paths without normal or depth, except that a bare point or segment lying on a box
 * goes back to the contact test. Nothing is kept between calls; results leave by value or through
 * reference parameters.
 */
#include "platform/physics/shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

// Compared directly with lengths, and as kEps * kEps with squared lengths.
constexpr float kEps = 1e-6f;

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  // A segment with no length would divide by zero below; either end serves as the answer.
  if (len2 < kEps * kEps) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Box-local coordinates of p.
inline Vec3 ToLocal(const WorldShape& b, const Vec3& p) {
  Vec3 d = p - b.center;
  return Vec3(glm::dot(d, b.axis[0]), glm::dot(d, b.axis[1]), glm::dot(d, b.axis[2]));
}

// Clamps each local coordinate to its slab and rebuilds the point in world space, so a point
// already inside comes back as itself.
Vec3 ClosestOnBox(const WorldShape& b, const Vec3& p) {
  Vec3 l = ToLocal(b, p);
  Vec3 r = b.center;
  for (int i = 0; i < 3; ++i) r += b.axis[i] * std::clamp(l[i], -b.half[i], b.half[i]);
  return r;
}

// Only the axes on which p lies beyond a face add to the sum; inside or on the surface the result
// is exactly 0. With half extents of 1, local (3, 0, 2) gives 2 * 2 + 1 * 1 = 5.
inline float Dist2ToBox(const WorldShape& b, const Vec3& p) {
  Vec3 l = ToLocal(b, p);
  float d2 = 0;
  for (int i = 0; i < 3; ++i) {
    float e = std::fabs(l[i]) - b.half[i];
    if (e > 0) d2 += e * e;
  }
  return d2;
}

// Parameter range [t0, t1] of segment a->b inside the box, if any.
bool SegmentBoxClip(const WorldShape& box, const Vec3& a, const Vec3& b, float& t0, float& t1) {
  // Slab clipping: each axis narrows [t0, t1] to the part of the segment between its two faces.
  // With half extent 1 and x running from -3 to 1, d is 4 and that axis allows [0.5, 1]. On a
  // false return t0 and t1 hold partial values.
  Vec3 la = ToLocal(box, a);
  Vec3 lb = ToLocal(box, b);
  Vec3 d = lb - la;
  t0 = 0;
  t1 = 1;
  for (int i = 0; i < 3; ++i) {
    // A segment parallel to the slab never crosses its faces, so dividing by d would be
    // meaningless: it is either outside for good or not limited by this axis.
    if (std::fabs(d[i]) < kEps) {
      if (std::fabs(la[i]) > box.half[i]) return false;
      continue;
    }
    float u0 = (-box.half[i] - la[i]) / d[i];
    float u1 = (box.half[i] - la[i]) / d[i];
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
    // Strict, so a segment that only touches a face, edge or corner (t0 == t1) still counts as
    // crossing.
    if (t0 > t1) return false;
  }
  return true;
}

// Point of a core segment (that misses the box) closest to the box. The squared
// distance along the segment is piecewise quadratic, with breaks where a local
// coordinate crosses a face plane: minimise each piece exactly.
Vec3 SegmentPointAgainstBox(const WorldShape& box, const Vec3& a, const Vec3& b) {
  if (glm::dot(b - a, b - a) < kEps * kEps) return a;
  const Vec3 la = ToLocal(box, a);
  const Vec3 d = ToLocal(box, b) - la;
  // Room for both ends plus two face crossings on each of three axes; more cut sources need a
  // larger array.
  float cuts[8];
  int n = 0;
  cuts[n++] = 0;
  cuts[n++] = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kEps) continue;
    for (float h : {-box.half[i], box.half[i]}) {
      float t = (h - la[i]) / d[i];
      if (t > 0 && t < 1) cuts[n++] = t;
    }
  }
  for (int i = 1; i < n; ++i)  // a handful of values: insertion sort
    for (int j = i; j > 0 && cuts[j] < cuts[j - 1]; --j) std::swap(cuts[j], cuts[j - 1]);
  float bestT = 0, bestD = std::numeric_limits<float>::max();
  for (int k = 0; k + 1 < n; ++k) {
    const float t0 = cuts[k], t1 = cuts[k + 1];
    const float tm = 0.5f * (t0 + t1);
    // On this piece each axis is below, inside or above its slab throughout:
    // f(t) = sum over outside axes of (la + d t - face)^2.
    float qa = 0, qb = 0;
    // The midpoint decides the side for the whole piece, because the cuts already include each
    // crossing of a face plane. Inside axes contribute nothing to the distance.
    for (int i = 0; i < 3; ++i) {
      const float x = la[i] + d[i] * tm;
      float face;
      if (x > box.half[i]) {
        face = box.half[i];
      } else if (x < -box.half[i]) {
        face = -box.half[i];
      } else {
        continue;
      }
      qa += d[i] * d[i];
      qb += d[i] * (la[i] - face);
    }
    // The derivative of f is zero at t = -qb / qa; clamping keeps it on this piece. When qa is 0
    // the distance does not change along the piece, so its start will do.
    float t = qa > 0 ? std::clamp(-qb / qa, t0, t1) : t0;
    float f = Dist2ToBox(box, a + (b - a) * t);
    if (f < bestD) {
      bestD = f;
      bestT = t;
    }
  }
  return a + (b - a) * bestT;
}

// Treats the pair as two spheres centred on the closest points of the cores. out is written only
// when the result is true.
bool RoundRound(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out) {
  float s, t;
  Vec3 a0 = a.segA(), a1 = a.segB(), b0 = b.segA(), b1 = b.segB();
  ClosestSegmentSegment(a0, a1, b0, b1, s, t);
  Vec3 pa = a0 + (a1 - a0) * s;
  Vec3 pb = b0 + (b1 - b0) * t;
  Vec3 d = pa - pb;
  float dist = glm::length(d);
  float depth = a.radius + b.radius - dist;
  if (depth <= -margin) return false;
  // Cores that meet give no direction, so the contact falls back to straight up instead of
  // dividing by zero.
  out.normal = dist > kEps ? d / dist : Vec3(0, 1, 0);
  out.depth = depth;
  // Halfway between the two surfaces along the normal. With both radii 1 and the cores 1.5 apart,
  // depth is 0.5 and the point lies 0.75 from each core.
  out.point = pb + out.normal * (b.radius - depth * 0.5f);
  return true;
}

// The normal points from the box towards the round shape, which is why ContactShapes flips it when
// the box comes first. A core outside the box is separated along the closest points; a core that
// reaches into it has no such direction and needs the face search further down.
bool RoundBox(const WorldShape& r, const WorldShape& box, float margin, ShapeContact& out) {
  const Vec3 a = r.segA(), b = r.segB();
  float t0, t1;
  if (!SegmentBoxClip(box, a, b, t0, t1)) {
    // Core outside the box: the closest points give the separating direction.
    Vec3 s = SegmentPointAgainstBox(box, a, b);
    Vec3 cp = ClosestOnBox(box, s);
    Vec3 d = s - cp;
    float dist = glm::length(d);
    float depth = r.radius - dist;
    if (depth <= -margin) return false;
    // A core practically on the surface has no usable direction, so the box's own second axis
    // stands in.
    out.normal = dist > kEps ? d / dist : box.axis[1];
    out.depth = depth;
    out.point = cp;
    return true;
  }
  // Core crossing the box: push the whole core out through the cheapest face.
  const Vec3 la = ToLocal(box, a), lb = ToLocal(box, b);
  float best = std::numeric_limits<float>::max();
  Vec3 n = box.axis[1];
  // Leaving through the + face must clear the core's lowest end, and through the - face its
  // highest, plus the radius. A sphere of radius 0.5 at local x = 0.8 in a box of half extent 1
  // needs 1 + 0.5 - 0.8 = 0.7 one way and 2.3 the other. Strict comparisons keep the first of
  // equal faces.
  for (int i = 0; i < 3; ++i) {
    const float lo = std::min(la[i], lb[i]), hi = std::max(la[i], lb[i]);
    const float up = box.half[i] + r.radius - lo;    // out through the + face
    const float down = box.half[i] + r.radius + hi;  // out through the - face
    if (up < best) {
      best = up;
      n = box.axis[i];
    }
    if (down < best) {
      best = down;
      n = -box.axis[i];
    }
  }
  out.normal = n;
  out.depth = best;
  // The middle of the clipped part, not of the whole core, so the contact stays near the stretch
  // that is in the box.
  Vec3 mid = a + (b - a) * (0.5f * (t0 + t1));
  out.point = mid + n * (best - r.radius);
  return true;
}

// Half the length of the box's shadow on L. L has to be a unit vector for the result to be a
// distance.
float ProjectBox(const WorldShape& b, const Vec3& L) {
  return b.half.x * std::fabs(glm::dot(b.axis[0], L)) + b.half.y * std::fabs(glm::dot(b.axis[1], L)) +
         b.half.z * std::fabs(glm::dot(b.axis[2], L));
}

// Tries the 3 + 3 face axes and the 9 edge cross products, stopping at the first that separates
// the boxes by margin or more. The test lambda writes out.depth as it goes, so out means something
// only when the result is true.
bool BoxBox(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out) {
  Vec3 d = a.center - b.center;
  float bestOverlap = std::numeric_limits<float>::max();
  Vec3 bestAxis(0, 1, 0);
  auto test = [&](Vec3 L, bool edge) -> bool {
    float len = glm::length(L);
    if (len < 1e-5f) return true;  // parallel edges: covered by the face axes
    L /= len;
    float overlap = ProjectBox(a, L) + ProjectBox(b, L) - std::fabs(glm::dot(d, L));
    if (overlap <= -margin) return false;
    // Face axes win near-ties: resting boxes get a face normal, not a tilted edge one.
    float score = edge ? overlap * 1.05f + 1e-4f : overlap;
    // Scores pick the axis, but the true overlap is stored as depth. An edge overlap of 0.1 scores
    // 0.1051 and so loses to a face overlap of 0.105.
    if (score < bestOverlap) {
      bestOverlap = score;
      // d runs from b to a, so this turns the axis to point the same way, as the contact normal
      // requires.
      bestAxis = glm::dot(d, L) >= 0 ? L : -L;
      out.depth = overlap;
    }
    return true;
  };
  for (int i = 0; i < 3; ++i)
    if (!test(a.axis[i], false)) return false;
  for (int i = 0; i < 3; ++i)
    if (!test(b.axis[i], false)) return false;
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < 3; ++j)
      if (!test(glm::cross(a.axis[i], b.axis[j]), true)) return false;
  out.normal = bestAxis;
  // A point between the two deepest faces, under a's centre.
  out.point = a.center - bestAxis * (ProjectBox(a, bestAxis) - out.depth * 0.5f);
  return true;
}

// Solves |m + d t| = r for the nearer root, with d of unit length so that the quadratic term is 1.
// From z = -5 along +z at a unit sphere on the origin, b = -5, cc = 24, disc = 1 and t = 4.
bool RaySphere(const Vec3& c, float r, const Vec3& o, const Vec3& d, float& t) {
  Vec3 m = o - c;
  float b = glm::dot(m, d);
  float cc = glm::dot(m, m) - r * r;
  if (cc <= 0) return false;  // starts inside
  if (b > 0) return false;    // pointing away
  float disc = b * b - cc;
  if (disc < 0) return false;
  t = -b - std::sqrt(disc);
  return t >= 0;
}

}  // namespace

Vec3 WorldShape::BoundsExtent() const {
  Vec3 e;
  switch (kind) {
    case ShapeKind::Sphere:
      e = Vec3(radius);
      break;
    case ShapeKind::Capsule:
      e = glm::abs(axis[0]) * halfSegment + Vec3(radius);
      break;
    case ShapeKind::Box:
    default:
      e = glm::abs(axis[0]) * half.x + glm::abs(axis[1]) * half.y + glm::abs(axis[2]) * half.z;
      break;
  }
  return e;
}

void BuildWorldShape(const ShapeParams& p, const Mat4& m, WorldShape& out) {
  ShapePlacement unused;
  BuildWorldShape(p, m, out, unused);
}

// The columns of m carry rotation and scale together: their lengths are the scales, and dividing
// by them gives the unit axes. A sphere leaves out.axis as it was, which has no effect on segA and
// segB since halfSegment is 0.
void BuildWorldShape(const ShapeParams& p, const Mat4& m, WorldShape& out, ShapePlacement& placed) {
  const Vec3 c0(m[0]), c1(m[1]), c2(m[2]);
  placed.basis[0] = c0;
  placed.basis[1] = c1;
  placed.basis[2] = c2;
  // The local centre turned and scaled but not translated, so a pure move can add it to the new
  // translation.
  placed.offset = c0 * p.center.x + c1 * p.center.y + c2 * p.center.z;
  const Vec3 center = Vec3(m[3]) + placed.offset;
  const float l0 = glm::dot(c0, c0), l1 = glm::dot(c1, c1), l2 = glm::dot(c2, c2);
  out.kind = p.kind;
  out.center = center;
  out.half = Vec3(0);
  out.halfSegment = 0;
  out.radius = 0;
  switch (p.kind) {
    case ShapeKind::Sphere:
      // A sphere cannot become an ellipsoid, so the largest scale is used and the shape covers the
      // stretched one.
      out.radius = p.radius * std::sqrt(std::max(l0, std::max(l1, l2)));
      break;
    case ShapeKind::Box: {
      const Vec3 s(std::sqrt(l0), std::sqrt(l1), std::sqrt(l2));
      // An axis scaled to nothing has no direction left; the matching world axis replaces it and
      // the half extent stays near 0.
      out.axis[0] = s.x > 1e-9f ? c0 / s.x : Vec3(1, 0, 0);
      out.axis[1] = s.y > 1e-9f ? c1 / s.y : Vec3(0, 1, 0);
      out.axis[2] = s.z > 1e-9f ? c2 / s.z : Vec3(0, 0, 1);
      out.half = p.size * 0.5f * s;
      break;
    }
    case ShapeKind::Capsule:
    default: {
      const Vec3 s(std::sqrt(l0), std::sqrt(l1), std::sqrt(l2));
      const int a = p.upright ? 1 : p.axis;
      // The radius follows the larger scale of the two axes across the capsule, the height the
      // scale along it. (a + 1) % 3 and (a + 2) % 3 name those two, so p.axis must be 0, 1 or 2.
      const float sr = p.upright ? std::max(s.x, s.z) : std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
      const float r = p.radius * sr;
      // Height includes the caps, so it can't drop below the diameter. Unscaled, height 2 and
      // radius 0.5 give a half segment of 1 - 0.5 = 0.5; height 0.6 gives 0, which behaves as a
      // sphere.
      const float halfH = std::max(p.height * s[a] * 0.5f, r);
      Vec3 dir(0, 1, 0);
      if (!p.upright) {
        const Vec3 col = a == 0 ? c0 : (a == 1 ? c1 : c2);
        if (s[a] > 1e-9f) dir = col / s[a];
      }
      out.axis[0] = dir;
      out.radius = r;
      out.halfSegment = halfH - r;
      break;
    }
  }
  // Has to come after the switch, since the extent is computed from the kind, axes and sizes set
  // there.
  placed.extent = out.BoundsExtent();
}

WorldShape MakeSphere(const Vec3& c, float r) {
  WorldShape s;
  s.kind = ShapeKind::Sphere;
  s.center = c;
  s.radius = r;
  return s;
}

WorldShape MakeCapsule(const Vec3& a, const Vec3& b, float r) {
  WorldShape s;
  s.kind = ShapeKind::Capsule;
  s.center = (a + b) * 0.5f;
  Vec3 d = b - a;
  float len = glm::length(d);
  // Coinciding ends leave no direction; up is used so that axis[0] stays a unit vector.
  s.axis[0] = len > kEps ? d / len : Vec3(0, 1, 0);
  s.halfSegment = len * 0.5f;
  s.radius = r;
  return s;
}

// Solves for the closest points of the two infinite lines, clamps s, derives t from it, and
// corrects s again if t had to be clamped. Segments with no length are handled first, because a
// and e are divisors later.
void ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, float& s, float& t) {
  Vec3 d1 = q1 - p1, d2 = q2 - p2, r = p1 - p2;
  float a = glm::dot(d1, d1), e = glm::dot(d2, d2), f = glm::dot(d2, r);
  if (a <= kEps * kEps && e <= kEps * kEps) {
    s = t = 0;
    return;
  }
  if (a <= kEps * kEps) {
    s = 0;
    t = std::clamp(f / e, 0.0f, 1.0f);
    return;
  }
  float c = glm::dot(d1, r);
  if (e <= kEps * kEps) {
    t = 0;
    s = std::clamp(-c / a, 0.0f, 1.0f);
    return;
  }
  float b = glm::dot(d1, d2);
  float denom = a * e - b * b;
  // denom is a * e times the squared sine of the angle between the segments, so the threshold
  // doesn't depend on their lengths. Near-parallel segments have many closest pairs, and s = 0
  // starts from one of them.
  s = denom > kEps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
  t = (b * s + f) / e;
  // Once t is pinned to an end of the second segment, the best s is that end projected on the
  // first. For (0,0,0)-(4,0,0) and (1,1,0)-(1,3,0), t comes out as -0.5 and becomes 0, and s = 4 /
  // 16 = 0.25.
  if (t < 0) {
    t = 0;
    s = std::clamp(-c / a, 0.0f, 1.0f);
  } else if (t > 1) {
    t = 1;
    s = std::clamp((b - c) / a, 0.0f, 1.0f);
  }
}

bool ContactShapes(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out) {
  if (a.round() && b.round()) return RoundRound(a, b, margin, out);
  if (a.round()) return RoundBox(a, b, margin, out);
  if (b.round()) {
    if (!RoundBox(b, a, margin, out)) return false;
    // RoundBox saw the pair swapped, so only the direction changes; depth and point are the same
    // from either side.
    out.normal = -out.normal;
    return true;
  }
  return BoxBox(a, b, margin, out);
}

namespace {

// Exact comparisons on purpose: the short test drops these terms altogether, so even a tiny tilt
// has to go to the general one.
bool Upright(const WorldShape& s) {
  return s.axis[0].y == 0 && s.axis[2].y == 0 && s.axis[1].x == 0 && s.axis[1].z == 0;
}

// Two boxes turned about the vertical only (zones and pads nearly always are): every
// cross axis is then vertical or parallel to a face axis, and the face tests decide
// alone. These are the general test's sums with their zero terms left out.
bool UprightBoxesOverlap(const WorldShape& a, const WorldShape& b) {
  const Vec3 &a0 = a.axis[0], &a2 = a.axis[2], &b0 = b.axis[0], &b2 = b.axis[2];
  const Vec3 d = b.center - a.center;
  // The centre offset along a's axes. Below, the r values are b's axes seen in a's frame, which
  // lets t0 * r00 + t2 * r20 give the offset along b's first axis without another world-space dot
  // product.
  const float t0 = d.x * a0.x + d.z * a0.z, t1 = d.y * a.axis[1].y, t2 = d.x * a2.x + d.z * a2.z;
  const float r00 = a0.x * b0.x + a0.z * b0.z, r02 = a0.x * b2.x + a0.z * b2.z;
  const float r20 = a2.x * b0.x + a2.z * b0.z, r22 = a2.x * b2.x + a2.z * b2.z;
  const float r11 = a.axis[1].y * b.axis[1].y;
  const float q00 = std::fabs(r00), q02 = std::fabs(r02), q20 = std::fabs(r20), q22 = std::fabs(r22), q11 = std::fabs(r11);
  const Vec3& ea = a.half;
  const Vec3& eb = b.half;
  // Touching faces do not overlap: separated when the gap is >= 0.
  return !(std::fabs(t0) >= ea[0] + eb[0] * q00 + eb[2] * q02) && !(std::fabs(t1) >= ea[1] + eb[1] * q11) &&
         !(std::fabs(t2) >= ea[2] + eb[0] * q20 + eb[2] * q22) &&
         !(std::fabs(t0 * r00 + t2 * r20) >= eb[0] + ea[0] * q00 + ea[2] * q20) &&
         !(std::fabs(t1 * r11) >= eb[1] + ea[1] * q11) &&
         !(std::fabs(t0 * r02 + t2 * r22) >= eb[2] + ea[0] * q02 + ea[2] * q22);
}

// Separating-axis test of two boxes, boolean only (no normalising needed).
bool BoxBoxOverlap(const WorldShape& a, const WorldShape& b) {
  if (Upright(a) && Upright(b)) return UprightBoxesOverlap(a, b);
  float R[3][3], absR[3][3], absRe[3][3];
  const Vec3 d = b.center - a.center;
  const Vec3 t(glm::dot(d, a.axis[0]), glm::dot(d, a.axis[1]), glm::dot(d, a.axis[2]));
  const Vec3& ea = a.half;
  const Vec3& eb = b.half;
  for (int i = 0; i < 3; ++i) {
    for (int j = 0; j < 3; ++j) {
      // b's axes expressed in a's frame; the 15 tests below use only this table, t and the half
      // extents.
      R[i][j] = glm::dot(a.axis[i], b.axis[j]);
      absR[i][j] = std::fabs(R[i][j]);
      absRe[i][j] = absR[i][j] + 1e-6f;  // near-parallel edges give near-zero cross axes
    }
  }
  // Touching faces do not overlap: separated when the gap is >= 0.
  for (int i = 0; i < 3; ++i)
    if (std::fabs(t[i]) >= ea[i] + eb[0] * absR[i][0] + eb[1] * absR[i][1] + eb[2] * absR[i][2]) return false;
  for (int j = 0; j < 3; ++j) {
    float tb = t[0] * R[0][j] + t[1] * R[1][j] + t[2] * R[2][j];
    if (std::fabs(tb) >= eb[j] + ea[0] * absR[0][j] + ea[1] * absR[1][j] + ea[2] * absR[2][j]) return false;
  }
  // Axis a[i] x b[j], left unnormalised because both sides scale by the same length. For parallel
  // edges that length is near 0 and rounding could fake a gap; the padded absRe and the strict >
  // prevent it, and the face axes decide instead.
  for (int i = 0; i < 3; ++i) {
    const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
    for (int j = 0; j < 3; ++j) {
      const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
      float ra = ea[i1] * absRe[i2][j] + ea[i2] * absRe[i1][j];
      float rb = eb[j1] * absRe[i][j2] + eb[j2] * absRe[i][j1];
      float dist = std::fabs(t[i2] * R[i1][j] - t[i1] * R[i2][j]);
      if (dist > ra + rb) return false;
    }
  }
  return true;
}

}  // namespace

// Compares squared distances with squared radii to avoid roots. Two unit spheres 2 apart give 4 <
// 4, which is false, so touching is not overlap.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  if (a.round() && b.round()) {
    const float rs = a.radius + b.radius;
    Vec3 d;
    if (a.halfSegment <= 0 && b.halfSegment <= 0) {
      d = a.center - b.center;
    } else {
      float s, t;
      Vec3 a0 = a.segA(), a1 = a.segB(), b0 = b.segA(), b1 = b.segB();
      ClosestSegmentSegment(a0, a1, b0, b1, s, t);
      d = (a0 + (a1 - a0) * s) - (b0 + (b1 - b0) * t);
    }
    return glm::dot(d, d) < rs * rs;
  }
  if (!a.round() && !b.round()) return BoxBoxOverlap(a, b);
  const WorldShape& r = a.round() ? a : b;
  const WorldShape& box = a.round() ? b : a;
  const float r2 = r.radius * r.radius;
  float d2;
  if (r.halfSegment <= 0) {
    d2 = Dist2ToBox(box, r.center);
  } else if (r2 > 0 && r.axis[0].x == 0 && r.axis[0].z == 0 && Upright(box)) {
    // A standing capsule against an upright box: across, its core is one point of the
    // box's plan; along the vertical, an interval.
    const Vec3 d = r.center - box.center;
    const float lx = d.x * box.axis[0].x + d.z * box.axis[0].z;
    const float lz = d.x * box.axis[2].x + d.z * box.axis[2].z;
    const float ex = std::max(std::fabs(lx) - box.half.x, 0.0f);
    // The vertical gap left after both half lengths. With the centres 3 apart, a half segment of 1
    // and a box half height of 1, the core is 1 away.
    const float ey = std::max(std::fabs(d.y) - r.halfSegment - box.half.y, 0.0f);
    const float ez = std::max(std::fabs(lz) - box.half.z, 0.0f);
    d2 = ex * ex + ey * ey + ez * ez;
  } else {
    // Cheap answers first: an end inside the reach, or the whole capsule out of it.
    const Vec3 sa = r.segA(), sb = r.segB();
    const float da = Dist2ToBox(box, sa), db = Dist2ToBox(box, sb);
    // Radius of a sphere around the centre that holds the whole capsule; if the box is at least
    // that far off, nothing can overlap.
    const float reach = r.radius + r.halfSegment;
    float t0, t1;
    if ((da < r2 || db < r2) && r2 > 0) {
      d2 = 0;
    } else if (Dist2ToBox(box, r.center) >= reach * reach) {
      return false;
    } else if (SegmentBoxClip(box, sa, sb, t0, t1)) {
      d2 = 0;
    } else {
      // SegmentPointAgainstBox expects a core that misses the box, so the clip test has to fail
      // before it is used.
      d2 = Dist2ToBox(box, SegmentPointAgainstBox(box, sa, sb));
    }
  }
  // Only a zero distance with a zero radius is left undecided, as 0 < 0 would reject even a point
  // deep inside the box.
  if (d2 > 0 || r2 > 0) return d2 < r2;
  ShapeContact c;  // a bare point or segment on the box: let the exact test decide
  return RoundBox(r, box, 0.0f, c);
}

// d must be a unit vector for tOut to be a distance. tOut and nOut are written only on a hit. A
// box is tested by slabs in its local frame, a round shape by its end spheres and the cylinder
// between them.
bool RayShape(const WorldShape& s, const Vec3& o, const Vec3& d, float maxDist, float& tOut, Vec3& nOut) {
  if (s.kind == ShapeKind::Box) {
    Vec3 lo = ToLocal(s, o);
    Vec3 ld(glm::dot(d, s.axis[0]), glm::dot(d, s.axis[1]), glm::dot(d, s.axis[2]));
    // Strict, so a ray starting exactly on a face can still hit, at distance 0, if it heads
    // inwards.
    if (std::fabs(lo.x) < s.half.x && std::fabs(lo.y) < s.half.y && std::fabs(lo.z) < s.half.z) return false;
    float tmin = -std::numeric_limits<float>::max(), tmax = std::numeric_limits<float>::max();
    int axis = -1;
    for (int i = 0; i < 3; ++i) {
      if (std::fabs(ld[i]) < 1e-12f) {
        if (std::fabs(lo[i]) > s.half[i]) return false;
        continue;
      }
      float t1 = (-s.half[i] - lo[i]) / ld[i];
      float t2 = (s.half[i] - lo[i]) / ld[i];
      if (t1 > t2) std::swap(t1, t2);
      // The ray is inside the box only after entering all slabs, so the latest entry is the hit
      // and its axis names the face. From local z = -5 along +z with half extent 1, the entry is
      // 4, the exit 6 and the normal the negative z axis.
      if (t1 > tmin) {
        tmin = t1;
        axis = i;
      }
      tmax = std::min(tmax, t2);
      if (tmin > tmax) return false;
    }
    if (axis < 0 || tmin < 0 || tmin > maxDist) return false;
    tOut = tmin;
    nOut = s.axis[axis] * (ld[axis] > 0 ? -1.0f : 1.0f);
    return true;
  }
  Vec3 a = s.segA(), b = s.segB();
  Vec3 cp = ClosestOnSegment(a, b, o);
  if (glm::dot(o - cp, o - cp) < s.radius * s.radius) return false;  // starts inside
  float best = std::numeric_limits<float>::max();
  Vec3 bestN(0);
  float t;
  if (RaySphere(a, s.radius, o, d, t) && t < best) {
    best = t;
    bestN = glm::normalize(o + d * t - a);
  }
  // With no real segment the two end spheres coincide and there is no cylinder, so the first
  // sphere test was enough.
  if (s.halfSegment > kEps) {
    if (RaySphere(b, s.radius, o, d, t) && t < best) {
      best = t;
      bestN = glm::normalize(o + d * t - b);
    }
    const Vec3& u = s.axis[0];
    Vec3 w = o - a;
    // Removing the part along the core turns the cylinder into a circle in the plane across it. A
    // ray parallel to the core leaves qa near 0 and can only enter through an end sphere.
    Vec3 dd = d - u * glm::dot(d, u);
    Vec3 ww = w - u * glm::dot(w, u);
    float qa = glm::dot(dd, dd);
    if (qa > 1e-12f) {
      float qb = 2 * glm::dot(dd, ww);
      float qc = glm::dot(ww, ww) - s.radius * s.radius;
      float disc = qb * qb - 4 * qa * qc;
      if (disc >= 0) {
        t = (-qb - std::sqrt(disc)) / (2 * qa);
        // Height of the hit along the core, measured from a. Outside [0, 2 * halfSegment] the
        // infinite cylinder was hit beyond the capsule's side, where the end spheres apply.
        float h = glm::dot(w + d * t, u);
        if (t >= 0 && h >= 0 && h <= 2 * s.halfSegment && t < best) {
          best = t;
          Vec3 p = o + d * t;
          bestN = glm::normalize(p - (a + u * h));
        }
      }
    }
  }
  if (best > maxDist) return false;
  tOut = best;
  nOut = bestN;
  return true;
}

}  // namespace eng
