#pragma once
// Rewarded video ads: initialises the ad SDK at start-up, keeps one rewarded
// ad loaded, shows it on request with bounded load retries, and reports back
// through two callbacks. The game never plays an ad the player didn't ask for.
//
// Popups go through RequestRewardedAd(kind, grant), which does the whole
// request: the internet check, the analytics and server events, the loading
// cover and the grant on success.
#include <functional>
#include <string>

#include "core/scene_singleton.h"
#include "platform/config/settings.h"
#include "platform/sdk/ad_mediation.h"

namespace farm {

class QuillmoorAdMediation : public SceneSingleton<QuillmoorAdMediation> {
 public:
  // A request makes at most three load attempts, 2 s apart.
  static constexpr int kLoadRetries = 2;
  static constexpr double kLoadRetryDelay = 2.0;
  // Display failures reload at once, up to three times.
  static constexpr int kDisplayRetries = 3;
  // The result goes out this long after the video is hidden, so a reward
  // event that arrives just after "hidden" still counts.
  static constexpr double kResultDelay = 0.05;
  // The rewarded-ad cover never stays longer than this (real seconds).
  static constexpr double kCoverTimeout = 10.0;

  eng::SecretKey sdkKey;         // the `ads.sdkKey` setting
  std::string rewardedAdUnitId;  // the `ads.rewardedAdUnitId` setting

  std::function<void(int)> callbackRewardVideo;
  std::function<void(int)> callbackRewardVideoReady;
  int rewardResult = 0;
  int retryCount = 0;
  bool callbackLoadAndShow = false;

  // The cover and the "no internet" notice go to the screen (the HUD port);
  // with no screen the cover is kept here (adsCoverShown) with its own 10 s
  // safety timer and the refusal is only logged.

  void Awake() override;
  void Update() override;

  void Initialize(std::function<void(bool)> finish, std::function<void(bool)> waitGDPR);
  void LoadAds();
  // `ready`: 1 when the ad starts (or playback is off), 0 when loading failed
  // for good; at most once. `callback`: after the ad closes, 1 when the reward
  // was earned, else 0; never called when loading failed.
  void ShowRewardVideo(std::function<void(int)> callback, std::function<void(int)> ready);
  // Calls `callback` after `time` real seconds.
  void ShowWait(float time, Action callback);

  // The popups' rewarded-ad request for reward kind `kind` ("GoldReward", ...).
  // The popup checks its own guards first. False when refused at once (no
  // internet); otherwise `grant` runs once if the player earns the reward,
  // and `ended` (when given) once the request is over, whatever its outcome.
  bool RequestRewardedAd(const std::string& kind, Action grant, Action ended = nullptr);

  bool sdkInitialized() const { return initDone_; }
  bool adsCoverShown() const { return coverShown_; }
  // The SDK: its presentation() is what the UI draws while a video shows.
  eng::AdMediation& sdk() { return sdk_; }
  // Reconfigures the SDK stand-in (tests, the developer panel).
  void Configure(const eng::AdStandInSettings& settings);

 private:
  void RegisterHandlers();
  void RequestAd();
  void GiveUp();
  void SetCover(bool show);
  eng::Routine WaitRoutine(double seconds, Action callback);

  eng::AdMediation sdk_;
  bool initDone_ = false;
  bool coverShown_ = false;
  double coverSince_ = 0;
};

// The same request through the registered service.
bool RequestRewardedAd(const std::string& kind, Action grant, Action ended = nullptr);

}  // namespace farm
