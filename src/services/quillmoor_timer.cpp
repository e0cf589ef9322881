#include "services/quillmoor_timer.h"

#include <cmath>

#include "platform/device/device.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"

namespace farm {

namespace {
constexpr double kEpoch2022 = 1640995200.0;  // 2022-01-01 00:00 as calendar seconds
}

void QuillmoorTimer::Awake() {
  SceneSingleton<QuillmoorTimer>::Awake();
  if (m_Instance != this) return;
  int stored = eng::KeyValueStore::Main().GetInt(kGameTimeKey, 0);
  if (stored < 0) stored = 0;
  gameTime = stored;
  gameTimeInt = stored;
}

void QuillmoorTimer::Update() {
  if (eng::Time::timeScale > 0) AddPlayTime(eng::Time::unscaledDeltaTime);
}

void QuillmoorTimer::AddPlayTime(double realSeconds) {
  if (!(realSeconds > 0) || !std::isfinite(realSeconds)) return;
  int64_t before = static_cast<int64_t>(gameTime);
  gameTime += realSeconds;
  int64_t now = static_cast<int64_t>(gameTime);
  if (now <= before) return;
  gameTimeInt = now;
  eng::KeyValueStore& store = eng::KeyValueStore::Main();
  store.SetInt(kGameTimeKey, now > INT32_MAX ? INT32_MAX : static_cast<int>(now));
  store.Flush();
}

void QuillmoorTimer::OnApplicationPause(bool paused) {
  if (paused) {
    pauseTime = static_cast<double>(GetCurrentTime());
  } else {
    pausedTime = static_cast<double>(GetCurrentTime()) - pauseTime;
  }
}

int64_t QuillmoorTimer::GetCurrentTime() {
  // The local wall clock read as if it were UTC, so the count follows the
  // device's calendar (as the player sees it), not the zone.
  eng::DateTime local = eng::Device::LocalNow();
  local.utcOffsetMinutes = 0;
  return static_cast<int64_t>(std::floor(eng::Device::ToUnixSeconds(local) - kEpoch2022));
}

}  // namespace farm
