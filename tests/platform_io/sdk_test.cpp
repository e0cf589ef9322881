#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/sdk/ad_mediation.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/attribution_sdk.h"
#include "temp_dir.h"

using namespace eng;

namespace {

const std::string kUnit = "0123456789abcdef";

AdStandInSettings AdSettings() {
  AdStandInSettings s;
  s.sdkKey = SecretKey("test-sdk-key");
  s.fillRate = 1;
  s.loadSeconds = 0.5f;
  s.videoSeconds = 3;
  s.closableAfterSeconds = 3;
  s.autoClose = true;
  s.seed = 7;
  return s;
}

// Records the event feed in order.
struct Feed {
  std::vector<std::string> log;
  void Attach(AdMediation& ads) {
    ads.rewarded.onLoaded = [this](const std::string& u, const AdInfo& i) { log.push_back("loaded " + u + " " + i.networkName); };
    ads.rewarded.onLoadFailed = [this](const std::string&, const AdError& e) { log.push_back("loadFailed " + std::to_string(e.code)); };
    ads.rewarded.onDisplayFailed = [this](const std::string&, const AdError& e, const AdInfo&) {
      log.push_back("displayFailed " + std::to_string(e.code));
    };
    ads.rewarded.onDisplayed = [this](const std::string&, const AdInfo&) { log.push_back("displayed"); };
    ads.rewarded.onHidden = [this](const std::string&, const AdInfo&) { log.push_back("hidden"); };
    ads.rewarded.onRewardReceived = [this](const std::string&, const AdReward&, const AdInfo&) { log.push_back("reward"); };
    ads.rewarded.onRevenuePaid = [this](const std::string&, const AdInfo&) { log.push_back("revenue"); };
  }
};

void RunFor(AdMediation& ads, float seconds) {
  for (int i = 0; i < static_cast<int>(seconds * 60 + 0.5f); ++i) ads.Tick(1.0f / 60.0f);
}

void InitAndLoad(AdMediation& ads) {
  bool initOk = false;
  ads.Initialize([&](const AdSdkConfiguration& c) { initOk = c.isSuccessfullyInitialized; });
  EXPECT_FALSE(initOk);  // completes between frames, not inside the call
  ads.Tick(1.0f / 60.0f);
  EXPECT_TRUE(initOk);
  ads.LoadRewardedAd(kUnit);
  RunFor(ads, 1);
}

TEST(AdMediationStandIn, FillRateZeroFailsEveryLoad) {
  AdStandInSettings s = AdSettings();
  s.fillRate = 0;
  AdMediation ads(s);
  Feed feed;
  feed.Attach(ads);
  InitAndLoad(ads);
  EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));
  ASSERT_EQ(feed.log, std::vector<std::string>{"loadFailed 204"});

  bool failed = false;
  ads.ShowRewardedAd(kUnit, {nullptr, nullptr, [&](const AdError&) { failed = true; }});
  ads.Tick(0);
  EXPECT_TRUE(failed);
  EXPECT_FALSE(ads.presentation().showing);
}

TEST(AdMediationStandIn, AShownAdCountsDownAndGrantsOnce) {
  AdMediation ads(AdSettings());
  Feed feed;
  feed.Attach(ads);
  InitAndLoad(ads);
  ASSERT_TRUE(ads.IsRewardedAdReady(kUnit));
  int rewards = 0, closed = 0;
  ads.ShowRewardedAd(kUnit, {[&](const AdReward&) { ++rewards; }, [&] { ++closed; }, nullptr});
  EXPECT_TRUE(ads.presentation().showing);
  EXPECT_FALSE(ads.IsRewardedAdReady(kUnit));  // used up
  RunFor(ads, 1);
  EXPECT_NEAR(ads.presentation().secondsLeft, 2.0f, 0.05f);
  EXPECT_FALSE(ads.presentation().closable);
  EXPECT_FALSE(ads.Close());
  RunFor(ads, 5);
  EXPECT_FALSE(ads.presentation().showing);
  EXPECT_EQ(rewards, 1);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(feed.log, (std::vector<std::string>{"loaded " + kUnit + " StandInNetwork", "displayed", "revenue",
                                                "reward", "hidden"}));
}

TEST(AdMediationStandIn, ClosingEarlyGivesNoRewardAndALateRewardFollowsHidden) {
  AdStandInSettings s = AdSettings();
  s.closableAfterSeconds = 1;
  s.autoClose = false;
  AdMediation ads(s);
  InitAndLoad(ads);
  int rewards = 0, closed = 0;
  ads.ShowRewardedAd(kUnit, {[&](const AdReward&) { ++rewards; }, [&] { ++closed; }, nullptr});
  RunFor(ads, 1.5f);
  ASSERT_TRUE(ads.presentation().closable);
  EXPECT_TRUE(ads.Close());
  ads.Tick(0);
  EXPECT_EQ(closed, 1);
  EXPECT_EQ(rewards, 0);

  // A network that reports the reward after the video is hidden.
  s.rewardAfterHidden = true;
  AdMediation late(s);
  Feed feed;
  feed.Attach(late);
  InitAndLoad(late);
  late.ShowRewardedAd(kUnit);
  RunFor(late, 3.5f);
  EXPECT_TRUE(late.presentation().rewardEarned);
  EXPECT_TRUE(late.Close());
  late.Tick(0);
  ASSERT_GE(feed.log.size(), 2u);
  EXPECT_EQ(feed.log[feed.log.size() - 2], "hidden");
  EXPECT_EQ(feed.log.back(), "reward");
}

