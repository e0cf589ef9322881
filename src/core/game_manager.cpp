#include "core/game_manager.h"

#include "platform/device/device.h"

namespace farm {

void GameManager::Awake() {
  SceneSingleton<GameManager>::Awake();
  if (m_Instance != this) return;
  eng::Device::SetKeepAwake(true);
  eng::Device::SetTargetFrameRate(60);
}

void GameManager::Delay(float delay, Action action) { StartRoutine(DelayRoutine(delay, std::move(action))); }

eng::Routine GameManager::DelayRoutine(float delay, Action action) {
  co_await eng::WaitSeconds{delay};
  if (action) action();
}

std::string GameManager::GetABTypeString() const {
  if (ABTestType == 1) return "A";
  if (ABTestType == 2) return "B";
  return "";
}

}  // namespace farm
