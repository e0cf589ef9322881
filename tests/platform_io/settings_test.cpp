#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/config/settings.h"
#include "platform/device/app_info.h"
#include "platform/log/log.h"
#include "temp_dir.h"

using namespace eng;

namespace {

// A small application's settings, declared the way a game declares its own.
struct NetPart {
  float rate = 0.5f;
  double timeout = 2.0;
  uint64_t retries = 3;
};
struct AppSettings {
  SecretKey token;
  SecretKey backupToken;
  std::string name = "demo";
  bool verbose = false;
  NetPart net;
};

const char* kEnvNames[] = {"SCHEMA_TEST_TOKEN", "SCHEMA_TEST_BACKUP", "SCHEMA_TEST_NAME", "SCHEMA_TEST_VERBOSE",
                           "SCHEMA_TEST_RATE",  "SCHEMA_TEST_TIMEOUT", "SCHEMA_TEST_RETRIES"};

const SettingsSchema<AppSettings>& Schema() {
  static const SettingsSchema<AppSettings> s = [] {
    SettingsSchema<AppSettings> s;
    s.Key("token", &AppSettings::token).Env("SCHEMA_TEST_TOKEN").Required().AsciiLength(8);
    s.Key("backupToken", &AppSettings::backupToken).Env("SCHEMA_TEST_BACKUP").Required().AsciiLength(8);
    s.Check([](const AppSettings& a, std::string* why) {
      if (!(a.token == a.backupToken)) return true;
      *why = "token and backupToken must differ";
      return false;
    });
    s.Key("name", &AppSettings::name).Env("SCHEMA_TEST_NAME").NotEmpty();
    s.Key("verbose", &AppSettings::verbose).Env("SCHEMA_TEST_VERBOSE");
    s.Key("net.rate", &AppSettings::net, &NetPart::rate).Env("SCHEMA_TEST_RATE").Between(0, 1);
    s.Key("net.timeout", &AppSettings::net, &NetPart::timeout).Env("SCHEMA_TEST_TIMEOUT").AtLeast(0, "seconds");
    s.Key("net.retries", &AppSettings::net, &NetPart::retries).Env("SCHEMA_TEST_RETRIES");
    return s;
  }();
  return s;
}

const std::string kToken = "tok-0001";
const std::string kBackup = "bak-0002";
const std::string kFile = R"({"token": "tok-0001", "backupToken": "bak-0002", "net": {"rate": 0.25}})";

struct SettingsSchemaTest : ::testing::Test {
  std::vector<std::string> logLines;
  int token = 0;

