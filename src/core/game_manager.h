#pragma once
// Brings a launch from the first frame to play: device settings, the start-up
// chain (ads -> analytics -> attribution -> experiment group -> loaders), then
// LoadComplete starts every gameplay manager in a fixed order. Also the general
// delayed-call service.
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "core/scene_singleton.h"

namespace farm {

class GameManager : public SceneSingleton<GameManager> {
 public:
  bool DebugMode = false;
  bool useABTest = true;
  std::string TestABType = "A";
  int ABTestType = 1;
  bool isFirstRun = false;

  using Loader = std::function<void(Action next)>;

  void Awake() override;
  void OnDestroy() override;

  // Entry point, run once after the scene is built.
  static void OnGameStart();

  void LoadStart();
  void Load(Action action);
  void LoadProcess(std::deque<Loader>& loadList);
  void LoadComplete();
  void SetFirstRun() { isFirstRun = true; }

  // Runs action after `delay` seconds of scaled game time. Cannot be cancelled:
  // the follow-up must re-check that what it touches still exists.
  void Delay(float delay, Action action);

  int GetABTestType() const { return ABTestType; }
  std::string GetABTypeString() const;

  bool loadCompleted() const { return loadCompleted_; }

 private:
  eng::Routine LoadStart2();
  eng::Routine DelayRoutine(float delay, Action action);

  std::deque<Loader> loadList_;
  int logToken_ = 0;
  bool loadCompleted_ = false;
  bool started_ = false;
};

}  // namespace farm
