#pragma once
// The game's start-up settings: assets/config/settings.json, each value
// overridable by an environment variable (the variable wins):
//
//   saveDataKey              FARM_SAVE_KEY             32 printable ASCII characters
//   eventKey                 FARM_EVENT_KEY            32 printable ASCII characters, not the save key
//   eventServerUrl           FARM_EVENT_SERVER_URL     "" = events are queued, never sent
//   devPanelEnabled          FARM_DEV_PANEL            0/1, true/false, yes/no, on/off
//   productName              FARM_PRODUCT_NAME
//   internetReachable        FARM_INTERNET_REACHABLE
//   attributionAppToken      FARM_ATTRIBUTION_TOKEN
//   ads.sdkKey               FARM_AD_SDK_KEY
//   ads.rewardedAdUnitId     FARM_AD_UNIT_ID
//   ads.networkName          FARM_AD_NETWORK
//   ads.fillRate             FARM_AD_FILL_RATE         0..1
//   ads.loadSeconds          FARM_AD_LOAD_SECONDS
//   ads.displayFailRate      FARM_AD_DISPLAY_FAIL_RATE 0..1
//   ads.videoSeconds         FARM_AD_VIDEO_SECONDS
//   ads.closableAfterSeconds FARM_AD_CLOSABLE_AFTER
//   ads.autoClose            FARM_AD_AUTO_CLOSE
//   ads.rewardAfterHidden    FARM_AD_REWARD_AFTER_HIDDEN
//   ads.revenuePerImpression FARM_AD_REVENUE
//   ads.seed                 FARM_AD_SEED
//
// The keys shipped in settings.json are development values; release builds
// get theirs from the environment. The engine's settings schema reads and
// checks them (platform/config/settings.h); the keys stay SecretKey.
#include <string>
#include <string_view>

#include "platform/config/settings.h"

namespace farm {

struct GameSettings {
  eng::SecretKey saveDataKey;
  eng::SecretKey eventKey;
  std::string eventServerUrl;
  bool devPanelEnabled = true;
  std::string productName = "farm";
  bool internetReachable = true;
  std::string attributionAppToken;
  eng::AdStandInSettings ads;
  std::string source;  // the file they were read from

  static constexpr size_t kKeyLength = 32;

  // Reads <assetsDir>/config/settings.json, applies the environment and
  // checks every value. False with a one-line reason; *this is then unchanged.
  bool Load(const std::string& assetsDir, std::string* error = nullptr);
  // The same from text (tests, tools); `sourceName` names it in errors.
  bool LoadText(std::string_view jsonText, const std::string& sourceName, std::string* error = nullptr);

  // Hands reachability and the product name to AppInfo (device/app_info.h).
  void ApplyToAppInfo() const;

  // The keys, their variables and rules.
  static const eng::SettingsSchema<GameSettings>& Schema();
  // The settings the program runs with; empty until the start-up loads them.
  static GameSettings& Main();
};

}  // namespace farm