  void SetUp() override {
    for (const char* n : kEnvNames) unsetenv(n);
    token = Log::Subscribe([this](const std::string& m, const std::string&, LogKind) { logLines.push_back(m); });
  }
  void TearDown() override {
    Log::Unsubscribe(token);
    for (const char* n : kEnvNames) unsetenv(n);
  }
};

TEST_F(SettingsSchemaTest, FileValuesOverDefaultsAndTheEnvironmentOverTheFile) {
  AppSettings a;
  std::string err;
  ASSERT_TRUE(Schema().LoadText(kFile, "app.json", a, &err)) << err;
  EXPECT_EQ(a.token.bytes(), kToken);
  EXPECT_EQ(a.name, "demo");
  EXPECT_FLOAT_EQ(a.net.rate, 0.25f);
  EXPECT_DOUBLE_EQ(a.net.timeout, 2.0);
  EXPECT_TRUE(logLines.empty());

  setenv("SCHEMA_TEST_TOKEN", "env-0003", 1);
  setenv("SCHEMA_TEST_NAME", "from-env", 1);
  setenv("SCHEMA_TEST_VERBOSE", "Yes", 1);
  setenv("SCHEMA_TEST_RATE", "0.75", 1);
  setenv("SCHEMA_TEST_RETRIES", "9", 1);
  setenv("SCHEMA_TEST_TIMEOUT", "", 1);  // empty: not set
  ASSERT_TRUE(Schema().LoadText(kFile, "app.json", a, &err)) << err;
  EXPECT_EQ(a.token.bytes(), "env-0003");
  EXPECT_EQ(a.name, "from-env");
  EXPECT_TRUE(a.verbose);
  EXPECT_FLOAT_EQ(a.net.rate, 0.75f);
  EXPECT_EQ(a.net.retries, 9u);
  EXPECT_DOUBLE_EQ(a.net.timeout, 2.0);
}

TEST_F(SettingsSchemaTest, EachProblemIsOneLineAndLeavesTheSettingsAsTheyWere) {
  struct Case {
    const char* json;
    const char* env;  // nullptr: none
    std::string value;
    const char* expect;
  };
  const Case cases[] = {
      {"{\n  \"token\": 12\n}", nullptr, "", "app.json: token: expected a string, found an integer"},
      {R"({"token": "tok-0001", "net": 5})", nullptr, "", "app.json: net: expected an object, found an integer"},
      {R"({"token": "tok-0001", "net": {"retries": -1}})", nullptr, "", "app.json: net.retries: expected an integer in range"},
      {"{\n  \"token\": \"x\",,\n}", nullptr, "", "app.json: malformed JSON at line 2"},
      {"[1]", nullptr, "", "app.json: top level: expected an object"},
      {"{}", nullptr, "", "token is not set (put it in settings.json or SCHEMA_TEST_TOKEN)"},
      {kFile.c_str(), "SCHEMA_TEST_TOKEN", "too-long-token", "token (from SCHEMA_TEST_TOKEN) must be 8 ASCII characters; it has 14 bytes"},
      {R"({"token": "tok-000\u00e9", "backupToken": "bak-0002"})", nullptr, "", "token must be 8 ASCII characters; it has 9 bytes"},
      {R"({"token": "tok-000\t", "backupToken": "bak-0002"})", nullptr, "", "token must hold only printable ASCII characters"},
      {kFile.c_str(), "SCHEMA_TEST_BACKUP", kToken, "token and backupToken must differ"},
      {R"({"token": "tok-0001", "backupToken": "bak-0002", "name": ""})", nullptr, "", "name must not be empty"},
      {kFile.c_str(), "SCHEMA_TEST_VERBOSE", "maybe", "SCHEMA_TEST_VERBOSE must be 0 or 1 (or true/false, yes/no, on/off)"},
      {kFile.c_str(), "SCHEMA_TEST_RATE", "1.5", "net.rate must be between 0 and 1"},
      {kFile.c_str(), "SCHEMA_TEST_TIMEOUT", "soon", "SCHEMA_TEST_TIMEOUT must be a number"},
      {kFile.c_str(), "SCHEMA_TEST_TIMEOUT", "-0.5", "net.timeout must be 0 seconds or more"},
      {kFile.c_str(), "SCHEMA_TEST_RETRIES", "-2", "SCHEMA_TEST_RETRIES must be a whole number of 0 or more"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expect);
    if (c.env) setenv(c.env, c.value.c_str(), 1);
    AppSettings a;
    a.name = "unchanged";
    std::string err;
    EXPECT_FALSE(Schema().LoadText(c.json, "app.json", a, &err));
    EXPECT_NE(err.find(c.expect), std::string::npos) << err;
    EXPECT_EQ(err.find('\n'), std::string::npos) << err;
    EXPECT_EQ(a.name, "unchanged");
    // No value of a key ever shows, whether it came from the file or the environment.
    for (const std::string& secret : {kToken, kBackup, std::string("too-long-token")})
      EXPECT_EQ(err.find(secret), std::string::npos) << err;
    if (c.env) unsetenv(c.env);
  }
  for (const std::string& line : logLines) EXPECT_EQ(line.find(kToken), std::string::npos) << line;
}

TEST_F(SettingsSchemaTest, UnknownKeysAreWarnedAboutWhereTheyAre) {
  AppSettings a;
  std::string err;
  ASSERT_TRUE(Schema().LoadText(
      R"({"token": "tok-0001", "backupToken": "bak-0002", "tokn": 1, "net": {"rate": 0.5, "retry": 2}})", "app.json", a,
      &err))
      << err;
  EXPECT_EQ(logLines, (std::vector<std::string>{"app.json: unknown setting \"tokn\" ignored",
                                                "app.json net: unknown setting \"retry\" ignored"}));
}

TEST_F(SettingsSchemaTest, TheFileIsReadFromTheAssetsFolderAndMissingOnesAreNamed) {
  platio_test::TempDir dir;
  std::filesystem::create_directories(dir / "config");
  platio_test::WriteFile(dir / "config/settings.json", kFile);
  EXPECT_EQ(SettingsFilePath(dir.path), dir / "config/settings.json");
  std::string text, err;
  ASSERT_TRUE(ReadSettingsFile(dir.path, text, &err)) << err;
  EXPECT_EQ(text, kFile);

  platio_test::TempDir empty;
  EXPECT_FALSE(ReadSettingsFile(empty.path, text, &err));
  EXPECT_NE(err.find(empty.path), std::string::npos) << err;
  EXPECT_FALSE(ReadSettingsFile("", text, &err));
  EXPECT_NE(err.find("no assets folder"), std::string::npos) << err;
}

TEST_F(SettingsSchemaTest, AssetsAreFoundFromTheOverrideOrBesideTheProgram) {
  EXPECT_EQ(FindAssetsDir("/some/where"), "/some/where");
  // The build folder sits inside the source tree, two levels below its assets.
  std::string found = FindAssetsDir();
  ASSERT_FALSE(found.empty());
  EXPECT_TRUE(std::filesystem::is_regular_file(found + "/config/settings.json"));
}

TEST(AppInfo, IdentityVersionPlatformAndInstaller) {
  const AppIdentity before = AppInfo::Identity();
  AppIdentity id;
  id.name = "some-app";
  id.version = "2.3.4";
  AppInfo::SetIdentity(id);
  AppInfo::Reset();
  EXPECT_EQ(AppInfo::Identity().name, "some-app");
  EXPECT_EQ(AppInfo::Identity().title, "App") << "an empty field keeps its default";
  EXPECT_EQ(AppInfo::Version(), "2.3.4");
  EXPECT_EQ(AppInfo::ProductName(), "some-app");
  AppInfo::SetProductName("Shown Name");
  EXPECT_EQ(AppInfo::ProductName(), "Shown Name");
  AppInfo::Reset();
  EXPECT_EQ(AppInfo::ProductName(), "some-app") << "Reset keeps the identity";
  EXPECT_EQ(AppInfo::PlatformKind(), "LinuxPlayer");
  EXPECT_EQ(AppInfo::InstallerPackageName(), "");
  EXPECT_TRUE(AppInfo::InternetReachable());
  AppInfo::SetIdentity(before);
}

}  // namespace
