#pragma once
// Start-up settings: a JSON file of typed keys (<assets>/config/settings.json),
// each overridable by an environment variable the game names (the variable
// wins). The game declares its keys once, bound to the fields of its own
// settings struct, with their variables and rules:
//
//   SettingsSchema<MySettings> s;
//   s.Key("apiKey", &MySettings::apiKey).Env("MY_API_KEY").Required().AsciiLength(32);
//   s.Key("net.timeout", &MySettings::net, &NetSettings::timeout).Env("MY_TIMEOUT").AtLeast(0, "seconds");
//   s.Check([](const MySettings& m, std::string* why) { ... });  // rules across keys
//
// Loading reads the file into a default-constructed struct (its member
// initialisers are the defaults), applies the environment, then runs the
// rules in the order they were declared; the first problem is a one-line
// reason and the caller's struct is left unchanged. Keys are held as
// SecretKey, which has no way to turn into printable text, and no message
// here ever contains a value.
#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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

// What a key holds. Environment values: booleans take 0/1, true/false,
// yes/no, on/off; numbers any decimal; unsigned a whole number of 0 or more.
enum class SettingType { String, Secret, Bool, Float, Double, Unsigned };

// One key of a schema and its rules, checked in the order they are added.
class SettingKey {
 public:
  // The environment variable that overrides the file's value when set and not empty.
  SettingKey& Env(std::string variable);
  // Text: must be set, in the file or the variable.
  SettingKey& Required();
  // Text: must not be empty (a key with a default someone cleared).
  SettingKey& NotEmpty();
  // Text: exactly `length` printable ASCII characters.
  SettingKey& AsciiLength(size_t length);
  // Number: within [low, high].
  SettingKey& Between(double low, double high);
  // Number: finite and at least `low`; `unit` names it in the message ("seconds").
  SettingKey& AtLeast(double low, std::string unit = {});

  const std::string& path() const { return path_; }

 private:
  friend class SettingsSchemaBase;
  struct Rule {
    enum class Kind { Required, NotEmpty, AsciiLength, Between, AtLeast } kind = Kind::Required;
    double low = 0, high = 0;
    size_t length = 0;
    std::string unit;
  };
  SettingKey(std::string path, SettingType type, std::function<void*(void*)> field)
      : path_(std::move(path)), type_(type), field_(std::move(field)) {}
  std::string path_;  // dotted for a key of a nested object: "ads.fillRate"
  SettingType type_;
  std::function<void*(void*)> field_;  // the target struct -> the field
  std::string env_;
  std::vector<Rule> rules_;
};

// The untyped half of SettingsSchema<T>.
class SettingsSchemaBase {
 protected:
  using Check = std::function<bool(const void*, std::string*)>;
  SettingKey& AddKey(std::string path, SettingType type, std::function<void*(void*)> field);
  void AddCheck(Check check);
  // Fills the fields of a default-constructed target; false with the reason.
  bool Fill(void* target, std::string_view jsonText, const std::string& sourceName, std::string* error) const;

 private:
  std::deque<SettingKey> keys_;  // a deque: SettingKey& handed out stays valid
  struct Step {
    int key = -1;  // an index into keys_, or -1 for `check`
    Check check;
  };
  std::vector<Step> steps_;
};

template <class T>
class SettingsSchema : public SettingsSchemaBase {
 public:
  // A key filling a field of T.
  template <class V>
  SettingKey& Key(std::string path, V T::*field) {
    return AddKey(std::move(path), TypeOf<V>(), [field](void* t) -> void* { return &(static_cast<T*>(t)->*field); });
  }
  // A key filling a field of a struct inside T (a key of a nested object).
  template <class G, class V>
  SettingKey& Key(std::string path, G T::*group, V G::*field) {
    return AddKey(std::move(path), TypeOf<V>(),
                  [group, field](void* t) -> void* { return &((static_cast<T*>(t)->*group).*field); });
  }
  // A rule across keys, run after the rules declared before it. It writes
  // its reason to *why (never a secret's value) and returns false to refuse.
  SettingsSchema& Check(std::function<bool(const T&, std::string* why)> check) {
    AddCheck([check = std::move(check)](const void* t, std::string* why) {
      return check(*static_cast<const T*>(t), why);
    });
    return *this;
  }

  // Settings from text; `sourceName` names it in errors. On failure `out` is unchanged.
  bool LoadText(std::string_view jsonText, const std::string& sourceName, T& out, std::string* error = nullptr) const {
    T fresh{};
    if (!Fill(&fresh, jsonText, sourceName, error)) return false;
    out = std::move(fresh);
    return true;
  }

 private:
  template <class V>
  static constexpr SettingType TypeOf() {
    if constexpr (std::is_same_v<V, std::string>) return SettingType::String;
    else if constexpr (std::is_same_v<V, SecretKey>) return SettingType::Secret;
    else if constexpr (std::is_same_v<V, bool>) return SettingType::Bool;
    else if constexpr (std::is_same_v<V, float>) return SettingType::Float;
    else if constexpr (std::is_same_v<V, double>) return SettingType::Double;
    else if constexpr (std::is_same_v<V, uint64_t>) return SettingType::Unsigned;
    else static_assert(sizeof(V) == 0, "a setting is a string, SecretKey, bool, float, double or uint64_t");
  }
};

// The settings file of an assets folder: <assetsDir>/config/settings.json.
std::string SettingsFilePath(const std::string& assetsDir);
// Its text; false with a one-line reason.
bool ReadSettingsFile(const std::string& assetsDir, std::string& text, std::string* error = nullptr);

// The assets folder: `overrideDir` when given (the --assets option), else
// the first of <exe>/assets, <exe>/../assets, <exe>/../../assets and the
// source tree's assets (AppInfo's identity) that holds config/settings.json;
// "" when none does.
std::string FindAssetsDir(const std::string& overrideDir = {});

}  // namespace eng
