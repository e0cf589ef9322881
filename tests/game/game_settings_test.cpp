// The game's settings: the shipped file, its FARM_* variables and the
// messages a bad value gives at start-up.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/game_settings.h"
#include "platform/device/app_info.h"
#include "platform/log/log.h"

using farm::GameSettings;

namespace {

const char* kEnvNames[] = {
    "FARM_SAVE_KEY",     "FARM_EVENT_KEY",         "FARM_EVENT_SERVER_URL",     "FARM_DEV_PANEL",
    "FARM_PRODUCT_NAME", "FARM_INTERNET_REACHABLE", "FARM_ATTRIBUTION_TOKEN",   "FARM_AD_SDK_KEY",
    "FARM_AD_UNIT_ID",   "FARM_AD_NETWORK",        "FARM_AD_FILL_RATE",         "FARM_AD_LOAD_SECONDS",
    "FARM_AD_DISPLAY_FAIL_RATE", "FARM_AD_VIDEO_SECONDS", "FARM_AD_CLOSABLE_AFTER", "FARM_AD_AUTO_CLOSE",
    "FARM_AD_REWARD_AFTER_HIDDEN", "FARM_AD_REVENUE", "FARM_AD_SEED",
};

const std::string kOtherKey = "Test-Override-Key-0123456789abcd";  // 32 characters

struct GameSettingsTest : ::testing::Test {
  std::vector<std::pair<std::string, std::string>> saved;
  std::vector<std::string> logLines;
  int token = 0;

