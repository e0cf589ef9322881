#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "services/analytics.h"
#include "services_fixture.h"

using farm::Analytics;
using farm::ProgressionStatus;
using services_test::World;

namespace {

std::vector<eng::AnalyticsEvent> Events(Analytics* a) {
  std::vector<eng::AnalyticsEvent> out;
  std::string err;
  EXPECT_TRUE(eng::AnalyticsSdk::ReadEvents(a->sdk().filePath(), out, &err)) << err;
  return out;
}

TEST(Analytics, EventsBeforeReadyAreDroppedIncludingThoseFromFinish) {
  World w("drop");
  w.Launch();
  Analytics* a = Analytics::instance();
  a->LogDesignEvent("early");
  a->LogProgressionEvent(ProgressionStatus::Start, "1");
  int finishes = 0;
  a->Initialize(true, [&] {
    ++finishes;
    a->LogDesignEvent("fromFinish");
  });
  a->LogDesignEvent("late");
  a->InitAnalyticsSdk();  // a repeated initialisation does not run finish again
  EXPECT_EQ(finishes, 1);
  EXPECT_EQ(a->droppedEvents(), 3);
  std::vector<std::string> seen;
  for (const auto& e : Events(a)) seen.push_back(e.category + ":" + e.eventId.value_or(""));
  EXPECT_EQ(seen, (std::vector<std::string>{"init:", "design:late"}));
}

TEST(Analytics, EventsReachTheSdkWithTheirNames) {
  World w("names");
  w.Launch();
  Analytics* a = Analytics::instance();
  a->Initialize(true, nullptr);
  a->SetCustomDimension("ABType_B");
  a->LogProgressionEvent(ProgressionStatus::Fail, "12");
  a->LogProgressionEvent(ProgressionStatus::Complete, "a", "b", "c");
  a->LogDesignEvent("UpgradePlayerCap:3:B", 95.0f);
  a->LogErrorEvent("boom stack");
  a->LogResouceEvent(farm::ResourceFlowType::Sink, "Gold", 50, "Upgrade", "PlayerCap");
  a->LogAdEvent(farm::AdAction::FailedShow, farm::AdType::RewardedVideo, "no_network", "0123456789abcdef");
  auto ev = Events(a);
  ASSERT_EQ(ev.size(), 7u);
  EXPECT_EQ(*ev[1].eventId, "Fail:12");
  EXPECT_EQ(*ev[1].customDimension01, "ABType_B");
  EXPECT_EQ(*ev[2].eventId, "Complete:a:b:c");
  EXPECT_EQ(*ev[3].value, 95.0f);
  EXPECT_EQ(*ev[4].severity, "error");
  EXPECT_EQ(*ev[4].message, "boom stack");
  EXPECT_EQ(*ev[5].flow, "Sink");
  EXPECT_EQ(*ev[6].adAction, "FailedShow");
  EXPECT_EQ(*ev[6].adType, "RewardedVideo");
  EXPECT_EQ(*ev[6].adNetwork, "no_network");
  EXPECT_EQ(*ev[6].adPlacement, "0123456789abcdef");
}

TEST(Analytics, AttributionStartsWithTheTokenInProductionAndBackgroundSending) {
  World w("attr");
  farm::GameSettings::Main().attributionAppToken = "tok123";
  w.Launch();
  Analytics* a = Analytics::instance();
  a->Initialize(true, [a] { a->InitAttribution(); });
  ASSERT_TRUE(a->attribution().started());
  const eng::AttributionConfig& c = a->attribution().config();
  EXPECT_EQ(c.appToken, "tok123");
  EXPECT_EQ(c.environment, eng::AttributionEnvironment::Production);
  EXPECT_EQ(c.logLevel, eng::AttributionLogLevel::Info);
  EXPECT_TRUE(c.sendInBackground);
}

}  // namespace
