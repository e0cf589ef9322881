#pragma once
// Stand-in for an analytics SDK, shaped like the real ones. Instead of sending
// anything it appends one JSON object per event to analytics.jsonl in the data
// directory, which tests (and curious developers) read back.
//
// Events made before Initialize() are dropped, as the real SDKs do;
// droppedCount() tells how many.
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/json/json_record.h"
#include "platform/sdk/json_lines_file.h"

namespace eng {

struct AdInfo;

enum class ProgressionStatus { Start, Complete, Fail };
enum class ResourceFlow { Source, Sink };
enum class ErrorSeverity { Debug, Info, Warning, Error, Critical };
enum class AdAction { Clicked, Show, FailedShow, RewardReceived, Request, Loaded };
enum class AdType { Video, RewardedVideo, Playable, Interstitial, OfferWall, Banner };

const char* ProgressionStatusName(ProgressionStatus s);  // "Start", "Complete", "Fail"
const char* ResourceFlowName(ResourceFlow f);            // "Source", "Sink"
const char* ErrorSeverityName(ErrorSeverity s);          // "debug" ... "critical"
const char* AdActionName(AdAction a);                    // "Clicked", "Show", "FailedShow", ...
const char* AdTypeName(AdType t);                        // "Video", "RewardedVideo", ...

// One line of analytics.jsonl. Fields that do not apply to a category are
// left out of the line.
struct AnalyticsEvent {
  int64_t seq = 0;       // 1, 2, ... within one run
  std::string time;      // UTC, "yyyy-MM-dd HH:mm:ss.fff"
  std::string category;  // "init", "design", "progression", "resource", "error", "ad", "adRevenue"
  std::optional<std::string> eventId;  // design: its name; progression: "Start:p1:p2"
  std::optional<float> value;
  std::optional<std::map<std::string, std::string>> fields;
  std::optional<std::string> status;  // progression
  std::optional<std::vector<std::string>> progression;
  std::optional<std::string> flow;  // resource
  std::optional<std::string> currency;
  std::optional<float> amount;
  std::optional<std::string> itemType;
  std::optional<std::string> itemId;
  std::optional<std::string> severity;  // error
  std::optional<std::string> message;
  std::optional<std::string> adAction;  // ad
  std::optional<std::string> adType;
  std::optional<std::string> adNetwork;
  std::optional<std::string> adPlacement;
  std::optional<double> revenue;  // adRevenue
  std::optional<std::string> customDimension01;

  template <class V>
  void Fields(V& v) {
    v("seq", seq);
    v("time", time);
    v("category", category);
    v("eventId", eventId);
    v("value", value);
    v("fields", fields);
    v("status", status);
    v("progression", progression);
    v("flow", flow);
    v("currency", currency);
    v("amount", amount);
    v("itemType", itemType);
    v("itemId", itemId);
    v("severity", severity);
    v("message", message);
    v("adAction", adAction);
    v("adType", adType);
    v("adNetwork", adNetwork);
    v("adPlacement", adPlacement);
    v("revenue", revenue);
    v("customDimension01", customDimension01);
  }
};

class AnalyticsSdk {
 public:
  static constexpr const char* kFileName = "analytics.jsonl";

  // Events go to <dataDir>/analytics.jsonl from now on.
  bool Open(const std::string& dataDir, std::string* error = nullptr);
  void Close() { file_.Close(); }
  std::string filePath() const { return file_.path(); }

  // Synchronous: `done` runs before this returns.
  void Initialize(const std::function<void()>& done = {});
  bool IsInitialized() const { return initialized_; }

  // Sent along with every later event.
  void SetCustomDimension01(const std::string& dimension);

  void NewDesignEvent(const std::string& eventId);
  void NewDesignEvent(const std::string& eventId, float value);
  void NewDesignEvent(const std::string& eventId, const std::map<std::string, std::string>& fields);
  // One to three progression names; empty trailing ones are left out.
  void NewProgressionEvent(ProgressionStatus status, const std::string& p1, const std::string& p2 = {},
                           const std::string& p3 = {});
  void NewResourceEvent(ResourceFlow flow, const std::string& currency, float amount, const std::string& itemType,
                        const std::string& itemId);
  void NewErrorEvent(ErrorSeverity severity, const std::string& message);
  void NewAdEvent(AdAction action, AdType type, const std::string& network, const std::string& placement);
  // The ad SDK's impression-level revenue report.
  void NewAdRevenueEvent(const AdInfo& info);

  int64_t eventCount() const { return seq_; }
  int64_t droppedCount() const { return dropped_; }

  // Reads a file this class wrote. False on an unreadable file or line.
  static bool ReadEvents(const std::string& path, std::vector<AnalyticsEvent>& out, std::string* error = nullptr);

 private:
  bool Ready();
  void Write(AnalyticsEvent& ev);

  JsonLinesFile file_;
  bool initialized_ = false;
  std::string dimension01_;
  int64_t seq_ = 0;
  int64_t dropped_ = 0;
};

}  // namespace eng