TEST(AdMediationStandIn, SameSeedSameOutcomesAndNoKeyMeansNotInitialised) {
  AdStandInSettings s = AdSettings();
  s.fillRate = 0.5f;
  auto outcomes = [&] {
    AdMediation ads(s);
    std::string seq;
    ads.rewarded.onLoaded = [&](const std::string&, const AdInfo&) { seq += 'L'; };
    ads.rewarded.onLoadFailed = [&](const std::string&, const AdError&) { seq += 'F'; };
    ads.Initialize(nullptr);
    for (int i = 0; i < 24; ++i) {
      ads.LoadRewardedAd(kUnit);
      RunFor(ads, 1);
      if (ads.IsRewardedAdReady(kUnit)) {
        ads.ShowRewardedAd(kUnit);
        RunFor(ads, 4);
      }
    }
    return seq;
  };
  std::string a = outcomes();
  EXPECT_EQ(a.size(), 24u);
  EXPECT_EQ(a, outcomes());
  EXPECT_NE(a.find('L'), std::string::npos);
  EXPECT_NE(a.find('F'), std::string::npos);

  s.sdkKey = SecretKey();
  AdMediation ads(s);
  Feed feed;
  feed.Attach(ads);
  bool initOk = true;
  ads.Initialize([&](const AdSdkConfiguration& c) { initOk = c.isSuccessfullyInitialized; });
  ads.Tick(0);
  EXPECT_FALSE(initOk);
  ads.LoadRewardedAd(kUnit);
  RunFor(ads, 1);
  EXPECT_EQ(feed.log, std::vector<std::string>{"loadFailed " + std::to_string(AdMediation::kErrorNotInitialized)});
}

TEST(AnalyticsStandIn, EventsAreJsonLinesThatReadBack) {
  platio_test::TempDir dir;
  AnalyticsSdk a;
  ASSERT_TRUE(a.Open(dir.path));
  a.NewDesignEvent("dropped:before:init");
  bool calledBack = false;
  a.Initialize([&] { calledBack = true; });
  EXPECT_TRUE(calledBack);  // synchronous
  EXPECT_EQ(a.droppedCount(), 1);
  a.SetCustomDimension01("ABType_A");
  a.NewDesignEvent("ShowRewardStart:GoldReward:A");
  a.NewDesignEvent("WorkerHire:2:3:A", 3.0f);
  a.NewProgressionEvent(ProgressionStatus::Complete, "12");
  a.NewProgressionEvent(ProgressionStatus::Fail, "a", "b", "c");
  a.NewResourceEvent(ResourceFlow::Sink, "gold", 150, "upgrade", "speed");
  a.NewErrorEvent(ErrorSeverity::Error, "line one\nstack \"trace\"");
  a.NewAdEvent(AdAction::RewardReceived, AdType::RewardedVideo, "StandInNetwork", kUnit);
  AdInfo info;
  info.adUnitId = kUnit;
  info.networkName = "StandInNetwork";
  info.revenue = 0.02;
  a.NewAdRevenueEvent(info);

  std::vector<AnalyticsEvent> ev;
  std::string err;
  ASSERT_TRUE(AnalyticsSdk::ReadEvents(a.filePath(), ev, &err)) << err;
  ASSERT_EQ(ev.size(), 9u);
  EXPECT_EQ(ev[0].category, "init");
  EXPECT_FALSE(ev[0].customDimension01.has_value());
  EXPECT_EQ(ev[1].category, "design");
  EXPECT_EQ(ev[1].eventId, "ShowRewardStart:GoldReward:A");
  EXPECT_FALSE(ev[1].value.has_value());
  EXPECT_EQ(ev[1].customDimension01, "ABType_A");
  EXPECT_EQ(ev[2].value, 3.0f);
  EXPECT_EQ(ev[3].eventId, "Complete:12");
  EXPECT_EQ(ev[4].progression, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ev[5].flow, "Sink");
  EXPECT_EQ(ev[5].amount, 150.0f);
  EXPECT_EQ(ev[6].message, "line one\nstack \"trace\"");
  EXPECT_EQ(ev[6].severity, "error");
  EXPECT_EQ(ev[7].adAction, "RewardReceived");
  EXPECT_EQ(ev[7].adType, "RewardedVideo");
  EXPECT_EQ(ev[8].revenue, 0.02);
  for (size_t i = 0; i < ev.size(); ++i) EXPECT_EQ(ev[i].seq, static_cast<int64_t>(i + 1));
}

TEST(AttributionStandIn, StartAndEventsReadBack) {
  platio_test::TempDir dir;
  AttributionSdk at;
  ASSERT_TRUE(at.Open(dir.path));
  at.TrackEvent("early");
  AttributionConfig c;
  c.appToken = "apptoken123";
  c.logLevel = AttributionLogLevel::Info;
  c.sendInBackground = true;
  at.Start(c);
  at.Start(c);  // ignored
  at.TrackEvent("abc123", 0.99, "USD");
  std::vector<AttributionEvent> ev;
  ASSERT_TRUE(AttributionSdk::ReadEvents(at.filePath(), ev));
  ASSERT_EQ(ev.size(), 2u);
  EXPECT_EQ(at.droppedCount(), 1);
  EXPECT_EQ(ev[0].kind, "start");
  EXPECT_EQ(ev[0].appToken, "apptoken123");
  EXPECT_EQ(ev[0].environment, "production");
  EXPECT_EQ(ev[0].logLevel, "info");
  EXPECT_EQ(ev[0].sendInBackground, true);
  EXPECT_EQ(ev[1].eventToken, "abc123");
  EXPECT_EQ(ev[1].revenue, 0.99);
}

}  // namespace
