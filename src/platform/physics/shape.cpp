#include "platform/physics/shape.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace eng {

namespace {

constexpr float kEps = 1e-6f;

Vec3 ClosestOnSegment(const Vec3& a, const Vec3& b, const Vec3& p) {
  Vec3 ab = b - a;
  float len2 = glm::dot(ab, ab);
  if (len2 < kEps * kEps) return a;
  float t = std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f);
  return a + ab * t;
}

// Box-local coordinates of p.
Vec3 ToLocal(const WorldShape& b, const Vec3& p) {
  Vec3 d = p - b.center;
  return Vec3(glm::dot(d, b.axis[0]), glm::dot(d, b.axis[1]), glm::dot(d, b.axis[2]));
}

Vec3 ClosestOnBox(const WorldShape& b, const Vec3& p) {
  Vec3 l = ToLocal(b, p);
  Vec3 r = b.center;
  for (int i = 0; i < 3; ++i) r += b.axis[i] * std::clamp(l[i], -b.half[i], b.half[i]);
  return r;
}

float Dist2ToBox(const WorldShape& b, const Vec3& p) {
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
  Vec3 la = ToLocal(box, a);
  Vec3 lb = ToLocal(box, b);
  Vec3 d = lb - la;
  t0 = 0;
  t1 = 1;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < kEps) {
      if (std::fabs(la[i]) > box.half[i]) return false;
      continue;
    }
    float u0 = (-box.half[i] - la[i]) / d[i];
    float u1 = (box.half[i] - la[i]) / d[i];
    if (u0 > u1) std::swap(u0, u1);
    t0 = std::max(t0, u0);
    t1 = std::min(t1, u1);
    if (t0 > t1) return false;
  }
  return true;
}

// Point of a core segment (that misses the box) closest to the box.
Vec3 SegmentPointAgainstBox(const WorldShape& box, const Vec3& a, const Vec3& b) {
  if (glm::dot(b - a, b - a) < kEps * kEps) return a;
  // Squared distance to a convex set is convex along the segment: golden-section search.
  float lo = 0, hi = 1;
  const float g = 0.6180339887f;
  float x1 = hi - g * (hi - lo), x2 = lo + g * (hi - lo);
  float f1 = Dist2ToBox(box, a + (b - a) * x1), f2 = Dist2ToBox(box, a + (b - a) * x2);
  for (int it = 0; it < 40; ++it) {
    if (f1 < f2) {
      hi = x2;
      x2 = x1;
      f2 = f1;
      x1 = hi - g * (hi - lo);
      f1 = Dist2ToBox(box, a + (b - a) * x1);
    } else {
      lo = x1;
      x1 = x2;
      f1 = f2;
      x2 = lo + g * (hi - lo);
      f2 = Dist2ToBox(box, a + (b - a) * x2);
    }
  }
  float t = 0.5f * (lo + hi);
  // The minimum may sit at an end exactly.
  if (Dist2ToBox(box, a) <= Dist2ToBox(box, a + (b - a) * t)) t = 0;
  if (Dist2ToBox(box, b) < Dist2ToBox(box, a + (b - a) * t)) t = 1;
  return a + (b - a) * t;
}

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
  out.normal = dist > kEps ? d / dist : Vec3(0, 1, 0);
  out.depth = depth;
  out.point = pb + out.normal * (b.radius - depth * 0.5f);
  return true;
}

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
    out.normal = dist > kEps ? d / dist : box.axis[1];
    out.depth = depth;
    out.point = cp;
    return true;
  }
  // Core crossing the box: push the whole core out through the cheapest face.
  const Vec3 la = ToLocal(box, a), lb = ToLocal(box, b);
  float best = std::numeric_limits<float>::max();
  Vec3 n = box.axis[1];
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
  Vec3 mid = a + (b - a) * (0.5f * (t0 + t1));
  out.point = mid + n * (best - r.radius);
  return true;
}

float ProjectBox(const WorldShape& b, const Vec3& L) {
  return b.half.x * std::fabs(glm::dot(b.axis[0], L)) + b.half.y * std::fabs(glm::dot(b.axis[1], L)) +
         b.half.z * std::fabs(glm::dot(b.axis[2], L));
}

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
    if (score < bestOverlap) {
      bestOverlap = score;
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

Aabb WorldShape::Bounds() const {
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
  return {center - e, center + e};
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
  s.axis[0] = len > kEps ? d / len : Vec3(0, 1, 0);
  s.halfSegment = len * 0.5f;
  s.radius = r;
  return s;
}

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
  s = denom > kEps * a * e ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
  t = (b * s + f) / e;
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
    out.normal = -out.normal;
    return true;
  }
  return BoxBox(a, b, margin, out);
}

bool ShapesOverlap(const WorldShape& a, const WorldShape& b) {
  ShapeContact c;
  return ContactShapes(a, b, 0.0f, c);
}

bool RayShape(const WorldShape& s, const Vec3& o, const Vec3& d, float maxDist, float& tOut, Vec3& nOut) {
  if (s.kind == ShapeKind::Box) {
    Vec3 lo = ToLocal(s, o);
    Vec3 ld(glm::dot(d, s.axis[0]), glm::dot(d, s.axis[1]), glm::dot(d, s.axis[2]));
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
  if (s.halfSegment > kEps) {
    if (RaySphere(b, s.radius, o, d, t) && t < best) {
      best = t;
      bestN = glm::normalize(o + d * t - b);
    }
    const Vec3& u = s.axis[0];
    Vec3 w = o - a;
    Vec3 dd = d - u * glm::dot(d, u);
    Vec3 ww = w - u * glm::dot(w, u);
    float qa = glm::dot(dd, dd);
    if (qa > 1e-12f) {
      float qb = 2 * glm::dot(dd, ww);
      float qc = glm::dot(ww, ww) - s.radius * s.radius;
      float disc = qb * qb - 4 * qa * qc;
      if (disc >= 0) {
        t = (-qb - std::sqrt(disc)) / (2 * qa);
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
