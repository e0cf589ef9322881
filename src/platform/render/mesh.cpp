#include "platform/render/mesh.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Adds a triangle facing away from `inside` (every primitive here is convex, or
// flat with its back towards `inside`).
void Tri(MeshData& m, const Vec3& a, const Vec3& b, const Vec3& c, const Vec3& inside) {
  Vec3 n = glm::cross(b - a, c - a);
  if (glm::dot(n, n) < 1e-14f) return;  // degenerate (poles, zero inner radius)
  Vec3 centroid = (a + b + c) / 3.0f;
  if (glm::dot(n, centroid - inside) < 0) {
    m.positions.insert(m.positions.end(), {a, c, b});
  } else {
    m.positions.insert(m.positions.end(), {a, b, c});
  }
}

// Surface of revolution about y from a bottom-to-top profile of (radius, y).
MeshData Lathe(const std::vector<Vec2>& profile, int segments) {
  MeshData m;
  segments = std::max(segments, 3);
  std::vector<Vec2> dir(static_cast<size_t>(segments) + 1);
  for (int j = 0; j <= segments; ++j) {
    float a = kTwoPi * static_cast<float>(j % segments) / static_cast<float>(segments);
    dir[static_cast<size_t>(j)] = Vec2(std::sin(a), std::cos(a));
  }
  auto P = [&](size_t i, int j) {
    const Vec2& d = dir[static_cast<size_t>(j)];
    return Vec3(profile[i].x * d.x, profile[i].y, profile[i].x * d.y);
  };
  const Vec3 inside(0, 0, 0);
  for (size_t i = 0; i + 1 < profile.size(); ++i) {
    for (int j = 0; j < segments; ++j) {
      Vec3 p00 = P(i, j), p01 = P(i, j + 1), p10 = P(i + 1, j), p11 = P(i + 1, j + 1);
      if (profile[i].x > 0) Tri(m, p00, p01, p11, inside);
      if (profile[i + 1].x > 0) Tri(m, p00, p11, p10, inside);
    }
  }
  return m;
}

// Quarter-circle arc of radius 0.5 from the equator (t = 0) to the pole (t = 1).
void CapProfile(std::vector<Vec2>& out, float centreY, bool top, int stacks) {
  for (int k = 0; k <= stacks; ++k) {
    int s = top ? k : stacks - k;
    float a = (kTwoPi / 4.0f) * static_cast<float>(s) / static_cast<float>(stacks);
    float r = 0.5f * std::cos(a);
    if (s == stacks) r = 0;
    float y = centreY + (top ? 0.5f : -0.5f) * std::sin(a);
    out.emplace_back(r, y);
  }
}

}  // namespace

const char* MeshKindName(MeshKind k) {
  switch (k) {
    case MeshKind::Box: return "Box";
    case MeshKind::Sphere: return "Sphere";
    case MeshKind::Cylinder: return "Cylinder";
    case MeshKind::Cone: return "Cone";
    case MeshKind::Capsule: return "Capsule";
    case MeshKind::Plane: return "Plane";
    case MeshKind::Ring: return "Ring";
    default: return "?";
  }
}

float RingFraction(float x, float z) {
  float f = std::atan2(x, z) / kTwoPi;
  if (f < 0) f += 1.0f;
  return f >= 1.0f ? 0.0f : f;
}

namespace mesh {

MeshData Box() {
  MeshData m;
  const Vec3 inside(0);
  for (int axis = 0; axis < 3; ++axis) {
    for (float side : {-0.5f, 0.5f}) {
      int u = (axis + 1) % 3, v = (axis + 2) % 3;
      Vec3 c[4];
      for (int k = 0; k < 4; ++k) {
        c[k][axis] = side;
        c[k][u] = (k == 1 || k == 2) ? 0.5f : -0.5f;
        c[k][v] = (k >= 2) ? 0.5f : -0.5f;
      }
      Tri(m, c[0], c[1], c[2], inside);
      Tri(m, c[0], c[2], c[3], inside);
    }
  }
  return m;
}

MeshData Sphere(int segments, int stacks) {
  stacks = std::max(stacks, 2);
  std::vector<Vec2> prof;
  for (int i = 0; i <= stacks; ++i) {
    float a = kTwoPi / 2.0f * static_cast<float>(i) / static_cast<float>(stacks);  // 0 at the bottom pole
    float r = (i == 0 || i == stacks) ? 0.0f : 0.5f * std::sin(a);
    prof.emplace_back(r, -0.5f * std::cos(a));
  }
  return Lathe(prof, segments);
}

MeshData Cylinder(int segments) {
  return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {0, 0.5f}}, segments);
}

MeshData Cone(int segments) { return Lathe({{0, -0.5f}, {0.5f, -0.5f}, {0, 0.5f}}, segments); }

