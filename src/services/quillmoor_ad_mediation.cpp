#include "services/quillmoor_ad_mediation.h"

#include <memory>

#include "core/game_manager.h"
#include "core/game_settings.h"
#include "core/ports.h"
#include "platform/device/app_info.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "services/ads_config.h"
#include "services/analytics.h"
#include "services/quillmoor_event.h"

namespace farm {

namespace {

void AdEvent(AdAction action, const std::string& network, const std::string& unit) {
  if (Analytics* a = Analytics::instance()) a->LogAdEvent(action, AdType::RewardedVideo, network, unit);
}

std::string ABString() { return GameManager::instance()->GetABTypeString(); }

}  // namespace

void QuillmoorAdMediation::Awake() {
  SceneSingleton<QuillmoorAdMediation>::Awake();
  if (m_Instance != this) return;
  Configure(GameSettings::Main().ads);
  // Handlers from the start, so a request made before the SDK is up still
  // ends (through the load-failure path) instead of waiting forever.
  RegisterHandlers();
}

void QuillmoorAdMediation::Configure(const eng::AdStandInSettings& settings) {
  sdk_.Configure(settings);
  sdkKey = settings.sdkKey;
  rewardedAdUnitId = settings.rewardedAdUnitId;
}

void QuillmoorAdMediation::Update() {
  sdk_.Tick(eng::Time::unscaledDeltaTime);
  if (coverShown_ && eng::Time::realtimeSinceStartup - coverSince_ >= kCoverTimeout) coverShown_ = false;
}

void QuillmoorAdMediation::Initialize(std::function<void(bool)> finish, std::function<void(bool)> /*waitGDPR*/) {
  // The consent step is never asked for (tracking is taken as allowed).
  sdk_.SetSdkKey(sdkKey);
  sdk_.Initialize([this, finish = std::move(finish)](const eng::AdSdkConfiguration& config) {
    initDone_ = true;
    if (!config.isSuccessfullyInitialized) eng::Log::Warning("QuillmoorAdMediation: ad SDK initialisation failed");
    if (finish) finish(true);
    LoadAds();
  });
}

void QuillmoorAdMediation::LoadAds() { RequestAd(); }

void QuillmoorAdMediation::RequestAd() { sdk_.LoadRewardedAd(rewardedAdUnitId); }

void QuillmoorAdMediation::GiveUp() {
  callbackLoadAndShow = false;
  auto ready = std::move(callbackRewardVideoReady);
  callbackRewardVideoReady = nullptr;
  if (ready) ready(0);
}

void QuillmoorAdMediation::RegisterHandlers() {
  eng::AdMediation::RewardedEvents& ev = sdk_.rewarded;
  ev.onLoaded = [this](const std::string& unit, const eng::AdInfo&) {
    if (unit != rewardedAdUnitId || !callbackLoadAndShow) return;  // stays loaded for the next request
    callbackLoadAndShow = false;
    auto ready = std::move(callbackRewardVideoReady);
    callbackRewardVideoReady = nullptr;
    if (ready) ready(1);
    sdk_.ShowRewardedAd(rewardedAdUnitId);
  };
  ev.onLoadFailed = [this](const std::string& unit, const eng::AdError&) {
    if (unit != rewardedAdUnitId) return;
    if (retryCount > kLoadRetries - 1) {
      GiveUp();
    } else {
      ++retryCount;
      ShowWait(static_cast<float>(kLoadRetryDelay), [this] { RequestAd(); });
    }
    AdEvent(AdAction::FailedShow, "no_network", unit);
  };
  ev.onDisplayFailed = [this](const std::string& unit, const eng::AdError&, const eng::AdInfo& info) {
    if (unit != rewardedAdUnitId) return;
    if (retryCount > kDisplayRetries - 1) {
      GiveUp();
    } else {
      ++retryCount;
      RequestAd();
    }
    AdEvent(AdAction::FailedShow, info.networkName, unit);
  };
  ev.onDisplayed = [](const std::string& unit, const eng::AdInfo& info) {
    AdEvent(AdAction::Show, info.networkName, unit);
  };
  ev.onClicked = [](const std::string& unit, const eng::AdInfo& info) {
    AdEvent(AdAction::Clicked, info.networkName, unit);
  };
  ev.onRewardReceived = [this](const std::string& unit, const eng::AdReward&, const eng::AdInfo& info) {
    if (unit != rewardedAdUnitId) return;
    rewardResult = 1;
    AdEvent(AdAction::RewardReceived, info.networkName, unit);
  };
  ev.onHidden = [this](const std::string& unit, const eng::AdInfo&) {
    if (unit != rewardedAdUnitId) return;
    callbackLoadAndShow = false;
    retryCount = 0;
    RequestAd();
    ShowWait(static_cast<float>(kResultDelay), [this] {
      auto cb = std::move(callbackRewardVideo);
      callbackRewardVideo = nullptr;
      if (cb) cb(rewardResult);
    });
  };
}

void QuillmoorAdMediation::ShowRewardVideo(std::function<void(int)> callback, std::function<void(int)> ready) {
  AdsConfig* config = AdsConfig::instance();
  if (config && !config->interstitialOn) {
    if (ready) ready(1);
    if (callback) callback(1);
    return;
  }
  callbackRewardVideo = std::move(callback);
  callbackRewardVideoReady = std::move(ready);
  rewardResult = 0;
  retryCount = 0;
  callbackLoadAndShow = false;
  if (sdk_.IsRewardedAdReady(rewardedAdUnitId)) {
    auto r = std::move(callbackRewardVideoReady);
    callbackRewardVideoReady = nullptr;
    if (r) r(1);
    sdk_.ShowRewardedAd(rewardedAdUnitId);
  } else {
    callbackLoadAndShow = true;
    RequestAd();
  }
}

void QuillmoorAdMediation::ShowWait(float time, Action callback) { StartRoutine(WaitRoutine(time, std::move(callback))); }

eng::Routine QuillmoorAdMediation::WaitRoutine(double seconds, Action callback) {
  co_await eng::WaitRealtime{seconds};
  if (callback) callback();
}

void QuillmoorAdMediation::SetCover(bool show) {
  if (Ports::hud().ShowLoadingAdsReward(show)) return;
  coverShown_ = show;
  coverSince_ = eng::Time::realtimeSinceStartup;
}

bool QuillmoorAdMediation::RequestRewardedAd(const std::string& kind, Action grant, Action ended) {
  if (!eng::AppInfo::InternetReachable()) {
    if (!Ports::hud().ShowInternetFail()) eng::Log::Info("Rewarded ad not requested: no internet");
    return false;
  }
  const std::string ab = ABString();
  if (Analytics* a = Analytics::instance()) a->LogDesignEvent("ShowRewardStart:" + kind + ":" + ab);
  if (QuillmoorEvent* q = QuillmoorEvent::instance()) q->SendEvent("ShowRewardStart", kind);
  SetCover(true);
  eng::Ref<QuillmoorAdMediation> self(this);
  // A failed load never calls the result, so both ends may finish the request.
  auto end = std::make_shared<Action>(std::move(ended));
  auto finish = [end] {
    Action a = std::move(*end);
    *end = nullptr;
    if (a) a();
  };
  ShowRewardVideo(
      [kind, grant = std::move(grant), finish](int result) {
        if (result == 1) {
          if (grant) grant();
          const std::string abNow = ABString();
          if (Analytics* a = Analytics::instance()) a->LogDesignEvent("ShowRewardFinish:" + kind + ":" + abNow);
          if (QuillmoorEvent* q = QuillmoorEvent::instance()) q->SendEvent("ShowRewardFinish", kind);
        }
        finish();
      },
      [self, finish](int ready) {
        if (QuillmoorAdMediation* m = self.get()) m->SetCover(false);
        if (ready == 0) finish();
      });
  return true;
}

bool RequestRewardedAd(const std::string& kind, Action grant, Action ended) {
  QuillmoorAdMediation* m = QuillmoorAdMediation::instance();
  return m && m->RequestRewardedAd(kind, std::move(grant), std::move(ended));
}

}  // namespace farm
