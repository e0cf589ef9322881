#pragma once
// Start-up settings: assets/config/settings.json, each value overridable by an
// environment variable (the variable wins):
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
// get theirs from the environment. Keys are held as SecretKey, which has no
// way to turn into printable text, and no message here ever contains one.
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace eng {

// Key bytes that are never logged, printed or shown.
class SecretKey {
 public:
  SecretKey() = default;
  explicit SecretKey(std::string bytes) : bytes_(std::move(bytes)) {}
  // For the cipher and nothing else.
  std::string_view bytes() const { return bytes_; }
  size_t size() const { return bytes_.size(); }
  bool empty() const { return bytes_.empty(); }
  bool operator==(const SecretKey& o) const { return bytes_ == o.bytes_; }

 private:
  std::string bytes_;
};

// The rewarded-ad stand-in (sdk/ad_mediation.h).
struct AdStandInSettings {
  SecretKey sdkKey;
  std::string rewardedAdUnitId;
  std::string networkName = "StandInNetwork";
  float fillRate = 1.0f;              // share of loads that find an ad
  float loadSeconds = 1.0f;           // how long a load takes
  float displayFailRate = 0.0f;       // share of shows that fail to start
  float videoSeconds = 5.0f;          // the video's countdown
  float closableAfterSeconds = 5.0f;  // the close button appears (never later than the countdown's end)
  bool autoClose = true;              // closes by itself when the countdown ends (headless runs)
  bool rewardAfterHidden = false;     // deliver the reward event just after "hidden" (as some networks do)
  double revenuePerImpression = 0.01;
  uint64_t seed = 1;
};

struct Settings {
  SecretKey saveDataKey;
  SecretKey eventKey;
  std::string eventServerUrl;
  bool devPanelEnabled = true;
  std::string productName = "farm";
  bool internetReachable = true;
  std::string attributionAppToken;
  AdStandInSettings ads;
  std::string source;  // the file they were read from

  static constexpr size_t kKeyLength = 32;

  // Reads <assetsDir>/config/settings.json, applies the environment and
  // checks every value. False with a one-line reason; *this is then unchanged.
  bool Load(const std::string& assetsDir, std::string* error = nullptr);
  // The same from text (tests, tools); `sourceName` names it in errors.
  bool LoadText(std::string_view jsonText, const std::string& sourceName, std::string* error = nullptr);

  // The assets folder: `overrideDir` when given (the --assets option), else
  // the first of <exe>/assets, <exe>/../assets, <exe>/../../assets and the
  // source tree's assets that holds config/settings.json; "" when none does.
  static std::string FindAssetsDir(const std::string& overrideDir = {});

  // Hands reachability and the product name to AppInfo (device/app_info.h).
  void ApplyToAppInfo() const;

  // The settings the program runs with; empty until the start-up loads them.
  static Settings& Main();
};

}  // namespace eng
