#pragma once
// The start-up chain that brings a launch from its first frame to play: ads ->
// analytics -> attribution -> experiment group -> loaders, then LoadComplete
// loads the progress and LoadInit starts every gameplay part in a fixed order.
#include <deque>
#include <functional>

#include "core/scene_singleton.h"

namespace farm {

class GameStartup : public SceneSingleton<GameStartup> {
 public:
  using Loader = std::function<void(Action next)>;

  void Awake() override;
  void OnDestroy() override;

  // Entry point, run once after the scene is built.
  static void OnGameStart();

  void LoadStart();
  using SceneSingleton<GameStartup>::Load;
  void Load();
  void LoadProcess(std::deque<Loader>& loadList);
  void LoadComplete();
  // Every gameplay part's load, in order.
  void LoadInit();

  // Progression events for each level gained.
  void EventLvUp(int prevLv, int currentLv);

 private:
  eng::Routine LoadStart2();

  std::deque<Loader> loadList_;
  int logToken_ = 0;
  bool started_ = false;
};

}  // namespace farm
