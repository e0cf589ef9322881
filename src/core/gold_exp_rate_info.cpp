#include "core/gold_exp_rate_info.h"

#include "core/common_func.h"
#include "core/game_config_manager.h"

namespace farm {

namespace {
bool Apply(ConfigSection& s, GoldExpRateInfo& info) {
  s.Read("UpgradeWorker", info.UpgradeWorker);
  s.Read("UpgradePlayer", info.UpgradePlayer);
  s.WarnUnknown({"UpgradeWorker", "UpgradePlayer"});
  return s.errors() == 0;
}
}  // namespace

void GoldExpRateInfo::Awake() {
  SceneSingleton<GoldExpRateInfo>::Awake();
  if (m_Instance != this) return;
  LoadConfig(CommonFunc::ConfigPath("gameplay.json"));
}

bool GoldExpRateInfo::LoadConfig(const std::string& path) {
  ConfigSection s;
  return s.LoadFile(path, "goldExpRate") && Apply(s, *this);
}

bool GoldExpRateInfo::LoadConfigText(const std::string& jsonText, const std::string& source) {
  ConfigSection s;
  return s.LoadText(jsonText, source, "goldExpRate") && Apply(s, *this);
}

}  // namespace farm
