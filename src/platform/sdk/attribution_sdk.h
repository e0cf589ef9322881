#pragma once
// Stand-in for an attribution SDK, shaped like the real ones: configured with
// an app token, environment, log level and background sending, then started.
// Instead of sending anything it appends one JSON object per event to
// attribution.jsonl in the data directory. Events before Start() are dropped.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/sdk/json_lines_file.h"

namespace eng {

struct AdInfo;

enum class AttributionEnvironment { Sandbox, Production };
enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };

struct AttributionConfig {
  std::string appToken;
  AttributionEnvironment environment = AttributionEnvironment::Production;
  AttributionLogLevel logLevel = AttributionLogLevel::Info;
  bool sendInBackground = false;
};

// One line of attribution.jsonl.
struct AttributionEvent {
  int64_t seq = 0;
  std::string time;
  std::string kind;  // "start", "event", "adRevenue"
  std::optional<std::string> appToken;
  std::optional<std::string> environment;  // "sandbox", "production"
  std::optional<std::string> logLevel;     // "verbose" ... "suppress"
  std::optional<bool> sendInBackground;
  std::optional<std::string> eventToken;
  std::optional<double> revenue;
  std::optional<std::string> currency;
  std::optional<std::string> source;
  std::optional<std::string> network;
  std::optional<std::string> adUnitId;

  template <class V>
  void Fields(V& v) {
    v("seq", seq);
    v("time", time);
    v("kind", kind);
    v("appToken", appToken);
    v("environment", environment);
    v("logLevel", logLevel);
    v("sendInBackground", sendInBackground);
    v("eventToken", eventToken);
    v("revenue", revenue);
    v("currency", currency);
    v("source", source);
    v("network", network);
    v("adUnitId", adUnitId);
  }
};

class AttributionSdk {
 public:
  static constexpr const char* kFileName = "attribution.jsonl";

  bool Open(const std::string& dataDir, std::string* error = nullptr);
  void Close() { file_.Close(); }
  std::string filePath() const { return file_.path(); }

  // A second Start is ignored, as the real SDKs do.
  void Start(const AttributionConfig& config);
  bool started() const { return started_; }
  const AttributionConfig& config() const { return config_; }

  void TrackEvent(const std::string& eventToken);
  void TrackEvent(const std::string& eventToken, double revenue, const std::string& currency);
  void TrackAdRevenue(const std::string& source, const AdInfo& info);

  int64_t eventCount() const { return seq_; }
  int64_t droppedCount() const { return dropped_; }

  static bool ReadEvents(const std::string& path, std::vector<AttributionEvent>& out, std::string* error = nullptr);

 private:
  void Write(AttributionEvent& ev);

  JsonLinesFile file_;
  AttributionConfig config_;
  bool started_ = false;
  int64_t seq_ = 0;
  int64_t dropped_ = 0;
};

}  // namespace eng
