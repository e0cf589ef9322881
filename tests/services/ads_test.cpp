#include <gtest/gtest.h>

#include "core/ports.h"

#include <string>
#include <vector>

#include "services/ads_config.h"
#include "services/analytics.h"
#include "services/quillmoor_ad_mediation.h"
#include "services/quillmoor_event.h"
#include "services_fixture.h"

using farm::AdsConfig;
using farm::QuillmoorAdMediation;
using services_test::World;

namespace {

eng::AdStandInSettings Ads(float fill, float loadSeconds = 0.5f) {
  eng::AdStandInSettings s;
  s.sdkKey = eng::SecretKey("test-sdk-key");
  s.rewardedAdUnitId = "0123456789abcdef";
  s.fillRate = fill;
  s.loadSeconds = loadSeconds;
  s.videoSeconds = 1.0f;
  s.closableAfterSeconds = 1.0f;
  return s;
}

struct AdsWorld : World {
  QuillmoorAdMediation* ads = nullptr;
  explicit AdsWorld(const std::string& tag, const eng::AdStandInSettings& s) : World(tag) {
    Launch();
    ads = QuillmoorAdMediation::instance();
    ads->Configure(s);
    bool finished = false;
    ads->Initialize([&](bool ok) { finished = ok; }, [](bool) { ADD_FAILURE() << "consent step is never asked"; });
    Frames(2);
    EXPECT_TRUE(finished);
  }
  // Settles the start-up preload (with no fill: its three attempts).
  void SettlePreload() { Seconds(8); }
};

struct Calls {
  std::vector<std::string> log;
  std::function<void(int)> callback() {
    return [this](int r) { log.push_back("callback" + std::to_string(r)); };
  }
  std::function<void(int)> ready() {
    return [this](int r) { log.push_back("ready" + std::to_string(r)); };
  }
};

TEST(Ads, NoFillMakesThreeAttemptsTwoSecondsApartThenReadyZeroAndNoCallback) {
  AdsWorld w("nofill", Ads(0.0f, 0.5f));
  w.SettlePreload();
  int before = w.ads->sdk().loadsStarted();
  Calls calls;
  w.ads->ShowRewardVideo(calls.callback(), calls.ready());
  // The request's first load starts inside the call, before any frame.
  ASSERT_EQ(w.ads->sdk().loadsStarted(), before + 1);
  std::vector<double> starts{w.now};
  int seen = before + 1;
  for (int i = 0; i < 60 * 12; ++i) {
    w.Frames(1);
    if (w.ads->sdk().loadsStarted() != seen) {
      seen = w.ads->sdk().loadsStarted();
      starts.push_back(w.now);
    }
  }
  ASSERT_EQ(seen - before, 3);
  ASSERT_EQ(starts.size(), 3u);
  for (size_t i = 1; i < starts.size(); ++i) EXPECT_NEAR(starts[i] - starts[i - 1], 0.5 + 2.0, 0.05);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"ready0"}));
}

TEST(Ads, InterstitialOffAnswersAtOnceWithoutAnAd) {
  AdsWorld w("off", Ads(1.0f));
  AdsConfig::instance()->interstitialOn = false;
  int loads = w.ads->sdk().loadsStarted();
  Calls calls;
  w.ads->ShowRewardVideo(calls.callback(), calls.ready());
  EXPECT_EQ(calls.log, (std::vector<std::string>{"ready1", "callback1"}));
  w.Seconds(3);
  EXPECT_EQ(w.ads->sdk().impressions(), 0);
  EXPECT_EQ(w.ads->sdk().loadsStarted(), loads);
}

TEST(Ads, ClosingEarlyGivesZero) {
  eng::AdStandInSettings s = Ads(1.0f);
  s.videoSeconds = 5;
  s.closableAfterSeconds = 1;
  s.autoClose = false;
  AdsWorld w("early", s);
  w.Seconds(1);  // preloaded
  Calls calls;
  w.ads->ShowRewardVideo(calls.callback(), calls.ready());
  EXPECT_EQ(calls.log, (std::vector<std::string>{"ready1"}));
  w.Seconds(1.5);
  ASSERT_TRUE(w.ads->sdk().Close());
  w.Seconds(0.5);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"ready1", "callback0"}));
}

