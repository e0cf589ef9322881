#include "core/game_settings.h"

#include "platform/device/app_info.h"
#include "platform/log/log.h"

namespace farm {

namespace {

using S = GameSettings;
using Ads = eng::AdStandInSettings;

bool IsLoopbackUrl(const std::string& url) {
  auto rest = url.substr(url.find("://") + 3);
  return rest.rfind("127.", 0) == 0 || rest.rfind("localhost", 0) == 0 || rest.rfind("[::1]", 0) == 0;
}

eng::SettingsSchema<GameSettings> MakeSchema() {
  eng::SettingsSchema<GameSettings> s;
  s.Key("saveDataKey", &S::saveDataKey).Env("FARM_SAVE_KEY").Required().AsciiLength(S::kKeyLength);
  s.Key("eventKey", &S::eventKey).Env("FARM_EVENT_KEY").Required().AsciiLength(S::kKeyLength);
  s.Check([](const S& v, std::string* why) {
    if (!(v.saveDataKey == v.eventKey)) return true;
    if (why) *why = "saveDataKey and eventKey must differ";
    return false;
  });
  s.Key("eventServerUrl", &S::eventServerUrl).Env("FARM_EVENT_SERVER_URL");
  s.Check([](const S& v, std::string* why) {
    const std::string& url = v.eventServerUrl;
    if (url.empty()) return true;
    bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
    if ((!http && !https) || url.find_first_of(" \t\r\n") != std::string::npos) {
      if (why) *why = "eventServerUrl must be an http:// or https:// URL without blanks";
      return false;
    }
    if (http && !IsLoopbackUrl(url))
      eng::Log::Warning("eventServerUrl is plain http: event lines travel unprotected; use https");
    return true;
  });
  s.Key("devPanelEnabled", &S::devPanelEnabled).Env("FARM_DEV_PANEL");
  s.Key("productName", &S::productName).Env("FARM_PRODUCT_NAME").NotEmpty();
  s.Key("internetReachable", &S::internetReachable).Env("FARM_INTERNET_REACHABLE");
  s.Key("attributionAppToken", &S::attributionAppToken).Env("FARM_ATTRIBUTION_TOKEN");
  s.Key("ads.sdkKey", &S::ads, &Ads::sdkKey).Env("FARM_AD_SDK_KEY");
  s.Key("ads.rewardedAdUnitId", &S::ads, &Ads::rewardedAdUnitId).Env("FARM_AD_UNIT_ID");
  s.Key("ads.networkName", &S::ads, &Ads::networkName).Env("FARM_AD_NETWORK");
  s.Key("ads.fillRate", &S::ads, &Ads::fillRate).Env("FARM_AD_FILL_RATE").Between(0, 1);
  s.Key("ads.loadSeconds", &S::ads, &Ads::loadSeconds).Env("FARM_AD_LOAD_SECONDS").AtLeast(0, "seconds");
  s.Key("ads.displayFailRate", &S::ads, &Ads::displayFailRate).Env("FARM_AD_DISPLAY_FAIL_RATE").Between(0, 1);
  s.Key("ads.videoSeconds", &S::ads, &Ads::videoSeconds).Env("FARM_AD_VIDEO_SECONDS").AtLeast(0, "seconds");
  s.Key("ads.closableAfterSeconds", &S::ads, &Ads::closableAfterSeconds)
      .Env("FARM_AD_CLOSABLE_AFTER")
      .AtLeast(0, "seconds");
  s.Key("ads.autoClose", &S::ads, &Ads::autoClose).Env("FARM_AD_AUTO_CLOSE");
  s.Key("ads.rewardAfterHidden", &S::ads, &Ads::rewardAfterHidden).Env("FARM_AD_REWARD_AFTER_HIDDEN");
  s.Key("ads.revenuePerImpression", &S::ads, &Ads::revenuePerImpression).Env("FARM_AD_REVENUE").AtLeast(0);
  s.Key("ads.seed", &S::ads, &Ads::seed).Env("FARM_AD_SEED");
  return s;
}

}  // namespace

const eng::SettingsSchema<GameSettings>& GameSettings::Schema() {
  static const eng::SettingsSchema<GameSettings> schema = MakeSchema();
  return schema;
}

GameSettings& GameSettings::Main() {
  static GameSettings s;
  return s;
}

bool GameSettings::Load(const std::string& assetsDir, std::string* error) {
  std::string text;
  if (!eng::ReadSettingsFile(assetsDir, text, error)) return false;
  return LoadText(text, eng::SettingsFilePath(assetsDir), error);
}

bool GameSettings::LoadText(std::string_view jsonText, const std::string& sourceName, std::string* error) {
  GameSettings s;
  if (!Schema().LoadText(jsonText, sourceName, s, error)) return false;
  s.source = sourceName;
  *this = std::move(s);
  return true;
}

void GameSettings::ApplyToAppInfo() const {
  eng::AppInfo::SetInternetReachable(internetReachable);
  eng::AppInfo::SetProductName(productName);
}

}  // namespace farm