  void SetUp() override {
    for (const char* n : kEnvNames) {
      if (const char* v = std::getenv(n)) saved.emplace_back(n, v);
      unsetenv(n);
    }
    token = eng::Log::Subscribe([this](const std::string& m, const std::string&, eng::LogKind) { logLines.push_back(m); });
  }
  void TearDown() override {
    eng::Log::Unsubscribe(token);
    for (const char* n : kEnvNames) unsetenv(n);
    for (auto& [n, v] : saved) setenv(n.c_str(), v.c_str(), 1);
    eng::AppInfo::Reset();
  }
  static std::string ShippedAssets() { return std::string(FARM_SOURCE_DIR) + "/assets"; }
};

TEST_F(GameSettingsTest, ShippedFileLoadsWithTwoDifferentDevelopmentKeys) {
  GameSettings s;
  std::string err;
  ASSERT_TRUE(s.Load(ShippedAssets(), &err)) << err;
  EXPECT_EQ(s.saveDataKey.size(), 32u);
  EXPECT_EQ(s.eventKey.size(), 32u);
  EXPECT_FALSE(s.saveDataKey == s.eventKey);
  EXPECT_TRUE(s.eventServerUrl.empty());
  EXPECT_EQ(s.productName, "farm");
  EXPECT_TRUE(s.internetReachable);
  EXPECT_FALSE(s.ads.rewardedAdUnitId.empty());
  EXPECT_NE(s.source.find("settings.json"), std::string::npos);
  EXPECT_TRUE(logLines.empty()) << logLines.front();  // e.g. an unknown key in the shipped file
}

TEST_F(GameSettingsTest, EnvironmentOverridesTheFile) {
  setenv("FARM_SAVE_KEY", kOtherKey.c_str(), 1);
  setenv("FARM_EVENT_SERVER_URL", "https://events.test/api/", 1);
  setenv("FARM_DEV_PANEL", "off", 1);
  setenv("FARM_INTERNET_REACHABLE", "0", 1);
  setenv("FARM_PRODUCT_NAME", "farm-test", 1);
  setenv("FARM_AD_FILL_RATE", "0.25", 1);
  setenv("FARM_AD_REVENUE", "0.5", 1);
  setenv("FARM_AD_SEED", "99", 1);
  GameSettings s;
  std::string err;
  ASSERT_TRUE(s.Load(ShippedAssets(), &err)) << err;
  EXPECT_EQ(s.saveDataKey.bytes(), kOtherKey);
  EXPECT_EQ(s.eventServerUrl, "https://events.test/api/");
  EXPECT_FALSE(s.devPanelEnabled);
  EXPECT_FALSE(s.internetReachable);
  EXPECT_FLOAT_EQ(s.ads.fillRate, 0.25f);
  EXPECT_DOUBLE_EQ(s.ads.revenuePerImpression, 0.5);
  EXPECT_EQ(s.ads.seed, 99u);

  s.ApplyToAppInfo();
  EXPECT_FALSE(eng::AppInfo::InternetReachable());
  EXPECT_EQ(eng::AppInfo::ProductName(), "farm-test");
}

TEST_F(GameSettingsTest, BadValuesAreClearStartUpErrorsThatNeverShowAKey) {
  GameSettings shipped;
  ASSERT_TRUE(shipped.Load(ShippedAssets()));
  const std::string shippedSave(shipped.saveDataKey.bytes());
  const std::string shippedEvent(shipped.eventKey.bytes());

  struct Case {
    const char* env;
    std::string value;
    const char* expect;
  };
  const Case cases[] = {
      {"FARM_SAVE_KEY", "too-short-secret", "saveDataKey (from FARM_SAVE_KEY) must be 32"},
      {"FARM_EVENT_KEY", kOtherKey + "x", "eventKey (from FARM_EVENT_KEY) must be 32"},
      {"FARM_SAVE_KEY", "Test-Override-Key-0123456789ab\xC3\xA9", "printable ASCII"},
      {"FARM_EVENT_KEY", shippedSave, "must differ"},
      {"FARM_DEV_PANEL", "maybe", "FARM_DEV_PANEL must be 0 or 1"},
      {"FARM_AD_FILL_RATE", "1.5", "ads.fillRate must be between 0 and 1"},
      {"FARM_AD_DISPLAY_FAIL_RATE", "-0.1", "ads.displayFailRate must be between 0 and 1"},
      {"FARM_AD_LOAD_SECONDS", "soon", "FARM_AD_LOAD_SECONDS must be a number"},
      {"FARM_AD_VIDEO_SECONDS", "-1", "ads.videoSeconds must be 0 seconds or more"},
      {"FARM_AD_REVENUE", "-1", "ads.revenuePerImpression must be 0 or more"},
      {"FARM_AD_SEED", "-3", "FARM_AD_SEED must be a whole number of 0 or more"},
      {"FARM_EVENT_SERVER_URL", "ftp://example.test/", "eventServerUrl must be an http"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.env);
    setenv(c.env, c.value.c_str(), 1);
    GameSettings s;
    s.productName = "unchanged";
    std::string err;
    EXPECT_FALSE(s.Load(ShippedAssets(), &err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    EXPECT_EQ(s.productName, "unchanged");
    if (std::string(c.env).find("KEY") != std::string::npos) {
      EXPECT_EQ(err.find(c.value), std::string::npos);
    }
    EXPECT_EQ(err.find(shippedSave), std::string::npos);
    EXPECT_EQ(err.find(shippedEvent), std::string::npos);
    unsetenv(c.env);
  }
  for (const std::string& line : logLines) {
    EXPECT_EQ(line.find(shippedSave), std::string::npos);
    EXPECT_EQ(line.find(shippedEvent), std::string::npos);
  }
}

TEST_F(GameSettingsTest, FileErrorsNameTheFileAndPosition) {
  GameSettings s;
  std::string err;
  EXPECT_FALSE(s.LoadText("{\n  \"saveDataKey\": 12\n}", "custom.json", &err));
  EXPECT_NE(err.find("custom.json: saveDataKey: expected a string"), std::string::npos) << err;
  EXPECT_FALSE(s.LoadText("{\n  \"eventKey\": \"x\",,\n}", "custom.json", &err));
  EXPECT_NE(err.find("custom.json: malformed JSON at line 2"), std::string::npos) << err;
  EXPECT_FALSE(s.LoadText("{}", "custom.json", &err));
  EXPECT_NE(err.find("saveDataKey is not set (put it in settings.json or FARM_SAVE_KEY)"), std::string::npos) << err;
  EXPECT_FALSE(s.LoadText(R"({"ads": {"fillRate": "full"}})", "custom.json", &err));
  EXPECT_NE(err.find("custom.json: ads.fillRate: expected a number"), std::string::npos) << err;

  const std::string missing = (std::filesystem::temp_directory_path() / "farm-no-such-assets").string();
  EXPECT_FALSE(s.Load(missing, &err));
  EXPECT_NE(err.find(missing), std::string::npos) << err;
}

}  // namespace
