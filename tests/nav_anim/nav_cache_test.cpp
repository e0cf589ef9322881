/*
 * Checks that a navigation mesh read from the bake cache, or baked on a worker, behaves exactly
 * like one baked on the spot. Several tests rebuild a yard in one scene and then again in a second
 * scene that shares only the cache folder, using lastFromCache to tell a hit from a bake. Meshes
 * are judged by the paths they give over a fixed set of trips. The background tests depend on call
 * order, because reading the mesh or its version waits for the running bake.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/scene.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/core/math.h"
#include "platform_io/temp_dir.h"

using namespace eng;

namespace {

// A yard with turned sheds, a tree and a raised terrace, enough that a wrong
// read of the bake would change some path.
void AddYard(NavMeshBuilder& b) {
  b.AddGroundRect(-20, -20, 20, 20);
  b.AddGroundRect(20, -4, 26, 4, 0.3f);
  b.AddBoxObstacle(Vec3(0, 1, 0), Vec3(3, 1, 1), math::Euler(0, 30, 0));
  b.AddBoxObstacle(Vec3(-8, 1, 6), Vec3(1, 1, 5), math::Euler(0, -15, 0));
  b.AddBoxObstacle(Vec3(9, 1, -7), Vec3(2, 1, 2));
  b.AddCylinderObstacle(Vec3(6, 0, 8), 1.2f, 3);
}

// Several trips are blocked on the straight line: the second runs through the shed at the origin,
// the third through the one at (-8, 6), the fifth through the tree at (6, 8).
const std::vector<std::pair<Vec3, Vec3>> kTrips = {
    {Vec3(-15, 0, -15), Vec3(15, 0, 15)}, {Vec3(0, 0, -5), Vec3(0, 0, 5)},   {Vec3(-15, 0, 6), Vec3(-3, 0, 6)},
    {Vec3(12, 0, -10), Vec3(23, 0.3f, 0)}, {Vec3(6, 0, 4), Vec3(6, 0, 12)}, {Vec3(-19, 0, 19), Vec3(19, 0, -19)},
};

// One program start in small: its own scene, a cache folder and the input. Rebuild is left to the
// caller, so that background baking can be switched on first. The nav pointer is good only as long
// as this object and its scene live.
struct Cached {
  Scene scene;
  NavMeshSystem* nav = nullptr;
  Cached(const std::string& dir, const std::function<void(NavMeshSystem&)>& input) {
    nav = &NavMeshSystem::Of(scene);
    nav->SetCacheDir(dir);
    input(*nav);
  }
};

void Yard(NavMeshSystem& n) { AddYard(n.builder()); }

// Compares with exact equality, not a tolerance, because equal input should give equal bake data.
// The last check needs a solid over the origin, so this suits only inputs that keep a shed there.
// A failed ASSERT in here ends just this function, and the calling test goes on.
void ExpectSamePaths(const NavMesh& a, const NavMesh& b) {
  EXPECT_EQ(a.polygonCount(), b.polygonCount());
  std::vector<Vec3> pa, pb;
  for (const auto& [from, to] : kTrips) {
    SCOPED_TRACE(testing::Message() << "from " << from.x << "," << from.z << " to " << to.x << "," << to.z);
    EXPECT_EQ(a.FindPath(from, to, pa), b.FindPath(from, to, pb));
    ASSERT_EQ(pa.size(), pb.size());
    for (size_t i = 0; i < pa.size(); ++i) {
      EXPECT_EQ(pa[i].x, pb[i].x);
      EXPECT_EQ(pa[i].y, pb[i].y);
      EXPECT_EQ(pa[i].z, pb[i].z);
    }
    Vec3 na, nb;
    EXPECT_EQ(a.FindNearestPoint(to + Vec3(0.4f, 0, 0.4f), na), b.FindNearestPoint(to + Vec3(0.4f, 0, 0.4f), nb));
    EXPECT_EQ(na, nb);
  }
  EXPECT_FALSE(b.IsOnMesh(Vec3(0, 0, 0)));  // inside the first shed
}

TEST(NavBakeCache, AHitGivesTheSamePathsAsAFreshBake) {
  platio_test::TempDir dir;
  Cached first(dir.path, Yard);
  ASSERT_TRUE(first.nav->Rebuild());
  EXPECT_FALSE(first.nav->lastFromCache());
  ASSERT_TRUE(std::filesystem::exists(first.nav->cacheFile()));

  Cached second(dir.path, Yard);
  ASSERT_TRUE(second.nav->Rebuild());
  EXPECT_TRUE(second.nav->lastFromCache());

  NavMeshBuilder fresh;
  AddYard(fresh);
  auto baked = fresh.Build(NavBuildSettings{});
  ASSERT_TRUE(baked);
  ExpectSamePaths(*baked, *second.nav->mesh());
  EXPECT_EQ(baked->searchExtents(), second.nav->mesh()->searchExtents());
}

TEST(NavBakeCache, AnyChangedInputMissesAndIsCachedInTurn) {
  struct Change {
    const char* name;
    std::function<void(NavMeshSystem&)> apply;
  };
  const Change changes[] = {
      {"a shed moved by a centimetre", [](NavMeshSystem& n) {
         n.builder().Clear();
         n.builder().AddGroundRect(-20, -20, 20, 20);
         n.builder().AddGroundRect(20, -4, 26, 4, 0.3f);
         n.builder().AddBoxObstacle(Vec3(0.01f, 1, 0), Vec3(3, 1, 1), math::Euler(0, 30, 0));
         n.builder().AddBoxObstacle(Vec3(-8, 1, 6), Vec3(1, 1, 5), math::Euler(0, -15, 0));
         n.builder().AddBoxObstacle(Vec3(9, 1, -7), Vec3(2, 1, 2));
         n.builder().AddCylinderObstacle(Vec3(6, 0, 8), 1.2f, 3);
       }},
      {"a shed turned", [](NavMeshSystem& n) {
         // Of the obstacles, just the shed at the origin is put back, at 31 degrees in place of
         // 30; the ground stays, or Rebuild would have nothing to walk on.
         n.builder().ClearObstacles();
         n.builder().AddBoxObstacle(Vec3(0, 1, 0), Vec3(3, 1, 1), math::Euler(0, 31, 0));
       }},
      {"a tree added", [](NavMeshSystem& n) { n.builder().AddCylinderObstacle(Vec3(-12, 0, -12), 0.5f, 2); }},
      {"more ground", [](NavMeshSystem& n) { n.builder().AddGroundRect(-30, -20, -20, -10); }},
      {"a wider agent", [](NavMeshSystem& n) { n.settings().agentRadius = 0.5f; }},
      {"a finer cell", [](NavMeshSystem& n) { n.settings().cellSize = 0.12f; }},
      {"a lower climb", [](NavMeshSystem& n) { n.settings().agentMaxClimb = 0.2f; }},
  };
  for (const Change& c : changes) {
    SCOPED_TRACE(c.name);
    platio_test::TempDir dir;
    Cached before(dir.path, Yard);
    ASSERT_TRUE(before.nav->Rebuild());
    auto changed = [&](NavMeshSystem& n) {
      // The change goes on top of the full yard, so the input differs from the first run only by
      // what the entry does.
      Yard(n);
      c.apply(n);
    };
    Cached after(dir.path, changed);
    ASSERT_TRUE(after.nav->Rebuild());
    EXPECT_FALSE(after.nav->lastFromCache());
    // What the changed input bakes to, not the old mesh.
    auto fresh = after.nav->builder().Build(after.nav->settings());
    ASSERT_TRUE(fresh);
    ExpectSamePaths(*fresh, *after.nav->mesh());
    Cached again(dir.path, changed);
    ASSERT_TRUE(again.nav->Rebuild());
    EXPECT_TRUE(again.nav->lastFromCache());
  }
}

TEST(NavBakeCache, ADamagedFileIsBakedAgainNeverTrusted) {
  struct Damage {
    const char* name;
    std::function<void(std::string&)> apply;
  };
  // The offsets follow the layout the entries name: a header of 56 bytes with an 8-byte size at
  // byte 40. Filling that size with 0xff gives the largest unsigned 64-bit value, which would wrap
  // around if a header length were added to it.
  const Damage damages[] = {
      {"empty", [](std::string& f) { f.clear(); }},
      {"cut inside the header", [](std::string& f) { f.resize(20); }},
      {"cut after the header", [](std::string& f) { f.resize(56); }},
      {"cut in half", [](std::string& f) { f.resize(f.size() / 2); }},
      {"one byte of the mesh flipped", [](std::string& f) { f[f.size() / 2] ^= 0x10; }},
      {"the last byte flipped", [](std::string& f) { f.back() ^= 0x01; }},
      {"the size field changed", [](std::string& f) { f[40] ^= 0x01; }},
      {"a size near the top of its range", [](std::string& f) { std::memset(&f[40], 0xff, 8); }},
      {"bytes appended", [](std::string& f) { f += "trailing"; }},
      {"not a cache at all", [](std::string& f) { f = std::string(4096, 'x'); }},
  };
  NavMeshBuilder fresh;
  AddYard(fresh);
  auto baked = fresh.Build(NavBuildSettings{});
  ASSERT_TRUE(baked);
  for (const Damage& d : damages) {
    SCOPED_TRACE(d.name);
    platio_test::TempDir dir;
    Cached writer(dir.path, Yard);
    ASSERT_TRUE(writer.nav->Rebuild());
    std::string bytes = platio_test::ReadFile(writer.nav->cacheFile());
    // Keeps the edits at fixed offsets inside the string; with a shorter file, resize(56) could
    // lengthen it and f[40] could run past the end.
    ASSERT_GT(bytes.size(), 56u);
    d.apply(bytes);
    platio_test::WriteFile(writer.nav->cacheFile(), bytes);

    Cached reader(dir.path, Yard);
    ASSERT_TRUE(reader.nav->Rebuild());
    EXPECT_FALSE(reader.nav->lastFromCache());
    ExpectSamePaths(*baked, *reader.nav->mesh());
    // The bake was written over the damaged file.
    Cached next(dir.path, Yard);
    ASSERT_TRUE(next.nav->Rebuild());
    EXPECT_TRUE(next.nav->lastFromCache());
  }
}

TEST(NavBakeCache, ACacheThatCannotBeWrittenStillBakes) {
  platio_test::TempDir dir;
  platio_test::WriteFile(dir / "file", "");  // a file where the folder would go
  Cached c(dir / "file", Yard);
  ASSERT_TRUE(c.nav->Rebuild());
  EXPECT_FALSE(c.nav->lastFromCache());
  ASSERT_NE(c.nav->mesh(), nullptr);
  EXPECT_GT(c.nav->mesh()->polygonCount(), 0);
}

TEST(NavBakeCache, WithoutACacheFolderEveryRebuildBakes) {
  Cached c("", Yard);
  ASSERT_TRUE(c.nav->Rebuild());
  // The second call is the one that could hit, as the same input was baked just before.
  ASSERT_TRUE(c.nav->Rebuild());
  EXPECT_FALSE(c.nav->lastFromCache());
  EXPECT_TRUE(c.nav->cacheFile().empty());
}

TEST(NavBackgroundBake, ReadersGetWhatABakeOnTheSpotGives) {
  platio_test::TempDir dir;
  Cached c(dir.path, Yard);
  c.nav->SetBackgroundBake(true);
  const uint32_t before = c.nav->version();
  ASSERT_TRUE(c.nav->Rebuild());
  // With background baking on, a true result means the bake was started. This check must come
  // before version() or mesh(), which wait for it.
  EXPECT_TRUE(c.nav->bakeInFlight());
  // Input added now belongs to the next bake, not to the one running.
  c.nav->builder().AddBoxObstacle(Vec3(-15, 1, -15), Vec3(2, 1, 2));
  EXPECT_EQ(c.nav->version(), before + 1);  // waits for the bake
  EXPECT_FALSE(c.nav->bakeInFlight());
  ASSERT_NE(c.nav->mesh(), nullptr);

  NavMeshBuilder fresh;
  AddYard(fresh);
  auto baked = fresh.Build(NavBuildSettings{});
  ASSERT_TRUE(baked);
  // The added box covers the start of the first trip, (-15, -15), so a match with the plain yard
  // shows that the running bake took its input when Rebuild was called.
  ExpectSamePaths(*baked, *c.nav->mesh());
  // The worker wrote the cache: the next start reads it.
  Cached next(dir.path, Yard);
  next.nav->SetBackgroundBake(true);
  ASSERT_TRUE(next.nav->Rebuild());
  // A hit is loaded within Rebuild itself, so no bake is left running.
  EXPECT_FALSE(next.nav->bakeInFlight());
  EXPECT_TRUE(next.nav->lastFromCache());
}

TEST(NavBackgroundBake, AFailedBakeKeepsTheOldMeshAndAMeshSetByHandWins) {
  Cached c("", Yard);
  c.nav->SetBackgroundBake(true);
  ASSERT_TRUE(c.nav->Rebuild());
  const NavMesh* good = c.nav->mesh();
  ASSERT_NE(good, nullptr);

  c.nav->builder().Clear();  // nothing to walk on: this bake fails
  // Still true: in the background the failure comes to light only after the call has returned. The
  // mesh() below waits for it and then hands out the old pointer.
  ASSERT_TRUE(c.nav->Rebuild());
  EXPECT_EQ(c.nav->mesh(), good);

  Yard(*c.nav);
  ASSERT_TRUE(c.nav->Rebuild());
  NavMeshBuilder other;
  other.AddGroundRect(0, 0, 4, 4);
  // Set while the yard's bake may still be running; that bake's result must not replace this 4 by
  // 4 patch afterwards.
  c.nav->SetMesh(other.Build(NavBuildSettings{}));
  ASSERT_NE(c.nav->mesh(), nullptr);
  Vec3 out;
  EXPECT_FALSE(c.nav->mesh()->FindNearestPoint(Vec3(-15, 0, -15), out));  // not the yard
}

TEST(NavBackgroundBake, ASceneMayEndWhileABakeRuns) {
  platio_test::TempDir dir;
  std::string file;
  {
    // Leaving the block destroys the scene while its worker may be busy. The hit further down is
    // possible only if the bake ran to its end and wrote a complete file.
    Cached c(dir.path, Yard);
    c.nav->SetBackgroundBake(true);
    ASSERT_TRUE(c.nav->Rebuild());
    file = c.nav->cacheFile();
  }
  // The bake finished before its system went, and its cache is whole.
  Cached next(dir.path, Yard);
  ASSERT_TRUE(next.nav->Rebuild());
  EXPECT_TRUE(next.nav->lastFromCache());
}

}  // namespace
