#include "platform/config/settings.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "platform/device/app_info.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"

namespace eng {

namespace {

namespace fs = std::filesystem;

// The file's shape; defaults are those of Settings.
struct AdsFile {
  std::string sdkKey;
  std::string rewardedAdUnitId;
  std::string networkName = AdStandInSettings{}.networkName;
  float fillRate = AdStandInSettings{}.fillRate;
  float loadSeconds = AdStandInSettings{}.loadSeconds;
  float displayFailRate = AdStandInSettings{}.displayFailRate;
  float videoSeconds = AdStandInSettings{}.videoSeconds;
  float closableAfterSeconds = AdStandInSettings{}.closableAfterSeconds;
  bool autoClose = AdStandInSettings{}.autoClose;
  bool rewardAfterHidden = AdStandInSettings{}.rewardAfterHidden;
  double revenuePerImpression = AdStandInSettings{}.revenuePerImpression;
  uint64_t seed = AdStandInSettings{}.seed;
};
ENG_FIELDS(AdsFile, sdkKey, rewardedAdUnitId, networkName, fillRate, loadSeconds, displayFailRate, videoSeconds,
           closableAfterSeconds, autoClose, rewardAfterHidden, revenuePerImpression, seed)

struct SettingsFile {
  std::string saveDataKey;
  std::string eventKey;
  std::string eventServerUrl;
  bool devPanelEnabled = Settings{}.devPanelEnabled;
  std::string productName = Settings{}.productName;
  bool internetReachable = Settings{}.internetReachable;
  std::string attributionAppToken;
  AdsFile ads;
};
ENG_FIELDS(SettingsFile, saveDataKey, eventKey, eventServerUrl, devPanelEnabled, productName, internetReachable,
           attributionAppToken, ads)

struct NameCollector {
  std::set<std::string> names;
  template <class F>
  void operator()(const char* name, F&) {
    names.insert(name);
  }
};

template <class T>
void WarnUnknownKeys(const OrderedJson& obj, T& rec, const std::string& where) {
  if (!obj.is_object()) return;
  NameCollector c;
  EngFields(c, rec);
  for (auto it = obj.begin(); it != obj.end(); ++it)
    if (!c.names.count(it.key())) Log::Warning(where + ": unknown setting \"" + it.key() + "\" ignored");
}

bool Fail(std::string* error, std::string what) {
  if (error) *error = std::move(what);
  return false;
}

const char* Env(const char* name) {
  const char* v = std::getenv(name);
  return v && *v ? v : nullptr;
}

bool EnvString(const char* name, std::string& out) {
  if (const char* v = Env(name)) out = v;
  return true;
}

bool EnvBool(const char* name, bool& out, std::string* error) {
  const char* v = Env(name);
  if (!v) return true;
  std::string s = v;
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (s == "1" || s == "true" || s == "yes" || s == "on") {
    out = true;
  } else if (s == "0" || s == "false" || s == "no" || s == "off") {
    out = false;
  } else {
    return Fail(error, std::string(name) + " must be 0 or 1 (or true/false, yes/no, on/off)");
  }
  return true;
}

template <class F>
bool EnvNumber(const char* name, F& out, std::string* error) {
  const char* v = Env(name);
  if (!v) return true;
  errno = 0;
  char* end = nullptr;
  double d = std::strtod(v, &end);
  if (end == v || *end != '\0' || errno == ERANGE || !std::isfinite(d))
    return Fail(error, std::string(name) + " must be a number");
  out = static_cast<F>(d);
  return true;
}

bool EnvUnsigned(const char* name, uint64_t& out, std::string* error) {
  const char* v = Env(name);
  if (!v) return true;
  errno = 0;
  char* end = nullptr;
  unsigned long long u = std::strtoull(v, &end, 10);
  if (end == v || *end != '\0' || errno == ERANGE || v[0] == '-')
    return Fail(error, std::string(name) + " must be a whole number of 0 or more");
  out = u;
  return true;
}

// Says what is wrong with a key without ever showing it.
bool CheckKey(const std::string& key, const char* field, const char* envName, bool fromEnv, std::string* error) {
  std::string from = fromEnv ? std::string(" (from ") + envName + ")" : std::string();
  if (key.empty())
    return Fail(error, std::string(field) + " is not set (put it in settings.json or " + envName + ")");
  if (key.size() != Settings::kKeyLength)
    return Fail(error, std::string(field) + from + " must be " + std::to_string(Settings::kKeyLength) +
                           " ASCII characters; it has " + std::to_string(key.size()) + " bytes");
  for (unsigned char c : key)
    if (c < 0x20 || c > 0x7E)
      return Fail(error, std::string(field) + from + " must hold only printable ASCII characters");
  return true;
}

bool CheckRate(float v, const char* field, std::string* error) {
  if (!(v >= 0.0f && v <= 1.0f)) return Fail(error, std::string(field) + " must be between 0 and 1");
  return true;
}

bool CheckSeconds(float v, const char* field, std::string* error) {
  if (!(v >= 0.0f) || !std::isfinite(v)) return Fail(error, std::string(field) + " must be 0 seconds or more");
  return true;
}

bool IsLoopbackUrl(const std::string& url) {
  auto rest = url.substr(url.find("://") + 3);
  return rest.rfind("127.", 0) == 0 || rest.rfind("localhost", 0) == 0 || rest.rfind("[::1]", 0) == 0;
}

std::string ExecutableDir() {
  char buf[4096];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "";
  buf[n] = '\0';
  return fs::path(buf).parent_path().string();
}

bool HasSettingsFile(const fs::path& assets) {
  std::error_code ec;
  return fs::is_regular_file(assets / "config" / "settings.json", ec);
}

}  // namespace

Settings& Settings::Main() {
  static Settings s;
  return s;
}

std::string Settings::FindAssetsDir(const std::string& overrideDir) {
  if (!overrideDir.empty()) return overrideDir;
  std::string exe = ExecutableDir();
  if (!exe.empty()) {
    for (const char* rel : {"assets", "../assets", "../../assets"}) {
      fs::path p = fs::path(exe) / rel;
      if (HasSettingsFile(p)) return fs::weakly_canonical(p).string();
    }
  }
#ifdef FARM_SOURCE_DIR
  fs::path src = fs::path(FARM_SOURCE_DIR) / "assets";
  if (HasSettingsFile(src)) return src.string();
#endif
  return "";
}

void Settings::ApplyToAppInfo() const {
  AppInfo::SetInternetReachable(internetReachable);
  AppInfo::SetProductName(productName);
}

bool Settings::Load(const std::string& assetsDir, std::string* error) {
  if (assetsDir.empty()) return Fail(error, "no assets folder found (give one with --assets DIR)");
  std::string path = (fs::path(assetsDir) / "config" / "settings.json").string();
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot read the settings file " + path);
  std::ostringstream text;
  text << in.rdbuf();
  return LoadText(text.str(), path, error);
}

bool Settings::LoadText(std::string_view jsonText, const std::string& sourceName, std::string* error) {
  OrderedJson doc;
  JsonError jerr;
  SettingsFile f;
  if (!ParseJsonText(jsonText, doc, &jerr) || !FromJsonDoc(doc, f, &jerr))
    return Fail(error, sourceName + ": " + jerr.message);
  WarnUnknownKeys(doc, f, sourceName);
  if (doc.is_object() && doc.contains("ads")) WarnUnknownKeys(doc["ads"], f.ads, sourceName + " ads");

  bool saveFromEnv = Env("FARM_SAVE_KEY") != nullptr;
  bool eventFromEnv = Env("FARM_EVENT_KEY") != nullptr;
  EnvString("FARM_SAVE_KEY", f.saveDataKey);
  EnvString("FARM_EVENT_KEY", f.eventKey);
  EnvString("FARM_EVENT_SERVER_URL", f.eventServerUrl);
  EnvString("FARM_PRODUCT_NAME", f.productName);
  EnvString("FARM_ATTRIBUTION_TOKEN", f.attributionAppToken);
  EnvString("FARM_AD_SDK_KEY", f.ads.sdkKey);
  EnvString("FARM_AD_UNIT_ID", f.ads.rewardedAdUnitId);
  EnvString("FARM_AD_NETWORK", f.ads.networkName);
  if (!EnvBool("FARM_DEV_PANEL", f.devPanelEnabled, error) ||
      !EnvBool("FARM_INTERNET_REACHABLE", f.internetReachable, error) ||
      !EnvBool("FARM_AD_AUTO_CLOSE", f.ads.autoClose, error) ||
      !EnvBool("FARM_AD_REWARD_AFTER_HIDDEN", f.ads.rewardAfterHidden, error) ||
      !EnvNumber("FARM_AD_FILL_RATE", f.ads.fillRate, error) ||
      !EnvNumber("FARM_AD_LOAD_SECONDS", f.ads.loadSeconds, error) ||
      !EnvNumber("FARM_AD_DISPLAY_FAIL_RATE", f.ads.displayFailRate, error) ||
      !EnvNumber("FARM_AD_VIDEO_SECONDS", f.ads.videoSeconds, error) ||
      !EnvNumber("FARM_AD_CLOSABLE_AFTER", f.ads.closableAfterSeconds, error) ||
      !EnvNumber("FARM_AD_REVENUE", f.ads.revenuePerImpression, error) ||
      !EnvUnsigned("FARM_AD_SEED", f.ads.seed, error))
    return false;

  if (!CheckKey(f.saveDataKey, "saveDataKey", "FARM_SAVE_KEY", saveFromEnv, error) ||
      !CheckKey(f.eventKey, "eventKey", "FARM_EVENT_KEY", eventFromEnv, error))
    return false;
  if (f.saveDataKey == f.eventKey) return Fail(error, "saveDataKey and eventKey must differ");

  const std::string& url = f.eventServerUrl;
  if (!url.empty()) {
    bool http = url.rfind("http://", 0) == 0, https = url.rfind("https://", 0) == 0;
    if ((!http && !https) || url.find_first_of(" \t\r\n") != std::string::npos)
      return Fail(error, "eventServerUrl must be an http:// or https:// URL without blanks");
    if (http && !IsLoopbackUrl(url))
      Log::Warning("eventServerUrl is plain http: event lines travel unprotected; use https");
  }
  if (f.productName.empty()) return Fail(error, "productName must not be empty");
  if (!CheckRate(f.ads.fillRate, "ads.fillRate", error) ||
      !CheckRate(f.ads.displayFailRate, "ads.displayFailRate", error) ||
      !CheckSeconds(f.ads.loadSeconds, "ads.loadSeconds", error) ||
      !CheckSeconds(f.ads.videoSeconds, "ads.videoSeconds", error) ||
      !CheckSeconds(f.ads.closableAfterSeconds, "ads.closableAfterSeconds", error))
    return false;
  if (!(f.ads.revenuePerImpression >= 0) || !std::isfinite(f.ads.revenuePerImpression))
    return Fail(error, "ads.revenuePerImpression must be 0 or more");

  Settings s;
  s.saveDataKey = SecretKey(std::move(f.saveDataKey));
  s.eventKey = SecretKey(std::move(f.eventKey));
  s.eventServerUrl = std::move(f.eventServerUrl);
  s.devPanelEnabled = f.devPanelEnabled;
  s.productName = std::move(f.productName);
  s.internetReachable = f.internetReachable;
  s.attributionAppToken = std::move(f.attributionAppToken);
  AdStandInSettings& a = s.ads;
  a.sdkKey = SecretKey(std::move(f.ads.sdkKey));
  a.rewardedAdUnitId = std::move(f.ads.rewardedAdUnitId);
  a.networkName = std::move(f.ads.networkName);
  a.fillRate = f.ads.fillRate;
  a.loadSeconds = f.ads.loadSeconds;
  a.displayFailRate = f.ads.displayFailRate;
  a.videoSeconds = f.ads.videoSeconds;
  a.closableAfterSeconds = f.ads.closableAfterSeconds;
  a.autoClose = f.ads.autoClose;
  a.rewardAfterHidden = f.ads.rewardAfterHidden;
  a.revenuePerImpression = f.ads.revenuePerImpression;
  a.seed = f.ads.seed;
  s.source = sourceName;
  *this = std::move(s);
  return true;
}

}  // namespace eng
