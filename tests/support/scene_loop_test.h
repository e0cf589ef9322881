#pragma once
// An empty active scene and its frame loop, stepped by hand, for tests of the
// engine's parts. A fixture with more set-up derives from it and calls
// SceneLoopTest::SetUp() first (and SceneLoopTest::TearDown() last).
#include <gtest/gtest.h>

#include "platform/core/frame_loop.h"
#include "platform/core/scene.h"
#include "platform/time/time.h"

namespace farm::test {

struct SceneLoopTest : ::testing::Test {
  eng::Scene scene;
  eng::FrameLoop loop{scene};
  double now = 0;  // the real clock the frames are fed

  void SetUp() override {
    eng::Time::Reset();
    eng::Scene::SetActive(&scene);
  }
  // The scene goes with the fixture: nothing may find it active afterwards.
  void TearDown() override { eng::Scene::SetActive(nullptr); }
  void Frame(float dt = 1.0f / 60.0f) {
    now += dt;
    loop.Frame(dt, now);
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
};

}  // namespace farm::test
