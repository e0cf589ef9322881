#include "services/quillmoor_timer.h"

#include <cmath>
#include <string>

#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"

namespace farm {

namespace {
constexpr double kEpoch2022 = 1640995200.0;  // 2022-01-01 00:00 as calendar seconds
}

void QuillmoorTimer::Awake() {
  SceneSingleton<QuillmoorTimer>::Awake();
  if (m_Instance != this) return;
  eng::KeyValueStore& store = eng::KeyValueStore::Main();
  if (store.HoldsText(kGameTimeKey)) {
    // The game only ever stores a number here. Counting on from 0 is all that
    // can be done, but the text is kept for a look by hand and it is said.
    std::string kept = store.KeepAside(kGameTimeKey, store.GetString(kGameTimeKey));
    store.DeleteKey(kGameTimeKey);
    eng::Log::Error("QuillmoorTimer: the stored play time is not a number; kept as " + kept + ", counting from 0");
  }
  int stored = store.GetInt(kGameTimeKey, 0);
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
  // Once a second from a frame: the commit's disk sync happens on the store's thread.
  store.StartFlush();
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
