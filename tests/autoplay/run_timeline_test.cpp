#include "autoplay/run_timeline.h"

#include <gtest/gtest.h>

#include "data/user_data.h"

namespace farm {
namespace {

ProgressFigures At(int64_t progress, int stage = 1) {
  ProgressFigures f;
  f.progress = progress;
  f.stageNo = stage;
  return f;
}

TEST(RunTimeline, SamplesOncePerMinuteFromTheFirstLook) {
  RunTimeline tl;
  // Looks a second apart from t=0.5 to t=180.5: samples at 0.5, 60.5, 120.5, 180.5.
  for (int i = 0; i <= 180; ++i) tl.Observe(0.5 + i, At(0));
  ASSERT_EQ(tl.samples().size(), 4u);
  EXPECT_DOUBLE_EQ(tl.samples()[1].t, 60.5);
  EXPECT_DOUBLE_EQ(tl.samples()[3].t, 180.5);
  // A long gap between looks gives one sample, not a burst.
  tl.Observe(400, At(0));
  EXPECT_EQ(tl.samples().size(), 5u);
  tl.Observe(420, At(0));
  EXPECT_EQ(tl.samples().size(), 5u);
  tl.Observe(420.5, At(0));
  EXPECT_EQ(tl.samples().size(), 6u);
}

TEST(RunTimeline, LongestStuckIsTheWidestGapBetweenProgress) {
  struct Step {
    double t;
    int64_t progress;
    double stuckFor, longest;
  };
  // Progress at 0 (start), 50, 300; the open stretch after 300 counts too.
  const Step steps[] = {
      {0, 3, 0, 0},     {40, 3, 40, 40},     {50, 4, 0, 50},      {299, 4, 249, 249},
      {300, 5, 0, 250}, {400, 5, 100, 250},  {600, 5, 300, 300},  {590, 5, 300, 300},  // time going back is held
  };
  RunTimeline tl;
  for (const Step& s : steps) {
    tl.Observe(s.t, At(s.progress));
    EXPECT_DOUBLE_EQ(tl.stuckFor(), s.stuckFor) << "t=" << s.t;
    EXPECT_DOUBLE_EQ(tl.longestStuck(), s.longest) << "t=" << s.t;
  }
}

TEST(RunTimeline, StageReachedIsTheFirstSecondEachStageIsCurrent) {
  RunTimeline tl;
  tl.Observe(0, At(0, 1));
  tl.Observe(2410.5, At(1, 2));
  tl.Observe(2500, At(1, 1));  // back on stage 1 for a visit
  tl.Observe(2600, At(1, 2));
  const auto& at = tl.stageReachedAt();
  ASSERT_EQ(at.size(), 2u);
  EXPECT_DOUBLE_EQ(at.at(1), 0);
  EXPECT_DOUBLE_EQ(at.at(2), 2410.5);
  EXPECT_NE(tl.ReportFields().find("\"stageReachedAt\": {\"1\": 0, \"2\": 2410.5}"), std::string::npos);
}

TEST(RunTimeline, ProgressGrowsWithEveryKindOfPurchase) {
  UserData d;
  const int64_t base = ReadProgress(d).progress;
  auto grows = [&](auto change) {
    UserData c = d;
    change(c);
    return ReadProgress(c).progress > base;
  };
  EXPECT_TRUE(grows([](UserData& c) { c.lv = 1; }));
  EXPECT_TRUE(grows([](UserData& c) { c.stageObjectList.push_back({1001, 0, 1}); }));
  EXPECT_TRUE(grows([](UserData& c) { c.animalList.push_back({1, 1, 1, 0}); }));
  EXPECT_TRUE(grows([](UserData& c) { c.workerCenterList.push_back({1, 1, 0, 0}); }));
  EXPECT_TRUE(grows([](UserData& c) { c.speedLv = 1; }));
  EXPECT_TRUE(grows([](UserData& c) { c.barnList.push_back({1, 1, 0}); }));
  // Gold alone is not progress: a farm that only earns is stuck.
  EXPECT_FALSE(grows([](UserData& c) { c.gold = 500; }));
  // A locked object with gold paid in is not an unlock.
  EXPECT_FALSE(grows([](UserData& c) { c.stageObjectList.push_back({1001, 20, 0}); }));
}

}  // namespace
}  // namespace farm