MeshData Capsule(float height, int segments, int capStacks) {
  height = std::max(height, 1.0f);
  capStacks = std::max(capStacks, 1);
  float half = (height - 1.0f) * 0.5f;
  std::vector<Vec2> prof;
  CapProfile(prof, -half, false, capStacks);
  std::vector<Vec2> top;
  CapProfile(top, half, true, capStacks);
  // The equator rings meet when the capsule is a sphere: keep one of them.
  size_t from = half > 0 ? 0 : 1;
  prof.insert(prof.end(), top.begin() + static_cast<long>(from), top.end());
  return Lathe(prof, segments);
}

MeshData Plane() {
  MeshData m;
  const Vec3 below(0, -1, 0);
  Vec3 a(-0.5f, 0, -0.5f), b(0.5f, 0, -0.5f), c(0.5f, 0, 0.5f), d(-0.5f, 0, 0.5f);
  Tri(m, a, b, c, below);
  Tri(m, a, c, d, below);
  return m;
}

MeshData Ring(float innerRatio, float arc, int segments) {
  MeshData m;
  arc = std::min(arc, 1.0f);
  if (!(arc > 0)) return m;
  innerRatio = std::clamp(innerRatio, 0.0f, 0.999f);
  segments = std::max(segments, 3);
  int n = std::max(1, static_cast<int>(std::ceil(arc * static_cast<float>(segments) - 1e-4f)));
  const float ro = 0.5f, ri = 0.5f * innerRatio;
  const Vec3 below(0, -1, 0);
  auto At = [&](int k, float r) {
    float f = (k == n) ? arc : arc * static_cast<float>(k) / static_cast<float>(n);
    if (arc >= 1.0f && k == n) f = 0;  // close the full ring on the very same points
    float a = f * kTwoPi;
    return Vec3(r * std::sin(a), 0, r * std::cos(a));
  };
  for (int k = 0; k < n; ++k) {
    Vec3 o0 = At(k, ro), o1 = At(k + 1, ro), i0 = At(k, ri), i1 = At(k + 1, ri);
    Tri(m, i0, o0, o1, below);
    Tri(m, i0, o1, i1, below);
  }
  return m;
}

}  // namespace mesh

MeshShape MeshShape::Capsule(float radius, float height) {
  float d = 2 * radius;
  height = std::max(height, d);
  return {MeshKind::Capsule, Vec3(d, height, d), d > 0 ? height / d : 1.0f};
}

MeshShape MeshShape::Ring(float innerRadius, float outerRadius) {
  float d = 2 * outerRadius;
  float ratio = outerRadius > 0 ? std::clamp(innerRadius / outerRadius, 0.0f, 0.999f) : 0.0f;
  return {MeshKind::Ring, Vec3(d, 1, d), ratio};
}

namespace {
constexpr float kCapsuleSteps = 16.0f;  // aspect resolution of shared capsule meshes
constexpr float kRingSteps = 256.0f;    // inner-ratio resolution of shared ring meshes
}  // namespace

MeshKey KeyOf(const MeshShape& s) {
  MeshKey k;
  k.kind = s.kind;
  if (s.kind == MeshKind::Capsule) {
    float q = std::round(std::clamp(s.param, 1.0f, 64.0f) * kCapsuleSteps);
    k.variant = static_cast<uint16_t>(q);
  } else if (s.kind == MeshKind::Ring) {
    k.variant = static_cast<uint16_t>(std::round(std::clamp(s.param, 0.0f, 0.999f) * kRingSteps));
  }
  return k;
}

float VariantParam(const MeshKey& key) {
  if (key.kind == MeshKind::Capsule) return static_cast<float>(key.variant) / kCapsuleSteps;
  if (key.kind == MeshKind::Ring) return static_cast<float>(key.variant) / kRingSteps;
  return 0;
}

Vec3 UnitScaleOf(const MeshShape& s) {
  if (s.kind == MeshKind::Capsule) return Vec3(s.size.x);  // the unit capsule already has the aspect
  return s.size;
}

MeshData BuildMesh(const MeshKey& key, bool coarse) {
  switch (key.kind) {
    case MeshKind::Box: return mesh::Box();
    case MeshKind::Sphere: return coarse ? mesh::Sphere(8, 6) : mesh::Sphere();
    case MeshKind::Cylinder: return mesh::Cylinder(coarse ? 8 : 12);
    case MeshKind::Cone: return mesh::Cone(coarse ? 8 : 12);
    case MeshKind::Capsule: return coarse ? mesh::Capsule(VariantParam(key), 8, 2) : mesh::Capsule(VariantParam(key));
    case MeshKind::Plane: return mesh::Plane();
    case MeshKind::Ring: return mesh::Ring(VariantParam(key), 1.0f, coarse ? 24 : 64);
    default: return {};
  }
}

}  // namespace eng
