#pragma once
// The small numbers that tune how the game feels: flight times, carry limits,
// how long gold takes to pour into a lock. Built-in defaults; the values left
// to the level designer (and any overrides) come from assets/config/gameplay.json.
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/customer_setting.h"
#include "core/scene_singleton.h"
#include "platform/render/material.h"

namespace farm {

struct GoldUseTimeInfo {
  int gold = 0;
  float time = 0;
};

class GameConfigManager : public SceneSingleton<GameConfigManager> {
 public:
  int InitialGemAmount = 50;
  int defaultPlayerFeedAmount = 3;
  int defaultPlayerProductAmount = 5;
  int maxAnimalProductAmount = 2;
  float feedProduceDuration = 3;
  float feedPickupDuration = 0.3f;
  float feedPickupInverval = 0.1f;
  float feedPutInverval = 1;
  float productPickupDuration = 0.3f;
  float productPutDuration = 0.3f;
  float productPutInterval = 0.1f;
  float materialToFactoryDuration = 0.3f;
  float materialToFactoryInterval = 0.1f;
  float materialToFactoryHeight = 2;
  float productToInventoryDuration = 0.3f;
  float productToInventoryInterval = 0.1f;
  float productToInventoryHeight = 2;
  float productToCustumerDuration = 0.3f;
  float productToCarDuration = 0.02f;
  int productAmountPerCustomer = 3;
  // Fallbacks for a missing config file; the shipped colours are in gameplay.json.
  eng::Color priceTextDisableColor = eng::Color::Hex(0xFF5A5A);
  eng::Color amountTextDisableColor = eng::Color::Hex(0xFF5A5A);
  std::vector<GoldUseTimeInfo> goldUseTimeInfo;  // ascending gold

  // The store's customer setting as shipped (the store keeps its own copy).
  CustomerSetting customerSetting;

  static constexpr float kDefaultGoldUseTime = 3.0f;

  void Awake() override;

  // Seconds that paying `gold` takes: the time of the first entry whose gold is
  // at least `gold`; 3 s when none is (or the list is empty).
  float GetGoldUseTime(int gold) const;

  // Reads the "gameConfig" and "customerSetting" sections. Fields missing from the
  // file keep their values; problems are logged with the file and key.
  bool LoadConfig(const std::string& path);
  bool LoadConfigText(const std::string& jsonText, const std::string& source);

 private:
  bool Apply(class ConfigSection& config, class ConfigSection& customer);
};

// One object of a JSON config file, read field by field: a missing key leaves the
// target as it is, a key of the wrong type is logged (with file and key) and
// leaves it too. Keeps the JSON library out of the game's headers.
class ConfigSection {
 public:
  ConfigSection();
  ~ConfigSection();
  ConfigSection(const ConfigSection&);
  ConfigSection& operator=(const ConfigSection&);

  // The object under `section` of the file ("" = the whole file). False, logged,
  // when the file is missing or not JSON or the section is not an object; a
  // missing section is only logged when `required`.
  bool LoadFile(const std::string& path, const std::string& section, bool required = true);
  bool LoadText(const std::string& text, const std::string& source, const std::string& section,
                bool required = true);
  bool valid() const;
  bool Has(const char* key) const;
  const std::string& where() const { return where_; }

  void Read(const char* key, int& v);
  void Read(const char* key, float& v);
  void Read(const char* key, std::string& v);
  // "#RRGGBB", "#RRGGBBAA" or [r, g, b(, a)] in 0..1.
  void Read(const char* key, eng::Color& v);
  // The objects of an array; entries that are not objects are logged and left out.
  // `present` tells whether the key was there and an array.
  std::vector<ConfigSection> ReadArray(const char* key, bool* present = nullptr);
  // The object under `key`; false (logged when present but not an object) otherwise.
  bool ReadObject(const char* key, ConfigSection& out);
  // The JSON text of the value under `key`, for readers that take text.
  bool ReadRawJson(const char* key, std::string& out) const;
  // Logs every key that is not in `known` (catches misspelt settings).
  void WarnUnknown(std::initializer_list<const char*> known) const;

  int errors() const { return errors_; }
  void Error(const std::string& msg);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::string where_;
  int errors_ = 0;
};

}  // namespace farm
