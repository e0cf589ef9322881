#include <gtest/gtest.h>

#include "stage/game_play_manager.h"
#include "platform/core/game_object.h"

using namespace farm;

namespace {

struct FrameRateFixture : ::testing::Test {
  eng::Scene scene;
  GamePlayManager* gpm = nullptr;
  void SetUp() override {
    eng::Scene::SetActive(&scene);
    ResetAllSingletonsForNewRun();
    gpm = GamePlayManager::Create();
  }
  void TearDown() override {
    scene.Quit();
    eng::Scene::SetActive(nullptr);
    ResetAllSingletonsForNewRun();
  }
  // Feeds `seconds` of frames at a steady rate.
  void Run(float fps, float seconds) {
    for (int i = 0; i < static_cast<int>(fps * seconds); ++i) gpm->CheckFrameRate(1.0f / fps);
  }
};

TEST_F(FrameRateFixture, SteadyRatesAndHitches) {
  struct Case {
    float fps;
    float seconds;
    bool slow;
  };
  // 15 fps: the first window takes 30 samples, later ones one each; the verdict
  // falls after the third average. 25 fps never is slow.
  for (Case c : {Case{25, 120, false}, Case{15, 30, true}}) {
    // A fresh manager per case: the sums are never reset by design.
    eng::DestroyImmediate(gpm->gameObject());
    ResetAllSingletonsForNewRun();
    gpm = GamePlayManager::Create();
    ASSERT_NE(gpm, nullptr);
    Run(c.fps, c.seconds);
    EXPECT_EQ(gpm->lowFPS, c.slow) << c.fps;
  }
}

TEST_F(FrameRateFixture, HitchesAreNotSampledAndAZeroFrameIsHarmless) {
  // The frame that opens the window is sampled in the same frame.
  for (int i = 0; i < 400 && !gpm->checkFPS; ++i) gpm->CheckFrameRate(1.0f / 60);
  ASSERT_TRUE(gpm->checkFPS);
  ASSERT_EQ(gpm->fpsCheckCount, 1);
  const int one = gpm->fpsCheck;  // floor(1 / (float)(1/60)) is 59
  gpm->CheckFrameRate(0.5f);  // 2 fps: skipped
  gpm->CheckFrameRate(0.0f);  // infinite rate: the lowest int, skipped too
  EXPECT_EQ(gpm->fpsCheckCount, 1);
  gpm->CheckFrameRate(1.0f / 60);
  EXPECT_EQ(gpm->fpsCheckCount, 2);
  EXPECT_EQ(gpm->fpsCheck, 2 * one);
}

}  // namespace
