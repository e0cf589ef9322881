#pragma once
// Multipliers that turn gold spent on upgrades into experience:
// experience = facility rate x price x UpgradePlayer (or UpgradeWorker).
#include <string>

#include "core/scene_singleton.h"

namespace farm {

class GoldExpRateInfo : public SceneSingleton<GoldExpRateInfo> {
 public:
  float UpgradeWorker = 0;  // shipped value in gameplay.json
  float UpgradePlayer = 0;

  void Awake() override;
  // Reads the "goldExpRate" section; false (logged) when it is missing or bad.
  bool LoadConfig(const std::string& path);
  bool LoadConfigText(const std::string& jsonText, const std::string& source);
};

}  // namespace farm
