#include "core/game_config_manager.h"

#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>

#include "core/common_func.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"

namespace farm {

// ---- ConfigSection ----

struct ConfigSection::Impl {
  eng::OrderedJson obj;
};

ConfigSection::ConfigSection() : impl_(std::make_unique<Impl>()) {}
ConfigSection::~ConfigSection() = default;
ConfigSection::ConfigSection(const ConfigSection& o)
    : impl_(std::make_unique<Impl>(*o.impl_)), where_(o.where_), errors_(o.errors_) {}
ConfigSection& ConfigSection::operator=(const ConfigSection& o) {
  if (this != &o) {
    *impl_ = *o.impl_;
    where_ = o.where_;
    errors_ = o.errors_;
  }
  return *this;
}

void ConfigSection::Error(const std::string& msg) {
  ++errors_;
  eng::Log::Error(where_ + ": " + msg);
}

bool ConfigSection::LoadFile(const std::string& path, const std::string& section, bool required) {
  std::string text;
  if (!CommonFunc::ReadTextFile(path, text)) {
    where_ = path;
    impl_->obj = eng::OrderedJson();
    Error("cannot read the file");
    return false;
  }
  return LoadText(text, path, section, required);
}

bool ConfigSection::LoadText(const std::string& text, const std::string& source, const std::string& section,
                             bool required) {
  impl_->obj = eng::OrderedJson();
  where_ = source;
  eng::OrderedJson doc;
  eng::JsonError err;
  if (!eng::ParseJsonText(text, doc, &err)) {
    Error("not valid JSON: " + err.message);
    return false;
  }
  if (!section.empty()) {
    where_ = source + " " + section;
    if (!doc.is_object() || !doc.contains(section)) {
      if (required) Error("missing");
      return false;
    }
    doc = std::move(doc[section]);
  }
  if (!doc.is_object()) {
    Error("not an object");
    return false;
  }
  impl_->obj = std::move(doc);
  return true;
}

bool ConfigSection::valid() const { return impl_->obj.is_object(); }

bool ConfigSection::Has(const char* key) const { return valid() && impl_->obj.contains(key); }

void ConfigSection::Read(const char* key, int& v) {
  if (!Has(key)) return;
  const auto& j = impl_->obj[key];
  if (j.is_number_integer() && j.get<long long>() >= INT32_MIN && j.get<long long>() <= INT32_MAX) {
    v = j.get<int>();
  } else if (j.is_number_unsigned() && j.get<unsigned long long>() <= INT32_MAX) {
    v = j.get<int>();
  } else {
    Error(std::string(key) + ": expected a whole number in the int range, got " + j.dump());
  }
}

void ConfigSection::Read(const char* key, float& v) {
  if (!Has(key)) return;
  const auto& j = impl_->obj[key];
  double d = j.is_number() ? j.get<double>() : NAN;
  if (std::isfinite(d) && std::fabs(d) <= 3.4e38) {
    v = static_cast<float>(d);
  } else {
    Error(std::string(key) + ": expected a number, got " + j.dump());
  }
}

void ConfigSection::Read(const char* key, std::string& v) {
  if (!Has(key)) return;
  const auto& j = impl_->obj[key];
  if (j.is_string()) {
    v = j.get<std::string>();
  } else {
    Error(std::string(key) + ": expected a string, got " + j.dump());
  }
}

namespace {
bool ParseHexColor(const std::string& s, eng::Color& out) {
  if (s.size() != 7 && s.size() != 9) return false;
  if (s[0] != '#') return false;
  for (size_t i = 1; i < s.size(); ++i)
    if (!std::isxdigit(static_cast<unsigned char>(s[i]))) return false;
  unsigned long v = std::strtoul(s.c_str() + 1, nullptr, 16);
  if (s.size() == 7) {
    out = eng::Color::Hex(static_cast<unsigned>(v));
  } else {
    out = eng::Color::Hex(static_cast<unsigned>(v >> 8), static_cast<float>(v & 0xff) / 255.0f);
  }
  return true;
}
}  // namespace

void ConfigSection::Read(const char* key, eng::Color& v) {
  if (!Has(key)) return;
  const auto& j = impl_->obj[key];
  eng::Color c;
  bool ok = false;
  if (j.is_string()) {
    ok = ParseHexColor(j.get<std::string>(), c);
  } else if (j.is_array() && (j.size() == 3 || j.size() == 4)) {
    ok = true;
    float ch[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < j.size(); ++i) {
      if (!j[i].is_number() || !(j[i].get<double>() >= 0 && j[i].get<double>() <= 1)) ok = false;
      if (ok) ch[i] = j[i].get<float>();
    }
    c = eng::Color(ch[0], ch[1], ch[2], ch[3]);
  }
  if (ok) {
    v = c;
  } else {
    Error(std::string(key) + ": expected \"#RRGGBB\", \"#RRGGBBAA\" or [r, g, b, a] in 0..1, got " + j.dump());
  }
}

std::vector<ConfigSection> ConfigSection::ReadArray(const char* key, bool* present) {
  std::vector<ConfigSection> out;
  if (present) *present = false;
  if (!Has(key)) return out;
  const auto& j = impl_->obj[key];
  if (!j.is_array()) {
    Error(std::string(key) + ": expected an array, got " + j.dump());
    return out;
  }
  if (present) *present = true;
  for (size_t i = 0; i < j.size(); ++i) {
    ConfigSection s;
    s.where_ = where_ + "." + key + "[" + std::to_string(i) + "]";
    if (!j[i].is_object()) {
      Error(std::string(key) + "[" + std::to_string(i) + "]: expected an object, got " + j[i].dump());
      continue;
    }
    s.impl_->obj = j[i];
    out.push_back(std::move(s));
  }
  return out;
}

bool ConfigSection::ReadObject(const char* key, ConfigSection& out) {
  if (!Has(key)) return false;
  const auto& j = impl_->obj[key];
  if (!j.is_object()) {
    Error(std::string(key) + ": expected an object, got " + j.dump());
    return false;
  }
  out.impl_->obj = j;
  out.where_ = where_ + (where_.empty() ? "" : ".") + key;
  out.errors_ = 0;
  return true;
}

bool ConfigSection::ReadRawJson(const char* key, std::string& out) const {
  if (!Has(key)) return false;
  out = impl_->obj[key].dump();
  return true;
}

void ConfigSection::WarnUnknown(std::initializer_list<const char*> known) const {
  if (!valid()) return;
  for (auto it = impl_->obj.begin(); it != impl_->obj.end(); ++it) {
    bool found = false;
    for (const char* k : known)
      if (it.key() == k) found = true;
    if (!found) eng::Log::Warning(where_ + ": unknown key \"" + it.key() + "\"");
  }
}

// ---- GameConfigManager ----

void GameConfigManager::Awake() {
  SceneSingleton<GameConfigManager>::Awake();
  if (m_Instance != this) return;
  LoadConfig(CommonFunc::ConfigPath("gameplay.json"));
}

float GameConfigManager::GetGoldUseTime(int gold) const {
  for (const GoldUseTimeInfo& info : goldUseTimeInfo)
    if (info.gold >= gold) return info.time;
  return kDefaultGoldUseTime;
}

bool GameConfigManager::LoadConfig(const std::string& path) {
  std::string text;
  if (!CommonFunc::ReadTextFile(path, text)) {
    eng::Log::Error(path + ": cannot read the file; gameplay settings keep their built-in values");
    return false;
  }
  return LoadConfigText(text, path);
}

bool GameConfigManager::LoadConfigText(const std::string& jsonText, const std::string& source) {
  ConfigSection config, customer;
  if (!config.LoadText(jsonText, source, "gameConfig")) return false;
  customer.LoadText(jsonText, source, "customerSetting", false);
  return Apply(config, customer);
}

bool GameConfigManager::Apply(ConfigSection& c, ConfigSection& cs) {
  c.Read("InitialGemAmount", InitialGemAmount);
  c.Read("defaultPlayerFeedAmount", defaultPlayerFeedAmount);
  c.Read("defaultPlayerProductAmount", defaultPlayerProductAmount);
  c.Read("maxAnimalProductAmount", maxAnimalProductAmount);
  c.Read("feedProduceDuration", feedProduceDuration);
  c.Read("feedPickupDuration", feedPickupDuration);
  c.Read("feedPickupInverval", feedPickupInverval);
  c.Read("feedPutInverval", feedPutInverval);
  c.Read("productPickupDuration", productPickupDuration);
  c.Read("productPutDuration", productPutDuration);
  c.Read("productPutInterval", productPutInterval);
  c.Read("materialToFactoryDuration", materialToFactoryDuration);
  c.Read("materialToFactoryInterval", materialToFactoryInterval);
  c.Read("materialToFactoryHeight", materialToFactoryHeight);
  c.Read("productToInventoryDuration", productToInventoryDuration);
  c.Read("productToInventoryInterval", productToInventoryInterval);
  c.Read("productToInventoryHeight", productToInventoryHeight);
  c.Read("productToCustumerDuration", productToCustumerDuration);
  c.Read("productToCarDuration", productToCarDuration);
  c.Read("productAmountPerCustomer", productAmountPerCustomer);
  c.Read("priceTextDisableColor", priceTextDisableColor);
  c.Read("amountTextDisableColor", amountTextDisableColor);

  bool present = false;
  std::vector<ConfigSection> entries = c.ReadArray("goldUseTimeInfo", &present);
  if (present) {
    std::vector<GoldUseTimeInfo> list;
    for (ConfigSection& e : entries) {
      GoldUseTimeInfo info;
      bool complete = e.Has("gold") && e.Has("time");
      e.Read("gold", info.gold);
      e.Read("time", info.time);
      e.WarnUnknown({"gold", "time"});
      if (!complete || e.errors() > 0) {
        c.Error("goldUseTimeInfo: an entry needs a whole \"gold\" and a \"time\"; entry left out");
        continue;
      }
      if (!(info.time > 0)) {
        // A zero-length payment would divide by zero in the paying curve.
        c.Error("goldUseTimeInfo: time must be above 0 (gold " + std::to_string(info.gold) + "); entry left out");
        continue;
      }
      if (!list.empty() && info.gold <= list.back().gold)
        c.Error("goldUseTimeInfo: gold must ascend (" + std::to_string(info.gold) + " after " +
                std::to_string(list.back().gold) + "); later entries may never be reached");
      list.push_back(info);
    }
    goldUseTimeInfo = std::move(list);
  }
  c.WarnUnknown({"InitialGemAmount", "defaultPlayerFeedAmount", "defaultPlayerProductAmount",
                 "maxAnimalProductAmount", "feedProduceDuration", "feedPickupDuration", "feedPickupInverval",
                 "feedPutInverval", "productPickupDuration", "productPutDuration", "productPutInterval",
                 "materialToFactoryDuration", "materialToFactoryInterval", "materialToFactoryHeight",
                 "productToInventoryDuration", "productToInventoryInterval", "productToInventoryHeight",
                 "productToCustumerDuration", "productToCarDuration", "productAmountPerCustomer",
                 "priceTextDisableColor", "amountTextDisableColor", "goldUseTimeInfo"});

  cs.Read("customerMaxAmount", customerSetting.customerMaxAmount);
  cs.Read("moveSpeedWait", customerSetting.moveSpeedWait);
  cs.Read("moveSpeedBuy", customerSetting.moveSpeedBuy);
  cs.Read("buyWaitTime", customerSetting.buyWaitTime);
  cs.WarnUnknown({"customerMaxAmount", "moveSpeedWait", "moveSpeedBuy", "buyWaitTime"});
  return c.errors() == 0 && cs.errors() == 0;
}

}  // namespace farm
