#pragma once
// Analytics and attribution front. Every event is dropped until the analytics
// SDK has been initialised (no queueing); the stand-in SDKs write their events
// to analytics.jsonl and attribution.jsonl in the data directory.
#include <cstdint>
#include <map>
#include <string>

#include "core/scene_singleton.h"
#include "platform/sdk/ad_mediation.h"
#include "platform/sdk/analytics_sdk.h"
#include "platform/sdk/attribution_sdk.h"

namespace farm {

enum class ProgressionStatus { Start = 0, Complete = 1, Fail = 2 };
enum class ResourceFlowType { Source = 0, Sink = 1 };
using AdAction = eng::AdAction;
using AdType = eng::AdType;

class Analytics : public SceneSingleton<Analytics> {
 public:
  std::string attributionAppTokenAndroid;  // the `attributionAppToken` setting
  std::string attributionAppTokenIOS;      // not read
  bool IsAppTracking = false;

  void Awake() override;
  void OnDestroy() override;

  // Runs the initialisation; `finish` runs before the service counts as
  // ready, so events sent from inside it are dropped. It runs only once,
  // however often the initialisation is repeated.
  void Initialize(bool appTracking, Action finish);
  void InitAnalyticsSdk();
  // The tracking-consent answer; every answer re-runs the initialisation.
  void OnTrackingConsent(eng::AdConsentStatus status);
  void InitAttribution();

  void SetCustomDimension(const std::string& dimension);

  void LogDesignEvent(const std::string& eventName);
  void LogDesignEvent(const std::string& eventName, float eventValue);
  void LogDesignEvent(const std::string& eventName, const std::map<std::string, std::string>& customFields);
  void LogProgressionEvent(ProgressionStatus status, const std::string& p1);
  void LogProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2);
  void LogProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2,
                           const std::string& p3);
  void LogResouceEvent(ResourceFlowType flowType, const std::string& currency, float amount,
                       const std::string& itemType, const std::string& itemId);
  void LogErrorEvent(const std::string& msg);
  // action, ad type, the serving network, the ad unit.
  void LogAdEvent(AdAction action, AdType type, const std::string& network, const std::string& adUnitId);

  bool analyticsReady() const { return analyticsReady_; }
  int64_t droppedEvents() const { return dropped_; }

  // Where the stand-ins write; default: the store's data directory (nothing is
  // written when the store is in memory only). Set before Initialize.
  void SetOutputDir(const std::string& dir) { outputDir_ = dir; }
  eng::AnalyticsSdk& sdk() { return sdk_; }
  eng::AttributionSdk& attribution() { return attribution_; }

 private:
  bool Ready();
  std::string OutputDir() const;

  Action finish_;
  bool analyticsReady_ = false;
  bool sdkOpened_ = false;
  bool attributionOpened_ = false;
  int revenueToken_ = 0;
  int64_t dropped_ = 0;
  std::string outputDir_;
  eng::AnalyticsSdk sdk_;
  eng::AttributionSdk attribution_;
};

}  // namespace farm
