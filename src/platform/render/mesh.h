#pragma once
// Procedural low-poly primitives. Every mesh is a plain triangle list of unit
// size; renderers scale it to their shape. Triangles are wound so that
// cross(b - a, c - a) points out of the solid (clockwise seen from outside in
// our left-handed world), which is the face the GL backend keeps.
#include <cstdint>
#include <vector>

#include "platform/core/math.h"

namespace eng {

enum class MeshKind : uint8_t { Box, Sphere, Cylinder, Cone, Capsule, Plane, Ring, Count };

const char* MeshKindName(MeshKind k);

struct MeshData {
  std::vector<Vec3> positions;  // three per triangle
  size_t triangleCount() const { return positions.size() / 3; }
};

// Fraction of a full turn of the ground point (x, z) about the origin, clockwise
// from +z when seen from above (+z at the top, +x at the right): +z is 0, +x is
// 0.25, -z is 0.5, -x is 0.75. The ring's arc parameter counts in these units.
float RingFraction(float x, float z);

namespace mesh {

// Unit primitives, centred on the origin unless said otherwise.
MeshData Box();                                   // [-0.5, 0.5]^3
MeshData Sphere(int segments = 12, int stacks = 8);   // diameter 1
MeshData Cylinder(int segments = 12);             // diameter 1, height 1
MeshData Cone(int segments = 12);                 // base diameter 1 at y = -0.5, apex at +0.5
// Diameter 1; `height` is the total height including both caps (at least 1).
MeshData Capsule(float height, int segments = 12, int capStacks = 3);
MeshData Plane();                                 // 1 x 1 in the xz plane at y = 0, facing up
// Flat annulus at y = 0 facing up, outer diameter 1, inner radius = innerRatio *
// outer radius. Only the part from fraction 0 to `arc` (see RingFraction) is built;
// arc <= 0 gives no triangles, arc >= 1 the whole ring.
MeshData Ring(float innerRatio, float arc = 1.0f, int segments = 48);

}  // namespace mesh

// What a renderer draws: a primitive and its size in local units.
struct MeshShape {
  MeshKind kind = MeshKind::Box;
  Vec3 size{1, 1, 1};   // extents of the bounding box (x, y, z)
  float param = 0;      // capsule: height / diameter; ring: inner / outer radius

  static MeshShape Box(const Vec3& size) { return {MeshKind::Box, size, 0}; }
  static MeshShape Sphere(float radius) { return {MeshKind::Sphere, Vec3(2 * radius), 0}; }
  static MeshShape Cylinder(float radius, float height) { return {MeshKind::Cylinder, Vec3(2 * radius, height, 2 * radius), 0}; }
  static MeshShape Cone(float radius, float height) { return {MeshKind::Cone, Vec3(2 * radius, height, 2 * radius), 0}; }
  // Total height including the caps; clamped up to the diameter.
  static MeshShape Capsule(float radius, float height);
  static MeshShape Plane(float width, float depth) { return {MeshKind::Plane, Vec3(width, 1, depth), 0}; }
  static MeshShape Ring(float innerRadius, float outerRadius);

  bool operator==(const MeshShape& o) const { return kind == o.kind && size == o.size && param == o.param; }
};

// The unit mesh a shape is drawn with: kind plus a quantised shape parameter, so
// many renderers of similar shapes share one mesh (and one instanced draw).
struct MeshKey {
  MeshKind kind = MeshKind::Box;
  uint16_t variant = 0;
  bool operator==(const MeshKey& o) const { return kind == o.kind && variant == o.variant; }
};

MeshKey KeyOf(const MeshShape& s);
// Scale that turns the key's unit mesh into the shape.
Vec3 UnitScaleOf(const MeshShape& s);
// The unit mesh of a key (capsule aspect or ring ratio decoded from the variant).
// `coarse`: fewer segments round the axis, for things a few pixels across,
// where the full count only costs vertex and setup work.
MeshData BuildMesh(const MeshKey& key, bool coarse = false);
// Whether a kind has a coarse mesh that differs from its full one.
inline bool HasCoarseMesh(MeshKind k) { return k != MeshKind::Box && k != MeshKind::Plane; }
// Shape parameter as the quantised key stores it.
float VariantParam(const MeshKey& key);

}  // namespace eng
