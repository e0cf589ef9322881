#pragma once
// Stand-in for an ad-mediation SDK serving rewarded videos, shaped like the
// real ones (initialise with a completion event, load per ad unit, is-ready,
// show, an event feed per ad unit with the serving network's name, a revenue
// feed) so a real SDK can take its place behind the same calls.
//
// Nothing happens by itself: the game calls Tick(dt) once per frame, and every
// event and callback runs inside Tick, on the main thread, between frames.
// An event caused by a call (Show, Close) arrives in the next Tick, never
// inside the call. Fill rate, load time, display failures and the video's
// length come from the settings; draws come from its own seeded generator, so
// a run is the same every time and the game's random stream is not touched.
//
// While a video shows, presentation() tells the UI what to draw: a full-screen
// "rewarded video" with a countdown and, once closable, a close button that
// calls Close(). The reward is earned when the countdown ends. With autoClose
// (headless runs) the video closes by itself at that moment.
#include <cstdint>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "platform/config/settings.h"

namespace eng {

struct AdInfo {
  std::string adUnitId;
  std::string networkName;
  std::string placement;
  double revenue = 0;  // this impression's revenue, in US dollars
};

struct AdError {
  int code = 0;
  std::string message;
};

struct AdReward {
  std::string label = "reward";
  int amount = 1;
};

enum class AdConsentStatus { NotDetermined, Restricted, Denied, Authorized };

struct AdSdkConfiguration {
  bool isSuccessfullyInitialized = false;
  std::string countryCode = "US";
  AdConsentStatus appTrackingStatus = AdConsentStatus::NotDetermined;
};

class AdMediation {
 public:
  // Error codes, as mediation SDKs number them.
  static constexpr int kErrorNoFill = 204;
  static constexpr int kErrorNotInitialized = -5;
  static constexpr int kErrorNotReady = -24;
  static constexpr int kErrorDisplayFailed = -4205;

  using InitCallback = std::function<void(const AdSdkConfiguration&)>;
  using ConsentCallback = std::function<void(AdConsentStatus)>;
  using UnitInfoFn = std::function<void(const std::string& adUnitId, const AdInfo&)>;

  explicit AdMediation(const AdStandInSettings& settings = {});
  void Configure(const AdStandInSettings& settings);  // reseeds the generator
  const AdStandInSettings& settings() const { return settings_; }

  // ---- initialisation ----
  void SetSdkKey(const SecretKey& key) { sdkKey_ = key; }
  // Completes in the next Tick: `onComplete` gets the configuration (not
  // initialised when no SDK key was set), `onConsent` the tracking answer.
  void Initialize(InitCallback onComplete, ConsentCallback onConsent = {});
  bool IsInitialized() const { return initialized_; }

  // ---- rewarded ads ----
  // Starts loading an ad for the unit unless one is loading or ready. The
  // outcome is the loaded or load-failed event after the load time.
  void LoadRewardedAd(const std::string& adUnitId);
  bool IsRewardedAdReady(const std::string& adUnitId) const;

  struct ShowCallbacks {
    std::function<void(const AdReward&)> onReward;  // the reward was earned
    std::function<void()> onClosed;                 // the video was closed (hidden)
    std::function<void(const AdError&)> onFailed;   // it could not be shown
  };
  // Shows the unit's loaded ad; without one, the display-failed event follows.
  void ShowRewardedAd(const std::string& adUnitId, ShowCallbacks callbacks = {}, const std::string& placement = {});

  // The SDK's event feed (each with the ad unit and the network's name).
  struct RewardedEvents {
    UnitInfoFn onLoaded;
    std::function<void(const std::string& adUnitId, const AdError&)> onLoadFailed;
    std::function<void(const std::string& adUnitId, const AdError&, const AdInfo&)> onDisplayFailed;
    UnitInfoFn onDisplayed;
    UnitInfoFn onClicked;
    UnitInfoFn onHidden;
    std::function<void(const std::string& adUnitId, const AdReward&, const AdInfo&)> onRewardReceived;
    UnitInfoFn onRevenuePaid;
  };
  RewardedEvents rewarded;

  // Impression-level revenue, for any number of listeners (analytics, attribution).
  int SubscribeRevenue(UnitInfoFn fn);
  void UnsubscribeRevenue(int token);

  void SetMuted(bool muted) { muted_ = muted; }
  bool muted() const { return muted_; }
  // The "test screen" of a real SDK: logs the stand-in's state.
  void ShowMediationDebugger();

  // Advances loads and the showing video by `dt` seconds and delivers events.
  void Tick(float dt);

  // ---- the showing video, for the UI ----
  struct Presentation {
    bool showing = false;
    float secondsLeft = 0;  // of the countdown
    bool closable = false;  // the close button is there
    bool rewardEarned = false;
    std::string adUnitId;
    std::string networkName;
  };
  const Presentation& presentation() const { return shown_; }
  // The player's close button; false (and nothing happens) unless closable.
  bool Close();
  // The player taps the video.
  void Click();

  // Diagnostics.
  int loadsStarted() const { return loadsStarted_; }
  int impressions() const { return impressions_; }

 private:
  struct Unit {
    enum class State { Idle, Loading, Ready } state = State::Idle;
    float loadLeft = 0;
  };

  double Draw();  // uniform in [0, 1)
  AdInfo InfoFor(const std::string& adUnitId) const;
  void Queue(std::function<void()> event) { pending_.push_back(std::move(event)); }
  void FinishShow();

  AdStandInSettings settings_;
  SecretKey sdkKey_;
  std::mt19937_64 rng_;
  bool initialized_ = false;
  bool initRequested_ = false;
  bool muted_ = false;
  InitCallback initDone_;
  ConsentCallback consent_;
  std::map<std::string, Unit, std::less<>> units_;
  std::vector<std::function<void()>> pending_;
  std::vector<std::function<void()>> delivering_;
  std::vector<std::pair<int, UnitInfoFn>> revenueListeners_;
  int nextToken_ = 1;

  Presentation shown_;
  ShowCallbacks showCallbacks_;
  std::string placement_;
  float elapsed_ = 0;
  int loadsStarted_ = 0;
  int impressions_ = 0;
};

}  // namespace eng
