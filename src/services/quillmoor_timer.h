#pragma once
// Total play time across runs, carried by every server event. Counts real
// time while the game runs (not while the time scale is 0) and stores the
// whole seconds under "QuillmoorGameTime" each time they grow.
#include <cstdint>

#include "core/scene_singleton.h"

namespace farm {

class QuillmoorTimer : public QuillmoorUtil::SceneSingleton<QuillmoorTimer> {
 public:
  static constexpr const char* kGameTimeKey = "QuillmoorGameTime";

  // Seconds of play. Double, not float: a float total stops advancing by
  // 1/60 s steps after a few days of play.
  double gameTime = 0;
  int64_t gameTimeInt = 0;  // whole seconds as last stored
  double pauseTime = 0;     // GetCurrentTime() when the app went to the background
  double pausedTime = 0;    // length of the last stay in the background, seconds

  void Awake() override;
  void Update() override;
  void OnApplicationPause(bool paused) override;

  double GetGameTime() const { return gameTime; }
  double GetPausedTime() const { return pausedTime; }
  // Whole seconds from 2022-01-01 00:00 to the device's local now.
  static int64_t GetCurrentTime();

  // One frame's worth of play: what Update adds. Stores when a second is crossed.
  void AddPlayTime(double realSeconds);
};

}  // namespace farm
