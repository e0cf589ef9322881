#pragma once
// The game clock every timed piece of gameplay reads, and the calendar numbers
// (day number, seconds since the local 2019-01-01 epoch) behind the daily features.
#include <cstdint>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/scene.h"
#include "platform/device/device.h"

namespace farm {

class TimeManager : public SceneSingleton<TimeManager> {
 public:
  // Running clocks, seconds. Totals are double so that differences taken hours
  // into a session are still exact to the frame; a float total would step in
  // 8 ms increments after a day.
  double gameTime = 0;         // unscaled frame times since the manager started
  double scaledGameTime = 0;   // scaled frame times: the game clock
  float myGameTime = 0;        // this frame's scaled frame time x timeScale
  double pauseTime = 0;        // calendar seconds when the app last went to the background
  double pausedTime = 0;       // seconds spent in the background, last time it came back
  float timeScale = 1;         // the game's own scale (not the engine's)
  eng::Vec3 gravity{0, 0, 0};  // physics gravity at scale 1, read at start

  void Awake() override;
  void Start() override;
  void OnApplicationPause(bool paused) override;

  double GetScaledGameTime() const { return scaledGameTime; }
  double GetGameTime() const { return gameTime; }
  float GetMyTime() const { return myGameTime; }
  float GetTimeScale() const { return timeScale; }
  double GetPausedTime() const { return pausedTime; }

  // Calendar numbers from the device's local clock.
  int GetCurrentDay() const;          // whole days since the epoch, truncated towards zero
  int GetCurrentTime() const;         // whole seconds since the epoch; INT_MIN when beyond int
  int GetNextDayRemainTime() const;   // seconds to the next local midnight, 1..86400

  // Callbacks run once a frame right after the clocks advance. std::function has
  // no equality, so adding hands out a token and removal takes that token.
  int AddTimeControlAction(Action callback);
  void RemoveTimeControlAction(int token);
  size_t timeControlCount() const;

  // Sets the game's time scale and scales the physics gravity with it.
  void SetTimeScale(float scale);

  // One frame of the clocks; the clock system calls it at the start of the frame.
  void Advance(float unscaledDt, float scaledDt);

  // Calendar arithmetic on local calendar fields, ignoring zone and daylight saving.
  static int64_t CalendarSeconds(const eng::DateTime& local);
  static int DayNumber(int64_t calendarSeconds);
  static int RemainToMidnight(int64_t calendarSeconds);

 private:
  void RecordGravity();

  struct TimeControl {
    int token;
    bool removed;
    Action callback;
  };
  std::vector<TimeControl> timeControlList_;
  std::vector<TimeControl> pendingControls_;  // added while the list runs
  int nextToken_ = 1;
  bool runningControls_ = false;
  bool gravityRecorded_ = false;
  bool inBackground_ = false;
};

// Advances the registered TimeManager at FrameBegin, before fixed steps and every
// Update, so that the whole frame reads one value of the game clock.
class GameClockSystem : public eng::SceneSystem {
 public:
  void FrameBegin() override;
  void Attach(TimeManager* tm) { target_ = tm; }
  TimeManager* target() const { return target_.get(); }

 private:
  eng::Ref<TimeManager> target_;
};

}  // namespace farm
