/*
 * Exercises navigation end to end: ground and obstacles go into the builder, Rebuild turns them
 * into a mesh, and agents follow paths over it while the tests step frames. The fixture supplies
 * the navigation system and a helper that walks an agent until it is close to its goal. Input must
 * be added before Rebuild, and Rebuild must succeed before SetDestination can route around
 * anything; with no mesh an agent heads straight for its goal. Some tests query the mesh directly,
 * without an agent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/nav/nav_agent.h"
#include "platform/nav/nav_mesh_system.h"
#include "support/scene_loop_test.h"

using namespace eng;

namespace {

struct NavFixture : farm::test::SceneLoopTest {
  NavMeshSystem* nav = nullptr;

  void SetUp() override {
    SceneLoopTest::SetUp();
    nav = &NavMeshSystem::Of(scene);
  }
  NavAgent* MakeAgent(const Vec3& at, float speed = 4.0f) {
    GameObject* go = scene.Create("walker");
    go->transform()->setPosition(at);
    auto* a = go->AddComponent<NavAgent>();
    a->speed = speed;
    return a;
  }
  // Runs frames until the agent arrives, calling check(position) each frame.
  template <class F>
  bool WalkUntilArrived(NavAgent* a, float maxSeconds, F&& check) {
    // Counts 60 frames to the second, so 10 seconds allow 600. The loop ends within 0.2 of the
    // goal, not on it; tests that want the exact end position step more frames.
    for (int i = 0; i < static_cast<int>(maxSeconds * 60); ++i) {
      Frame();
      check(a->transform()->position());
      if (a->remainingDistance() < 0.2f) return true;
    }
    return false;
  }
};

// Is p (on the ground plane) inside a box footprint?
bool InsideBox(const Vec3& p, const Vec3& c, const Vec3& half, float yawDeg) {
  // Turning the offset back by the yaw puts it in the box's own axes. With half (1, 0.5, 3) and
  // yaw 90, a point 2 along x from the centre ends up 2 along z, under 3, so it is inside. Height
  // is ignored, and a point exactly on a face counts as outside.
  const Vec3 local = glm::inverse(math::AngleAxis(yawDeg, Vec3(0, 1, 0))) * (p - c);
  return std::fabs(local.x) < half.x && std::fabs(local.z) < half.z;
}

struct BoxCase {
  const char* name;
  float yaw;
};

TEST_F(NavFixture, AgentWalksAroundABoxToTheGoalBehindIt) {
  const BoxCase cases[] = {{"axis aligned", 0.0f}, {"turned 30 degrees", 30.0f}, {"turned 90 degrees", 90.0f}};
  for (const BoxCase& bc : cases) {
    SCOPED_TRACE(bc.name);
    const Vec3 center(0, 0.5f, 0), half(1.0f, 0.5f, 3.0f);
    // The same system serves all three cases, so the previous box has to go first.
    nav->builder().Clear();
    nav->builder().AddGroundRect(-10, -8, 10, 8);
    nav->builder().AddBoxObstacle(center, half, math::AngleAxis(bc.yaw, Vec3(0, 1, 0)));
    std::string err;
    ASSERT_TRUE(nav->Rebuild(&err)) << err;

    NavAgent* a = MakeAgent(Vec3(-6, 0, 0));
    const Vec3 goal(6, 0, 0);
    ASSERT_TRUE(a->SetDestination(goal));
    EXPECT_FALSE(a->pathPending());
    EXPECT_TRUE(a->hasPath());
    EXPECT_EQ(a->pathStatus(), NavPathStatus::Complete);
    // A detour is longer than the straight line through the box.
    EXPECT_GT(a->remainingDistance(), 12.2f);
    ASSERT_GE(a->corners().size(), 3u);

    int inside = 0;
    bool ok = WalkUntilArrived(a, 10.0f, [&](const Vec3& p) {
      if (InsideBox(p, center, half, bc.yaw)) ++inside;
      EXPECT_NEAR(p.y, 0.0f, 1e-4f);
    });
    EXPECT_TRUE(ok);
    EXPECT_TRUE(a->HasArrived());
    // The walk above stops within 0.2, so a few more frames bring the agent onto the goal itself
    // before the exact checks.
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_EQ(inside, 0);
    EXPECT_LT(math::Distance(a->transform()->position(), goal), 1e-3f);
    EXPECT_EQ(a->remainingDistance(), 0.0f);
    EXPECT_EQ(a->velocity(), Vec3(0));
    DestroyImmediate(a->gameObject());
  }
}

TEST_F(NavFixture, CylinderIsAvoidedByTheAgentRadius) {
  nav->builder().AddGroundRect(-10, -10, 10, 10);
  nav->builder().AddCylinderObstacle(Vec3(0, 0, 0), 1.5f, 2.0f);
  ASSERT_TRUE(nav->Rebuild());
  NavAgent* a = MakeAgent(Vec3(-5, 0, 0.2f));
  ASSERT_TRUE(a->SetDestination(Vec3(5, 0, -0.2f)));
  float closest = 100;
  EXPECT_TRUE(WalkUntilArrived(a, 10.0f, [&](const Vec3& p) {
    closest = std::min(closest, std::hypot(p.x, p.z));
  }));
  // Radius 1.5 plus most of the agent radius 0.3 (voxels cost up to a cell).
  EXPECT_GT(closest, 1.5f + 0.3f - 0.12f);
}

TEST_F(NavFixture, OnlySolidsWithinAgentHeightBlock) {
  nav->builder().AddGroundRect(-10, -5, 10, 5);
  // Boxes are given by centre and half size: the sign spans heights 2.5 to 3.5 and the crate 0 to
  // 2, so only the crate reaches down to a walking agent.
  nav->builder().AddBoxObstacle(Vec3(0, 3.0f, 0), Vec3(1, 0.5f, 4));   // a sign over the path
  nav->builder().AddBoxObstacle(Vec3(4, 1.0f, 0), Vec3(0.5f, 1, 1));  // a crate on it
  ASSERT_TRUE(nav->Rebuild());
  std::vector<Vec3> corners;
  EXPECT_EQ(nav->mesh()->FindPath(Vec3(-6, 0, 0), Vec3(2, 0, 0), corners), NavPathStatus::Complete);
  EXPECT_EQ(corners.size(), 2u);  // straight under the sign
  EXPECT_EQ(nav->mesh()->FindPath(Vec3(-6, 0, 0), Vec3(8, 0, 0), corners), NavPathStatus::Complete);
  EXPECT_GT(corners.size(), 2u);  // around the crate
}

TEST_F(NavFixture, AgentTurnsToFaceWhereItWalks) {
  nav->builder().AddGroundRect(-10, -10, 10, 10);
  ASSERT_TRUE(nav->Rebuild());
  NavAgent* a = MakeAgent(Vec3(0, 0, 0));
  a->angularSpeed = 90;  // degrees per second
  ASSERT_TRUE(a->SetDestination(Vec3(8, 0, 0)));  // +x is a yaw of 90
  // 30 frames are half a second, which at 90 degrees per second turns the agent from 0 to 45. The
  // 60 after that would allow 90 more, so the second check also shows that the turn ends at 90
  // without running past.
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(math::Yaw(a->transform()->rotation()), 45.0f, 1.0f);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(math::Yaw(a->transform()->rotation()), 90.0f, 0.5f);
}

TEST_F(NavFixture, SwitchedOffAgentNeverMovesItsObject) {
  nav->builder().AddGroundRect(-10, -10, 10, 10);
  ASSERT_TRUE(nav->Rebuild());
  NavAgent* a = MakeAgent(Vec3(-5, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 0)));
  for (int i = 0; i < 10; ++i) Frame();
  a->set_enabled(false);
  EXPECT_FALSE(a->hasPath());
  // A scripted move while off sticks, even one off the mesh.
  const Vec3 scripted(-3, 0.7f, 12.0f);
  a->transform()->setPosition(scripted);
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_EQ(a->transform()->position(), scripted);
  EXPECT_FALSE(a->SetDestination(Vec3(5, 0, 0)));  // refused, harmless
  EXPECT_EQ(a->transform()->position(), scripted);
  // Infinite and not 0, so code that compares the distance with a threshold does not take a
  // missing path for an arrival.
  EXPECT_TRUE(std::isinf(a->remainingDistance()));
}

TEST_F(NavFixture, ReenablingSnapsToTheNearestMeshPointAndWalksOn) {
  nav->builder().AddGroundRect(-10, -10, 10, 10);
  nav->builder().AddBoxObstacle(Vec3(0, 0.5f, 0), Vec3(2, 0.5f, 2));
  ASSERT_TRUE(nav->Rebuild());
  NavAgent* a = MakeAgent(Vec3(-6, 0, 0));
  a->set_enabled(false);
  // Scripted walk ends inside the box's footprint, 0.5 from its -x face.
  a->transform()->setPosition(Vec3(-1.5f, 0, 0.0f));
  a->set_enabled(true);
  // Read with no Frame in between: the snap happens inside set_enabled.
  const Vec3 p = a->transform()->position();
  EXPECT_FALSE(InsideBox(p, Vec3(0), Vec3(2, 0.5f, 2), 0));
  EXPECT_LT(p.x, -2.0f - 0.15f);  // pushed out past the agent radius
  EXPECT_NEAR(p.z, 0.0f, 0.15f);
  EXPECT_NEAR(p.y, 0.0f, 1e-5f);
  EXPECT_TRUE(a->isOnNavMesh());
  ASSERT_TRUE(a->SetDestination(Vec3(6, 0, 0)));
  EXPECT_TRUE(WalkUntilArrived(a, 10.0f, [](const Vec3&) {}));
}

TEST_F(NavFixture, CutOffGoalGivesPartialPathToTheClosestReachablePoint) {
  // Two islands with a gap the agent cannot cross.
  nav->builder().AddGroundRect(-10, -3, -1, 3);
  nav->builder().AddGroundRect(1, -3, 10, 3);
  ASSERT_TRUE(nav->Rebuild());
  NavAgent* a = MakeAgent(Vec3(-8, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 0)));
  EXPECT_EQ(a->pathStatus(), NavPathStatus::Partial);
  float maxX = -100;
  // Arrival is measured against the end of the partial path: the agent stops left of x = -1, at
  // least 6 short of the goal, yet its remaining distance drops below 0.2.
  EXPECT_TRUE(WalkUntilArrived(a, 10.0f, [&](const Vec3& p) { maxX = std::max(maxX, p.x); }));
  EXPECT_LT(maxX, -1.0f);
  // Stops at the island's rim: the agent radius plus the ledge cell and grid slack.
  EXPECT_GT(maxX, -1.0f - 0.3f - 0.4f);
}

TEST_F(NavFixture, RebuiltMeshMakesWalkingAgentsReplan) {
  nav->builder().AddGroundRect(-10, -8, 10, 8);
  ASSERT_TRUE(nav->Rebuild());
  NavAgent* a = MakeAgent(Vec3(-8, 0, 0));
  ASSERT_TRUE(a->SetDestination(Vec3(8, 0, 0)));
  EXPECT_EQ(a->corners().size(), 2u);
  Frame();
  // A fence goes up across the way.
  const Vec3 c(0, 0.5f, 0), half(0.5f, 0.5f, 4.0f);
  nav->builder().AddBoxObstacle(c, half);
  // SetDestination is not called again; the agent has to pick up the new mesh during its frames.
  // The fence spans z from -4 to 4 on ground that reaches from -8 to 8, so there is room at both
  // ends.
  ASSERT_TRUE(nav->Rebuild());
  int inside = 0;
  EXPECT_TRUE(WalkUntilArrived(a, 10.0f, [&](const Vec3& p) { inside += InsideBox(p, c, half, 0); }));
  EXPECT_EQ(inside, 0);
  EXPECT_GE(a->corners().size(), 3u);
}

TEST_F(NavFixture, StoppingDistanceAndStoppedFlag) {
  nav->builder().AddGroundRect(-10, -10, 10, 10);
  ASSERT_TRUE(nav->Rebuild());
  NavAgent* a = MakeAgent(Vec3(-5, 0, 0));
  a->stoppingDistance = 1.0f;
  a->acceleration = 8.0f;
  ASSERT_TRUE(a->SetDestination(Vec3(5, 0, 0)));
  // Stopping holds the agent in place but keeps the path, so clearing the flag is enough to walk
  // on.
  a->isStopped = true;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(a->transform()->position(), Vec3(-5, 0, 0));
  EXPECT_TRUE(a->hasPath());
  a->isStopped = false;
  for (int i = 0; i < 600; ++i) Frame();
  EXPECT_NEAR(a->transform()->position().x, 4.0f, 1e-3f);
  // The distance still counts to the goal, 5 - 4 = 1, so HasArrived has to allow for
  // stoppingDistance instead of waiting for 0.
  EXPECT_NEAR(a->remainingDistance(), 1.0f, 1e-3f);
  EXPECT_TRUE(a->HasArrived());
}

TEST_F(NavFixture, WarpAndQueries) {
  nav->builder().AddGroundRect(-5, -5, 5, 5, 2.5f);
  ASSERT_TRUE(nav->Rebuild());
  const NavMesh* m = nav->mesh();
  ASSERT_NE(m, nullptr);
  Vec3 p;
  // The query starts 1 beyond the edge and 0.5 above the ground. The answer is about 4.7, not 5,
  // because the mesh is pulled in by the agent radius of 0.3.
  ASSERT_TRUE(m->FindNearestPoint(Vec3(6.0f, 3.0f, 0.0f), p));
  EXPECT_NEAR(p.x, 5.0f - 0.3f, 0.15f);
  EXPECT_FLOAT_EQ(p.y, 2.5f);  // the real ground height, not Detour's voxel top
  EXPECT_TRUE(m->IsOnMesh(Vec3(0, 2.5f, 0)));
  EXPECT_FALSE(m->IsOnMesh(Vec3(0, 6.0f, 0)));
  EXPECT_FALSE(m->IsOnMesh(Vec3(4.95f, 2.5f, 0)));  // inside the agent-radius margin
  EXPECT_FALSE(m->FindNearestPoint(Vec3(40, 2.5f, 0), p));

  NavAgent* a = MakeAgent(Vec3(0, 2.5f, 0));
  EXPECT_TRUE(a->Warp(Vec3(3, 2.5f, 3)));
  EXPECT_EQ(a->transform()->position(), Vec3(3, 2.5f, 3));
  EXPECT_FALSE(a->Warp(Vec3(40, 2.5f, 0)));
  EXPECT_EQ(a->transform()->position(), Vec3(3, 2.5f, 3));
  EXPECT_FALSE(a->SetDestination(Vec3(40, 2.5f, 0)));  // nothing near the goal
  EXPECT_FALSE(a->hasPath());
  EXPECT_FALSE(a->HasArrived());
}

TEST_F(NavFixture, WithoutAMeshAgentsWalkStraight) {
  NavAgent* a = MakeAgent(Vec3(0, 0, 0), 2.0f);
  ASSERT_TRUE(a->SetDestination(Vec3(0, 0, 3)));
  // 60 frames at speed 2 cover 2 of the 3 units.
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_NEAR(a->transform()->position().z, 2.0f, 1e-3f);
  EXPECT_NEAR(a->remainingDistance(), 1.0f, 1e-3f);
}

TEST_F(NavFixture, FailedRebuildKeepsTheOldMesh) {
  std::string err;
  EXPECT_FALSE(nav->Rebuild(&err));
  EXPECT_NE(err.find("no walkable ground"), std::string::npos);
  nav->builder().AddGroundRect(-5, -5, 5, 5);
  ASSERT_TRUE(nav->Rebuild());
  const NavMesh* before = nav->mesh();
  // An obstacle covering all the ground leaves nothing to walk on.
  nav->builder().AddBoxObstacle(Vec3(0), Vec3(6, 1, 6));
  EXPECT_FALSE(nav->Rebuild(&err));
  EXPECT_FALSE(err.empty());
  // Compares pointers: the old mesh object itself survives, so a pointer held across a failed
  // Rebuild stays good.
  EXPECT_EQ(nav->mesh(), before);
  NavBuildSettings bad;
  bad.cellSize = 0;
  EXPECT_EQ(nav->builder().Build(bad, &err), nullptr);
}

}  // namespace
