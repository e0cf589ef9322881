#pragma once
// World-space convex shapes and the geometric tests between them. Spheres and
// capsules are "round": a core segment (a point for a sphere) plus a radius.
#include <cstdint>

#include "platform/core/math.h"

namespace eng {

enum class ShapeKind : uint8_t { Sphere, Box, Capsule };

struct Aabb {
  Vec3 min{0};
  Vec3 max{0};
  bool Overlaps(const Aabb& o) const {
    return min.x <= o.max.x && max.x >= o.min.x && min.y <= o.max.y && max.y >= o.min.y && min.z <= o.max.z &&
           max.z >= o.min.z;
  }
  // Interiors overlap: boxes that only touch don't (nor can the shapes inside them).
  bool OverlapsStrict(const Aabb& o) const {
    return (min.x < o.max.x) & (max.x > o.min.x) & (min.y < o.max.y) & (max.y > o.min.y) & (min.z < o.max.z) &
           (max.z > o.min.z);
  }
  Aabb Expanded(float m) const { return {min - Vec3(m), max + Vec3(m)}; }
  Vec3 center() const { return (min + max) * 0.5f; }
  Vec3 extents() const { return (max - min) * 0.5f; }
};

struct WorldShape {
  ShapeKind kind = ShapeKind::Sphere;
  Vec3 center{0};
  // Box: its three unit axes. Capsule: axis[0] is the unit direction of the core segment.
  Vec3 axis[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  Vec3 half{0};         // box half extents along axis[]
  float radius = 0;     // sphere and capsule
  float halfSegment = 0;  // capsule: half length of the core segment

  bool round() const { return kind != ShapeKind::Box; }
  Vec3 segA() const { return center - axis[0] * halfSegment; }
  Vec3 segB() const { return center + axis[0] * halfSegment; }
  Aabb Bounds() const {
    const Vec3 e = BoundsExtent();
    return {center - e, center + e};
  }
  Vec3 BoundsExtent() const;  // half size of Bounds()
};

// A collider's shape in its object's local space.
struct ShapeParams {
  ShapeKind kind = ShapeKind::Sphere;
  int axis = 1;          // capsule direction: 0 x, 1 y, 2 z
  bool upright = false;  // a controller's capsule stays vertical whatever the rotation
  Vec3 center{0};
  Vec3 size{1};          // box
  float radius = 0.5f;   // sphere, capsule
  float height = 2;      // capsule, end caps included
};
// Places the local shape with a local-to-world matrix (rotation, scale, position).
void BuildWorldShape(const ShapeParams& p, const Mat4& m, WorldShape& out);

// What a placed shape keeps of its matrix. A later matrix with the same rotation
// and scale only moves the shape: center = translation + offset, bounds = center
// +- extent, exactly what a full build would give.
struct ShapePlacement {
  Vec3 basis[3]{Vec3(0), Vec3(0), Vec3(0)};  // the matrix's first three columns
  Vec3 offset{0};
  Vec3 extent{0};
  bool SameBasis(const Mat4& m) const {
    return Vec3(m[0]) == basis[0] && Vec3(m[1]) == basis[1] && Vec3(m[2]) == basis[2];
  }
};
void BuildWorldShape(const ShapeParams& p, const Mat4& m, WorldShape& out, ShapePlacement& placed);

WorldShape MakeSphere(const Vec3& c, float r);
WorldShape MakeCapsule(const Vec3& a, const Vec3& b, float r);

// Contact of a against b. normal points from b towards a: moving a by normal * depth
// separates them. depth > 0 is penetration, depth <= 0 a gap of -depth.
struct ShapeContact {
  Vec3 normal{0, 1, 0};
  float depth = 0;
  Vec3 point{0};
};

// True when the shapes are closer than `margin` (depth > -margin); fills out then.
bool ContactShapes(const WorldShape& a, const WorldShape& b, float margin, ShapeContact& out);
// Strict overlap: touching faces do not count.
bool ShapesOverlap(const WorldShape& a, const WorldShape& b);

// First entry of a ray (unit dir) into the shape within maxDist. A ray that starts
// inside the shape does not hit it.
bool RayShape(const WorldShape& s, const Vec3& origin, const Vec3& dir, float maxDist, float& tOut, Vec3& normalOut);

// Closest points between segments p1q1 and p2q2: parameters s, t in [0, 1].
void ClosestSegmentSegment(const Vec3& p1, const Vec3& q1, const Vec3& p2, const Vec3& q2, float& s, float& t);

}  // namespace eng