TEST(Ads, RewardShortlyAfterHiddenStillCountsButNotLater) {
  struct Case {
    int framesAfterHidden;
    const char* want;
  } cases[] = {{0, "callback1"}, {2, "callback1"}, {6, "callback0"}};
  for (const Case& c : cases) {
    eng::AdStandInSettings s = Ads(1.0f);
    s.videoSeconds = 60;  // the stand-in's own reward stays far away
    AdsWorld w("late", s);
    w.Seconds(1);
    Calls calls;
    w.ads->ShowRewardVideo(calls.callback(), calls.ready());
    w.Frames(1);
    const std::string unit = w.ads->rewardedAdUnitId;
    eng::AdInfo info;
    info.adUnitId = unit;
    w.ads->sdk().rewarded.onHidden(unit, info);
    w.Frames(c.framesAfterHidden);
    w.ads->sdk().rewarded.onRewardReceived(unit, eng::AdReward{}, info);
    w.Seconds(0.5);
    EXPECT_EQ(calls.log, (std::vector<std::string>{"ready1", c.want})) << c.framesAfterHidden;
  }
}

TEST(Ads, NetworkRewardDeliveredJustAfterHiddenCounts) {
  eng::AdStandInSettings s = Ads(1.0f);
  s.rewardAfterHidden = true;
  AdsWorld w("afterhidden", s);
  w.Seconds(1);
  Calls calls;
  w.ads->ShowRewardVideo(calls.callback(), calls.ready());
  w.Seconds(2);
  EXPECT_EQ(calls.log, (std::vector<std::string>{"ready1", "callback1"}));
}

TEST(Ads, RequestGrantsOnceWithCoverAndEvents) {
  for (bool preloaded : {true, false}) {
    AdsWorld w(preloaded ? "grant-ready" : "grant-load", Ads(1.0f));
    farm::Analytics* analytics = farm::Analytics::instance();
    analytics->SetOutputDir(w.dir);
    analytics->Initialize(true, nullptr);
    if (preloaded) w.Seconds(1);
    struct CoverLog : farm::HudPort {
      std::vector<bool> shown;
      bool ShowLoadingAdsReward(bool on) override {
        shown.push_back(on);
        return true;
      }
    } screen;
    farm::PortSet ports;
    ports.hud = &screen;
    farm::Ports::Install(ports);
    const std::vector<bool>& cover = screen.shown;
    int grants = 0;
    EXPECT_TRUE(w.ads->RequestRewardedAd("GoldReward", [&] { ++grants; }));
    w.Seconds(3);
    EXPECT_EQ(grants, 1) << preloaded;
    EXPECT_EQ(cover, (std::vector<bool>{true, false}));
    std::vector<std::string> keys;
    for (const auto& e : farm::QuillmoorEvent::instance()->GetEventList().list)
      keys.push_back(e.key + ":" + e.param01.value_or(""));
    EXPECT_EQ(keys, (std::vector<std::string>{"ShowRewardStart:GoldReward", "ShowRewardFinish:GoldReward"}));
    std::vector<eng::AnalyticsEvent> events;
    ASSERT_TRUE(eng::AnalyticsSdk::ReadEvents(analytics->sdk().filePath(), events));
    std::vector<std::string> design;
    for (const auto& e : events)
      if (e.category == "design") design.push_back(*e.eventId);
    // No experiment group is settled in this world: the default group A.
    EXPECT_EQ(design, (std::vector<std::string>{"ShowRewardStart:GoldReward:A", "ShowRewardFinish:GoldReward:A"}));
    farm::Ports::Clear();
  }
}

TEST(Ads, NoInternetShowsTheNoticeAndAsksNothing) {
  AdsWorld w("offline", Ads(1.0f));
  eng::AppInfo::SetInternetReachable(false);
  struct NoticeLog : farm::HudPort {
    int shown = 0;
    bool ShowInternetFail() override {
      ++shown;
      return true;
    }
  } screen;
  farm::PortSet ports;
  ports.hud = &screen;
  farm::Ports::Install(ports);
  const int& notices = screen.shown;
  bool granted = false;
  EXPECT_FALSE(w.ads->RequestRewardedAd("MissionRefresh", [&] { granted = true; }));
  w.Seconds(3);
  EXPECT_EQ(notices, 1);
  EXPECT_FALSE(granted);
  EXPECT_EQ(w.ads->sdk().impressions(), 0);
  EXPECT_TRUE(farm::QuillmoorEvent::instance()->GetEventList().list.empty());
  eng::AppInfo::SetInternetReachable(true);
  farm::Ports::Clear();
}

TEST(Ads, CoverWithoutUiHidesItselfAfterTenSeconds) {
  AdsWorld w("cover", Ads(1.0f, 60.0f));  // the ad never arrives in time
  EXPECT_TRUE(w.ads->RequestRewardedAd("PlayerCap", [] {}));
  EXPECT_TRUE(w.ads->adsCoverShown());
  w.Seconds(9.9);
  EXPECT_TRUE(w.ads->adsCoverShown());
  w.Seconds(0.2);
  EXPECT_FALSE(w.ads->adsCoverShown());
}

}  // namespace
