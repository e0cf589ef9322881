#include "core/game_manager.h"

#include "platform/device/device.h"

namespace farm {

void GameManager::Awake() {
  SceneSingleton<GameManager>::Awake();
  if (m_Instance != this) return;
  eng::Device::SetKeepAwake(true);
  eng::Device::SetTargetFrameRate(60);
}

std::string GameManager::GetABTypeString() const {
  if (ABTestType == 1) return "A";
  if (ABTestType == 2) return "B";
  return "";
}

}  // namespace farm
