/*
 * Checks generated meshes by measuring their triangles, without drawing them. A mesh is read as a
 * flat list of positions, three to a triangle, and the helpers reduce it to a volume, an area, a
 * size or a set of edges that the tests compare with the formula for the smooth shape. Unit meshes
 * are checked as generated; sized shapes are checked as BuildMesh(KeyOf(shape)) stretched by
 * UnitScaleOf(shape). The limits leave room for flat facets standing in for curves.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <tuple>

#include "platform/render/mesh.h"

using namespace eng;

namespace {

constexpr float kPi = 3.14159265358979f;

// Adds up the signed tetrahedra between the origin and each triangle. On a closed mesh the parts
// outside cancel, so the origin need not lie inside, and the sign tells which way the faces wind.
float SignedVolume(const MeshData& m) {
  double v = 0;
  for (size_t i = 0; i + 2 < m.positions.size(); i += 3) {
    const Vec3 &a = m.positions[i], &b = m.positions[i + 1], &c = m.positions[i + 2];
    v += glm::dot(a, glm::cross(b, c)) / 6.0;
  }
  return static_cast<float>(v);
}

// Every directed edge must meet its reverse exactly once: no holes, and faces
// wound consistently (a flipped face would repeat an edge direction).
bool ClosedAndConsistent(const MeshData& m) {
  using P = std::tuple<long, long, long>;
  // Triangles repeat their corners instead of sharing them, so corners are matched after rounding
  // to 1e-4: 0.50001 and 0.49999 both become 5000.
  auto q = [](const Vec3& v) { return P(std::lround(v.x * 1e4), std::lround(v.y * 1e4), std::lround(v.z * 1e4)); };
  std::map<std::pair<P, P>, int> edges;
  for (size_t i = 0; i + 2 < m.positions.size(); i += 3)
    for (int k = 0; k < 3; ++k) edges[{q(m.positions[i + k]), q(m.positions[i + (k + 1) % 3])}]++;
  for (const auto& [e, n] : edges) {
    if (n != 1) return false;
    auto rev = edges.find({e.second, e.first});
    if (rev == edges.end() || rev->second != 1) return false;
  }
  // An empty mesh also gets here, which is why the caller asserts a triangle count first.
  return true;
}

Vec3 Extent(const MeshData& m, const Vec3& scale = Vec3(1)) {
  // Inverted start values let the first point set both ends; a mesh without points would give a
  // size of -2e9.
  Vec3 lo(1e9f), hi(-1e9f);
  for (const Vec3& p : m.positions) {
    lo = glm::min(lo, p * scale);
    hi = glm::max(hi, p * scale);
  }
  return hi - lo;
}

TEST(Mesh, SolidsAreClosedOutwardAndUnitSized) {
  struct Case {
    const char* name;
    MeshData mesh;
    float volume;  // of the smooth solid
    Vec3 extent;
  };
  // Volumes at diameter 1: the cone is a third of the cylinder, pi/4 / 3 = pi/12, and the capsule
  // of height 2 is a sphere, pi/6, plus a cylinder of height 1, pi/4.
  const Case cases[] = {
      {"box", mesh::Box(), 1.0f, Vec3(1)},
      {"sphere", mesh::Sphere(), kPi / 6, Vec3(1)},
      {"cylinder", mesh::Cylinder(), kPi / 4, Vec3(1)},
      {"cone", mesh::Cone(), kPi / 12, Vec3(1)},
      {"capsule", mesh::Capsule(2.0f), kPi / 6 + kPi / 4, Vec3(1, 2, 1)},
      {"round capsule", mesh::Capsule(1.0f), kPi / 6, Vec3(1)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_GT(c.mesh.triangleCount(), 0u);
    EXPECT_TRUE(ClosedAndConsistent(c.mesh));
    // Positive: faces point out, so back-face culling keeps the outside.
    float v = SignedVolume(c.mesh);
    // Facets inscribed in a curve lose some volume, hence the wide lower limit; the upper one
    // leaves room for rounding alone.
    EXPECT_GT(v, c.volume * 0.88f);
    EXPECT_LE(v, c.volume * 1.001f);
    Vec3 e = Extent(c.mesh);
    EXPECT_NEAR(e.x, c.extent.x, 0.03f);
    EXPECT_NEAR(e.y, c.extent.y, 1e-4f);
    EXPECT_NEAR(e.z, c.extent.z, 0.03f);
  }
}

TEST(Mesh, FlatShapesFaceUp) {
  for (const MeshData& m : {mesh::Plane(), mesh::Ring(0.5f), mesh::Ring(0.0f, 0.3f)}) {
    ASSERT_GT(m.triangleCount(), 0u);
    for (size_t i = 0; i < m.positions.size(); i += 3) {
      // The cross product points to the side from which the corners run counter-clockwise, so a
      // positive y means the triangle faces up.
      Vec3 n = glm::cross(m.positions[i + 1] - m.positions[i], m.positions[i + 2] - m.positions[i]);
      EXPECT_GT(n.y, 0);
      EXPECT_EQ(m.positions[i].y, 0);
    }
  }
}

float Area(const MeshData& m) {
  float a = 0;
  for (size_t i = 0; i < m.positions.size(); i += 3)
    a += 0.5f * glm::length(glm::cross(m.positions[i + 1] - m.positions[i], m.positions[i + 2] - m.positions[i]));
  return a;
}

TEST(Mesh, RingArcCoversItsFractionClockwiseFromTheTop) {
  // The radii are 0.3 and 0.5, so the full ring covers pi * (0.25 - 0.09), about 0.503, and a
  // quarter arc about 0.126.
  const float ri = 0.5f * 0.6f, ro = 0.5f;
  const float full = kPi * (ro * ro - ri * ri);
  auto inAnnulus = [&](const MeshData& m, float arc) {
    EXPECT_NEAR(Area(m), full * arc, full * 0.01f);
    for (const Vec3& p : m.positions) {
      float r = std::sqrt(p.x * p.x + p.z * p.z);
      EXPECT_GE(r, ri - 1e-5f);
      EXPECT_LE(r, ro + 1e-5f);
    }
  };
  inAnnulus(mesh::Ring(0.6f, 1.0f), 1.0f);
  for (float arc : {0.1f, 0.25f, 0.5f, 0.8f}) {
    SCOPED_TRACE(arc);
    MeshData m = mesh::Ring(0.6f, arc);
    inAnnulus(m, arc);
    float maxF = 0;
    for (const Vec3& p : m.positions) {
      float f = RingFraction(p.x, p.z);
      // Rounding can put a start point just before the top, where its fraction wraps to nearly 1
      // and would spoil the maximum. The longest arc here is 0.8, so no real point is lost.
      if (f > 0.999f) f = 0;  // the start edge sits at fraction 0
      maxF = std::max(maxF, f);
      EXPECT_LE(f, arc + 1e-4f);
    }
    EXPECT_NEAR(maxF, arc, 1e-4f);
  }
  // A quarter, seen from above with +z at the top, lies between +z and +x.
  for (const Vec3& p : mesh::Ring(0.6f, 0.25f).positions) {
    EXPECT_GE(p.x, -1e-5f);
    EXPECT_GE(p.z, -1e-5f);
  }
  // An empty arc and a NaN one both give a mesh without triangles.
  EXPECT_EQ(mesh::Ring(0.6f, 0.0f).triangleCount(), 0u);
  EXPECT_EQ(mesh::Ring(0.6f, std::nanf("")).triangleCount(), 0u);
  EXPECT_NEAR(RingFraction(1, 0), 0.25f, 1e-6f);
  EXPECT_NEAR(RingFraction(0, -1), 0.5f, 1e-6f);
  EXPECT_NEAR(RingFraction(-1, 0), 0.75f, 1e-6f);
}

TEST(Mesh, ShapesScaleTheirSharedUnitMesh) {
  struct Case {
    MeshShape shape;
    Vec3 extent;
  };
  const Case cases[] = {
      {MeshShape::Box(Vec3(2, 3, 4)), Vec3(2, 3, 4)},
      {MeshShape::Sphere(0.75f), Vec3(1.5f)},
      {MeshShape::Cylinder(0.5f, 3), Vec3(1, 3, 1)},
      {MeshShape::Capsule(0.4f, 2.0f), Vec3(0.8f, 2.0f, 0.8f)},
      {MeshShape::Capsule(0.5f, 0.2f), Vec3(1.0f)},  // too short: a sphere
      {MeshShape::Plane(6, 2), Vec3(6, 0, 2)},
      {MeshShape::Ring(1.0f, 2.0f), Vec3(4, 0, 4)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(MeshKindName(c.shape.kind));
    MeshData m = BuildMesh(KeyOf(c.shape));
    Vec3 e = Extent(m, UnitScaleOf(c.shape));
    // The fixed 1e-4 matters where the expected size is 0, as for the plane's height, since 3% of
    // 0 would allow no error.
    EXPECT_NEAR(e.x, c.extent.x, c.extent.x * 0.03f + 1e-4f);
    EXPECT_NEAR(e.y, c.extent.y, c.extent.y * 0.03f + 1e-4f);
    EXPECT_NEAR(e.z, c.extent.z, c.extent.z * 0.03f + 1e-4f);
    // The coarse mesh, for things a few pixels across, keeps the size with fewer triangles.
    MeshData coarse = BuildMesh(KeyOf(c.shape), true);
    Vec3 ce = Extent(coarse, UnitScaleOf(c.shape));
    EXPECT_NEAR(ce.x, c.extent.x, c.extent.x * 0.03f + 1e-4f);
    EXPECT_NEAR(ce.y, c.extent.y, c.extent.y * 0.03f + 1e-4f);
    EXPECT_NEAR(ce.z, c.extent.z, c.extent.z * 0.03f + 1e-4f);
    if (HasCoarseMesh(c.shape.kind)) {
      // At most two thirds of the triangles, written without division: 200 against 300 just
      // passes.
      EXPECT_LE(coarse.triangleCount() * 3, m.triangleCount() * 2);
    }
  }
  // The ring keeps its hole.
  MeshData ring = BuildMesh(KeyOf(MeshShape::Ring(1.0f, 2.0f)));
  // The unit ring has diameter 1 and the wanted one 4, so a hole of radius 1 is 0.25 in the mesh.
  for (const Vec3& p : ring.positions) EXPECT_GE(std::sqrt(p.x * p.x + p.z * p.z) * 4.0f, 1.0f - 1e-3f);
}

}  // namespace
