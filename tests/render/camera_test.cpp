/*
 * Checks that the camera's conversions between world, screen and viewport agree with each other
 * and with its matrices. The fixture makes a tagged camera in the active scene and a 540 by 960
 * screen. Tests pose that camera, project known points and compare the result with worked-out
 * pixels, with the matrices, or with the point that the inverse call gives back. Others check
 * which camera Camera::main picks as tags and enabled state change.
 */
#include <gtest/gtest.h>

#include <functional>
#include <utility>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"

using namespace eng;

namespace {

struct CameraFixture : ::testing::Test {
  Scene scene;
  Camera* cam = nullptr;
  void SetUp() override {
    Scene::SetActive(&scene);
    // Screen is shared static state, and one test below swaps and resizes it, so the size is set
    // again before each test.
    Screen::width = 540;
    Screen::height = 960;
    GameObject* go = scene.Create("cam");
    go->set_tag("MainCamera");
    cam = go->AddComponent<Camera>();
  }
  // Position comes first because LookAt works out the rotation from where the camera stands.
  void Pose(const Vec3& pos, const Vec3& lookAt) {
    cam->transform()->setPosition(pos);
    cam->transform()->LookAt(lookAt);
  }
};

void ExpectNear(const Vec3& a, const Vec3& b, float eps) {
  EXPECT_NEAR(a.x, b.x, eps);
  EXPECT_NEAR(a.y, b.y, eps);
  EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(CameraFixture, PointAheadProjectsToScreenCentreAndRightIsRight) {
  Pose(Vec3(3, 10, -8), Vec3(3, 0, 2));
  Vec3 ahead = Vec3(3, 0, 2);
  Vec3 c = cam->WorldToScreenPoint(ahead);
  EXPECT_NEAR(c.x, 270.0f, 1e-2f);
  EXPECT_NEAR(c.y, 480.0f, 1e-2f);
  // The point lies on the view axis, so its depth equals its distance: the offset (0, -10, 10) has
  // length about 14.14.
  EXPECT_NEAR(c.z, glm::length(ahead - Vec3(3, 10, -8)), 1e-3f);

  // +X of the world is to the right on screen for a camera looking along +Z,
  // and up in the world is up on screen (smaller y, origin top-left).
  Vec3 right = cam->WorldToScreenPoint(ahead + Vec3(1, 0, 0));
  EXPECT_GT(right.x, c.x + 10);
  EXPECT_NEAR(right.y, c.y, 1.0f);
  // Uses the camera's own up, because the camera is pitched down and world up would also change
  // the depth.
  Vec3 up = cam->WorldToScreenPoint(ahead + cam->transform()->up());
  EXPECT_LT(up.y, c.y - 10);
}

TEST_F(CameraFixture, ProjectionMatrixAgreesWithScreenPoints) {
  // The backend draws with these matrices; picking uses WorldToScreenPoint.
  Pose(Vec3(-4, 7, -6), Vec3(1, 0, 3));
  // Vectors are columns, so the right-hand matrix applies first: world to camera, then camera to
  // clip space.
  Mat4 vp = cam->projectionMatrix() * cam->worldToCameraMatrix();
  for (Vec3 p : {Vec3(1, 0, 3), Vec3(4, 1, 6), Vec3(-2, 0.5f, 1), Vec3(0, 3, 8)}) {
    Vec4 clip = vp * Vec4(p, 1);
    // The division below needs a positive w. A point behind the camera would come out mirrored.
    ASSERT_GT(clip.w, 0);
    Vec3 ndc = Vec3(clip) / clip.w;
    Vec3 s = cam->WorldToScreenPoint(p);
    // Maps -1..1 to pixels, so 0 lands on 270. The y line flips the sign because clip space has y
    // up: 1 becomes row 0 and -1 becomes 960.
    EXPECT_NEAR((ndc.x + 1) * 0.5f * 540.0f, s.x, 0.05f);
    EXPECT_NEAR((1 - ndc.y) * 0.5f * 960.0f, s.y, 0.05f);
    EXPECT_GT(ndc.z, -1.0f);
    EXPECT_LT(ndc.z, 1.0f);
  }
}

TEST_F(CameraFixture, ScreenAndViewportRoundTrips) {
  struct Case {
    Vec3 pos, look;
    float fov;
  };
  const Case cases[] = {
      {Vec3(0, 10, -10), Vec3(0, 0, 0), 60},
      {Vec3(5, 2, 5), Vec3(-3, 1, -2), 35},
      {Vec3(0, 30, 0.01f), Vec3(0, 0, 0), 80},  // nearly straight down
  };
  const Vec3 points[] = {Vec3(0, 0, 0), Vec3(2, 0, 1), Vec3(-3, 1.5f, 4), Vec3(0.5f, 0, -2)};
  for (const Case& c : cases) {
    Pose(c.pos, c.look);
    cam->fieldOfView = c.fov;
    for (const Vec3& p : points) {
      Vec3 s = cam->WorldToScreenPoint(p);
      // The round trips below rely on a usable depth in s.z, so a point nearer than the near plane
      // stops the test.
      ASSERT_GT(s.z, cam->nearClipPlane) << "every point is in front of every pose";
      ExpectNear(cam->ScreenToWorldPoint(s), p, 1e-3f);
      Vec3 v = cam->WorldToViewportPoint(p);
      ExpectNear(cam->ViewportToWorldPoint(v), p, 1e-3f);
      // Viewport coordinates are the screen ones divided by the size, with the same top-left
      // origin: 0.5 across is pixel 270.
      EXPECT_NEAR(v.x * 540.0f, s.x, 1e-2f);
      EXPECT_NEAR(v.y * 960.0f, s.y, 1e-2f);
      // The pick ray through that pixel passes through the point.
      Ray r = cam->ScreenPointToRay(Vec2(s.x, s.y));
      EXPECT_NEAR(glm::length(r.direction), 1.0f, 1e-5f);
      // The dot product is a distance along the ray only because the direction has unit length.
      // The ray is built from the pixel alone, so the depth has to be recovered this way.
      float along = glm::dot(p - r.origin, r.direction);
      ExpectNear(r.GetPoint(along), p, 1e-3f);
    }
  }
}

TEST_F(CameraFixture, BehindTheCameraHasNegativeDepth) {
  Pose(Vec3(0, 0, 0), Vec3(0, 0, 1));
  // The sign of z is what tells a caller that the point is behind the camera.
  EXPECT_LT(cam->WorldToScreenPoint(Vec3(0, 0, -5)).z, 0);
  EXPECT_NEAR(cam->WorldToScreenPoint(Vec3(0, 0, 5)).z, 5.0f, 1e-5f);
}

TEST_F(CameraFixture, MainPrefersTaggedAndForgetsDisabledCameras) {
  GameObject* other = scene.Create("untagged");
  auto* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // With the tagged camera disabled, the untagged one is the only candidate left. Once that is
  // destroyed too, the result is null, though a disabled tagged camera still exists.
  cam->set_enabled(false);
  EXPECT_EQ(Camera::main(), second);
  scene.DestroyImmediate(other);
  EXPECT_EQ(Camera::main(), nullptr);
}

// Projection keeps what it needs while nothing changes: every change it depends
// on must show in the next point, as the matrices the backend draws with say.
TEST_F(CameraFixture, ProjectionFollowsPoseParentFieldOfViewAndScreen) {
  // The rig lets the camera's world pose change through its parent while its own local values stay
  // the same.
  GameObject* rig = scene.Create("rig");
  cam->transform()->SetParent(rig->transform(), false);
  Pose(Vec3(-4, 7, -6), Vec3(1, 0, 3));
  const Vec3 p(2, 1, 4);
  // Works out the answer from the matrices and the current Screen size at each call, so it follows
  // the change just made. For a perspective projection clip.w is the depth along the view axis,
  // which matches the z of a screen point.
  auto expected = [&] {
    Vec4 clip = cam->projectionMatrix() * cam->worldToCameraMatrix() * Vec4(p, 1);
    Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3((ndc.x + 1) * 0.5f * Screen::width, (1 - ndc.y) * 0.5f * Screen::height, clip.w);
  };
  // The changes add up, so their order matters: the swap turns 540 by 960 into 960 by 540, and the
  // last step then makes it 1280 by 540.
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"moved", [&] { cam->transform()->setPosition(Vec3(-3, 8, -7)); }},
      {"turned", [&] { cam->transform()->LookAt(Vec3(3, 0, 5)); }},
      {"rig moved", [&] { rig->transform()->setPosition(Vec3(1, 0, -1)); }},
      {"rig turned", [&] { rig->transform()->setRotation(math::Euler(0, 20, 0)); }},
      {"field of view", [&] { cam->fieldOfView = 40; }},
      {"screen turned", [&] { std::swap(Screen::width, Screen::height); }},
      {"screen resized", [&] { Screen::width = 1280; }},
  };
  for (const auto& [what, change] : changes) {
    cam->WorldToScreenPoint(p);  // taken before the change
    change();
    ExpectNear(cam->WorldToScreenPoint(p), expected(), 0.05f);
    // ExpectNear records a failure without stopping. This names the change that caused it and ends
    // the test before later steps build on it.
    if (HasFailure()) FAIL() << what;
  }
}

TEST_F(CameraFixture, MainFollowsATagChange) {
  GameObject* other = scene.Create("other");
  auto* second = other->AddComponent<Camera>();
  EXPECT_EQ(Camera::main(), cam);
  // Both cameras stay enabled throughout, so only the tags can decide which one is returned.
  cam->gameObject()->set_tag("Untagged");
  other->set_tag("MainCamera");
  EXPECT_EQ(Camera::main(), second);
  other->set_tag("MainCameraX");  // a longer tag is not the main one
  EXPECT_EQ(Camera::main(), cam);  // none tagged: the first
}

}  // namespace
