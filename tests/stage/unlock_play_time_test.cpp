// The unlock's design event carries the whole seconds of play across every
// run, not just this one.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/analytics_sdk.h"
#include "services/analytics.h"
#include "services/quillmoor_timer.h"
#include "stage/facility.h"
#include "support/headless_world.h"

namespace farm {
namespace {

using test::HeadlessWorld;
using test::HeadlessWorldOptions;

std::optional<float> LastHenHouseUnlockValue() {
  std::vector<eng::AnalyticsEvent> events;
  std::string err;
  EXPECT_TRUE(eng::AnalyticsSdk::ReadEvents(Analytics::instance()->sdk().filePath(), events, &err)) << err;
  std::optional<float> value;
  for (const auto& e : events)
    if (e.category == "design" && e.eventId && e.eventId->rfind("FacilityUnlock:1:", 0) == 0) value = e.value;
  return value;
}

TEST(UnlockPlayTime, SecondRunSendsTheTotalPlayTime) {
  std::string dir;
  {
    HeadlessWorld w;
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    w.Run(6);
  }
  HeadlessWorldOptions o;
  o.dataDir = dir;
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  ASSERT_TRUE(Analytics::instance()->analyticsReady());
  w.Run(1.5);
  w.facility(1002)->UnlockCheat();
  const double total = QuillmoorTimer::instance()->GetGameTime();
  ASSERT_GE(total, 7.5) << "the first run's play time was not kept";
  const std::optional<float> sent = LastHenHouseUnlockValue();
  ASSERT_TRUE(sent.has_value()) << "no unlock event";
  EXPECT_EQ(*sent, static_cast<float>(static_cast<long long>(total)));
}

}  // namespace
}  // namespace farm
