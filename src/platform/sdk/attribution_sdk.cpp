/*
 * Records attribution calls as JSON lines, gated by a single Start(). Start() keeps the
 * configuration and writes it out as the first record; the tracking methods then build an event
 * and pass it to Write(), or count it as dropped if Start() has not run. Open() belongs before
 * Start(), or the start record has no file to go to.
 */
#include "platform/sdk/attribution_sdk.h"

#include <filesystem>

#include "platform/device/device.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"
#include "platform/sdk/ad_mediation.h"

namespace eng {

namespace {
std::string NowText() { return Device::Format(Device::UtcNow(), true); }
}  // namespace

bool AttributionSdk::Open(const std::string& dataDir, std::string* error) {
  return file_.Open((std::filesystem::path(dataDir) / kFileName).string(), error);
}

void AttributionSdk::Start(const AttributionConfig& config) {
  // Returning here leaves the first configuration in force and writes no second start record.
  if (started_) return;
  started_ = true;
  config_ = config;
  // Indexed by the enum's numeric value, so the order must match AttributionLogLevel: Info is 2
  // and picks "info". A new level needs an entry at the same position.
  static const char* levels[] = {"verbose", "debug", "info", "warn", "error", "assert", "suppress"};
  AttributionEvent ev;
  ev.kind = "start";
  ev.appToken = config.appToken;
  ev.environment = config.environment == AttributionEnvironment::Production ? "production" : "sandbox";
  ev.logLevel = levels[static_cast<int>(config.logLevel)];
  ev.sendInBackground = config.sendInBackground;
  Write(ev);
  if (config.appToken.empty()) Log::Warning("attribution stand-in started without an app token");
}

void AttributionSdk::Write(AttributionEvent& ev) {
  ev.seq = ++seq_;
  ev.time = NowText();
  file_.Append(ToJson(ev));
}

void AttributionSdk::TrackEvent(const std::string& eventToken) {
  if (!started_) {
    ++dropped_;
    return;
  }
  AttributionEvent ev;
  ev.kind = "event";
  ev.eventToken = eventToken;
  Write(ev);
}

void AttributionSdk::TrackEvent(const std::string& eventToken, double revenue, const std::string& currency) {
  if (!started_) {
    ++dropped_;
    return;
  }
  AttributionEvent ev;
  ev.kind = "event";
  ev.eventToken = eventToken;
  // Only this overload sets revenue and currency, so a plain event leaves both out instead of
  // reporting zero.
  ev.revenue = revenue;
  ev.currency = currency;
  Write(ev);
}

void AttributionSdk::TrackAdRevenue(const std::string& source, const AdInfo& info) {
  if (!started_) {
    ++dropped_;
    return;
  }
  AttributionEvent ev;
  ev.kind = "adRevenue";
  ev.source = source;
  ev.revenue = info.revenue;
  // The currency is fixed here, not taken from the ad info.
  ev.currency = "USD";
  ev.network = info.networkName;
  ev.adUnitId = info.adUnitId;
  Write(ev);
}

bool AttributionSdk::ReadEvents(const std::string& path, std::vector<AttributionEvent>& out, std::string* error) {
  return JsonLinesFile::ReadRecords(path, out, error);
}

}  // namespace eng
