#pragma once
// The launch's base services: device settings, the experiment group, the
// first-run flag and the general delayed-call service. The start-up chain that
// brings a launch to play lives with the composition root (game/game_startup).
#include <functional>
#include <string>
#include <type_traits>

#include "core/scene_singleton.h"

namespace farm {

class GameManager : public SceneSingleton<GameManager> {
 public:
  bool DebugMode = false;
  bool useABTest = true;
  std::string TestABType = "A";
  int ABTestType = 1;
  bool isFirstRun = false;

  void Awake() override;

  void SetFirstRun() { isFirstRun = true; }

  // Runs action after `delay` seconds of scaled game time. Cannot be cancelled:
  // the follow-up must re-check that what it touches still exists.
  // The callable lives in the routine's pooled frame: no allocation for its captures.
  template <class F>
  void Delay(float delay, F action) {
    StartRoutine(DelayRoutine(delay, std::move(action)));
  }

  int GetABTestType() const { return ABTestType; }
  std::string GetABTypeString() const;

  // Play has begun (the start-up chain reached its end).
  bool loadCompleted() const { return loadCompleted_; }
  void MarkLoadCompleted() { loadCompleted_ = true; }

 private:
  template <class F>
  static eng::Routine DelayRoutine(float delay, F action) {
    co_await eng::WaitSeconds{delay};
    if constexpr (std::is_same_v<F, Action>) {
      if (!action) co_return;
    }
    action();
  }

  bool loadCompleted_ = false;
};

}  // namespace farm
