#include "services/analytics.h"

#include "core/game_settings.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "services/quillmoor_ad_mediation.h"

namespace farm {

namespace {

eng::ProgressionStatus ToSdk(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return eng::ProgressionStatus::Start;
    case ProgressionStatus::Complete: return eng::ProgressionStatus::Complete;
    case ProgressionStatus::Fail: return eng::ProgressionStatus::Fail;
  }
  return eng::ProgressionStatus::Start;
}

}  // namespace

void Analytics::Awake() {
  SceneSingleton<Analytics>::Awake();
  if (m_Instance != this) return;
  attributionAppTokenAndroid = GameSettings::Main().attributionAppToken;
}

void Analytics::OnDestroy() {
  if (QuillmoorAdMediation* ads = revenueToken_ ? QuillmoorAdMediation::Find() : nullptr)
    ads->sdk().UnsubscribeRevenue(revenueToken_);
  revenueToken_ = 0;
  SceneSingleton<Analytics>::OnDestroy();
}

std::string Analytics::OutputDir() const {
  return outputDir_.empty() ? eng::KeyValueStore::Main().dataDir() : outputDir_;
}

void Analytics::Initialize(bool appTracking, Action finish) {
  IsAppTracking = appTracking;
  finish_ = std::move(finish);
  InitAnalyticsSdk();
}

void Analytics::InitAnalyticsSdk() {
  std::string dir = OutputDir();
  if (!sdkOpened_ && !dir.empty()) {
    std::string why;
    sdkOpened_ = sdk_.Open(dir, &why);
    if (!sdkOpened_) eng::Log::Warning("Analytics: " + why);
  }
  sdk_.Initialize();
  if (QuillmoorAdMediation* ads = revenueToken_ ? nullptr : QuillmoorAdMediation::Find()) {
    eng::Ref<Analytics> self(this);
    revenueToken_ = ads->sdk().SubscribeRevenue(
        [self](const std::string&, const eng::AdInfo& info) {
          if (Analytics* a = self.get()) a->sdk_.NewAdRevenueEvent(info);
        });
  }
  eng::Log::Info("Analytics Initialize");
  // A repeated initialisation (a consent answer) must not restart the start-up chain.
  Action finish = std::move(finish_);
  finish_ = nullptr;
  if (finish) finish();
  analyticsReady_ = true;
}

void Analytics::OnTrackingConsent(eng::AdConsentStatus) { InitAnalyticsSdk(); }

void Analytics::InitAttribution() {
  std::string dir = OutputDir();
  if (!attributionOpened_ && !dir.empty()) {
    std::string why;
    attributionOpened_ = attribution_.Open(dir, &why);
    if (!attributionOpened_) eng::Log::Warning("Attribution: " + why);
  }
  eng::AttributionConfig config;
  config.appToken = attributionAppTokenAndroid;
  config.environment = eng::AttributionEnvironment::Production;
  config.logLevel = eng::AttributionLogLevel::Info;
  config.sendInBackground = true;
  attribution_.Start(config);
}

void Analytics::SetCustomDimension(const std::string& dimension) { sdk_.SetCustomDimension01(dimension); }

bool Analytics::Ready() {
  if (analyticsReady_) return true;
  ++dropped_;
  return false;
}

void Analytics::LogDesignEvent(const std::string& eventName) {
  if (Ready()) sdk_.NewDesignEvent(eventName);
}

void Analytics::LogDesignEvent(const std::string& eventName, float eventValue) {
  if (Ready()) sdk_.NewDesignEvent(eventName, eventValue);
}

void Analytics::LogDesignEvent(const std::string& eventName, const std::map<std::string, std::string>& customFields) {
  if (Ready()) sdk_.NewDesignEvent(eventName, customFields);
}

void Analytics::LogProgressionEvent(ProgressionStatus status, const std::string& p1) {
  if (Ready()) sdk_.NewProgressionEvent(ToSdk(status), p1);
}

void Analytics::LogProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2) {
  if (Ready()) sdk_.NewProgressionEvent(ToSdk(status), p1, p2);
}

void Analytics::LogProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2,
                                    const std::string& p3) {
  if (Ready()) sdk_.NewProgressionEvent(ToSdk(status), p1, p2, p3);
}

void Analytics::LogResouceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                                const std::string& itemType, const std::string& itemId) {
  if (!Ready()) return;
  sdk_.NewResourceEvent(flowType == ResourceFlowType::Source ? eng::ResourceFlow::Source : eng::ResourceFlow::Sink,
                        currency, amount, itemType, itemId);
}

void Analytics::LogErrorEvent(const std::string& msg) {
  if (Ready()) sdk_.NewErrorEvent(eng::ErrorSeverity::Error, msg);
}

void Analytics::LogAdEvent(AdAction action, AdType type, const std::string& network, const std::string& adUnitId) {
  if (Ready()) sdk_.NewAdEvent(action, type, network, adUnitId);
}

}  // namespace farm
