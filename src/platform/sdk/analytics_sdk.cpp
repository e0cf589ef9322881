/*
 * Turns each analytics call into one record and appends it as a JSON line to the file in the data
 * directory. The event methods ask Ready() first, fill only the optional fields their category
 * uses, and pass the record to Write(), which numbers, stamps and stores it. Open() belongs before
 * Initialize(), because the init record is written at once and an append without an open file
 * stores nothing. Calls made before Initialize() only raise the dropped count.
 */
#include "platform/sdk/analytics_sdk.h"

#include <filesystem>

#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/sdk/ad_mediation.h"

namespace eng {

namespace {

std::string NowText() { return Device::Format(Device::UtcNow(), true); }

std::string PathIn(const std::string& dir, const char* name) {
  return (std::filesystem::path(dir) / name).string();
}

}  // namespace

const char* ProgressionStatusName(ProgressionStatus s) {
  switch (s) {
    case ProgressionStatus::Start: return "Start";
    case ProgressionStatus::Complete: return "Complete";
    case ProgressionStatus::Fail: return "Fail";
  }
  // Reached only by a value outside the enumerators, such as one cast from an integer.
  return "Undefined";
}

// Anything but Source reads as "Sink", so a third enumerator would need a branch of its own.
const char* ResourceFlowName(ResourceFlow f) { return f == ResourceFlow::Source ? "Source" : "Sink"; }

const char* ErrorSeverityName(ErrorSeverity s) {
  switch (s) {
    case ErrorSeverity::Debug: return "debug";
    case ErrorSeverity::Info: return "info";
    case ErrorSeverity::Warning: return "warning";
    case ErrorSeverity::Error: return "error";
    case ErrorSeverity::Critical: return "critical";
  }
  return "undefined";
}

const char* AdActionName(AdAction a) {
  switch (a) {
    case AdAction::Clicked: return "Clicked";
    case AdAction::Show: return "Show";
    case AdAction::FailedShow: return "FailedShow";
    case AdAction::RewardReceived: return "RewardReceived";
    case AdAction::Request: return "Request";
    case AdAction::Loaded: return "Loaded";
  }
  return "Undefined";
}

const char* AdTypeName(AdType t) {
  switch (t) {
    case AdType::Video: return "Video";
    case AdType::RewardedVideo: return "RewardedVideo";
    case AdType::Playable: return "Playable";
    case AdType::Interstitial: return "Interstitial";
    case AdType::OfferWall: return "OfferWall";
    case AdType::Banner: return "Banner";
  }
  return "Undefined";
}

// ---- analytics ----

bool AnalyticsSdk::Open(const std::string& dataDir, std::string* error) {
  return file_.Open(PathIn(dataDir, kFileName), error);
}

void AnalyticsSdk::Initialize(const std::function<void()>& done) {
  // The flag limits the init record to the first call, while the callback below still runs on
  // every call.
  if (!initialized_) {
    initialized_ = true;
    AnalyticsEvent ev;
    ev.category = "init";
    Write(ev);
  }
  // Calling an empty std::function throws, and the default argument is an empty one.
  if (done) done();
}

void AnalyticsSdk::SetCustomDimension01(const std::string& dimension) { dimension01_ = dimension; }

// Has a side effect: each refusal counts one dropped event, so an event method must call it
// exactly once.
bool AnalyticsSdk::Ready() {
  if (initialized_) return true;
  ++dropped_;
  return false;
}

// The number advances before the append and the append's result is not looked at, so eventCount()
// counts records handed over, whether or not they reached the file. Initialize() calls this
// directly, which makes the init record number 1 on a new object.
void AnalyticsSdk::Write(AnalyticsEvent& ev) {
  ev.seq = ++seq_;
  ev.time = NowText();
  // An empty dimension leaves the field unset, so setting "" stops later events from carrying one.
  if (!dimension01_.empty()) ev.customDimension01 = dimension01_;
  file_.Append(ToJson(ev));
}

void AnalyticsSdk::NewDesignEvent(const std::string& eventId) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "design";
  ev.eventId = eventId;
  Write(ev);
}

void AnalyticsSdk::NewDesignEvent(const std::string& eventId, float value) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "design";
  ev.eventId = eventId;
  ev.value = value;
  Write(ev);
}

void AnalyticsSdk::NewDesignEvent(const std::string& eventId, const std::map<std::string, std::string>& fields) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "design";
  ev.eventId = eventId;
  ev.fields = fields;
  Write(ev);
}

void AnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2,
                                       const std::string& p3) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "progression";
  ev.status = ProgressionStatusName(status);
  std::vector<std::string> parts{p1};
  // An empty p2 is kept when p3 is given, so that p3 stays in third place: Start with "farm", ""
  // and "boss" gives the parts "farm", "", "boss" and the id "Start:farm::boss". With p2 and p3
  // both empty the id is just "Start:farm".
  if (!p2.empty() || !p3.empty()) parts.push_back(p2);
  if (!p3.empty()) parts.push_back(p3);
  std::string id = *ev.status;
  for (const auto& p : parts) id += ":" + p;
  ev.eventId = id;
  // The move must follow the loop above, which still reads the parts to build the id.
  ev.progression = std::move(parts);
  Write(ev);
}

void AnalyticsSdk::NewResourceEvent(ResourceFlow flow, const std::string& currency, float amount,
                                    const std::string& itemType, const std::string& itemId) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "resource";
  ev.flow = ResourceFlowName(flow);
  ev.currency = currency;
  ev.amount = amount;
  ev.itemType = itemType;
  ev.itemId = itemId;
  Write(ev);
}

void AnalyticsSdk::NewErrorEvent(ErrorSeverity severity, const std::string& message) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "error";
  ev.severity = ErrorSeverityName(severity);
  ev.message = message;
  Write(ev);
}

void AnalyticsSdk::NewAdEvent(AdAction action, AdType type, const std::string& network, const std::string& placement) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "ad";
  ev.adAction = AdActionName(action);
  ev.adType = AdTypeName(type);
  ev.adNetwork = network;
  ev.adPlacement = placement;
  Write(ev);
}

void AnalyticsSdk::NewAdRevenueEvent(const AdInfo& info) {
  if (!Ready()) return;
  AnalyticsEvent ev;
  ev.category = "adRevenue";
  ev.adNetwork = info.networkName;
  // Here the placement field holds the ad unit id, whereas NewAdEvent() stores the placement its
  // caller names.
  ev.adPlacement = info.adUnitId;
  ev.revenue = info.revenue;
  Write(ev);
}

// The output is replaced only once all lines have parsed; on failure it keeps what it held.
bool AnalyticsSdk::ReadEvents(const std::string& path, std::vector<AnalyticsEvent>& out, std::string* error) {
  return JsonLinesFile::ReadRecords(path, out, error);
}

}  // namespace eng
