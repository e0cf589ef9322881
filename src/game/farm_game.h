#pragma once
// Puts the game into an application's scene: settings, the store, the engine
// systems the game needs, the managers and the farm; then starts the start-up
// chain. The program, the tests' headless world and the benchmarks share it.
#include <string>

namespace eng {
class Scene;
class RenderSystem;
}  // namespace eng

namespace farm {

struct GameOptions {
  std::string dataDir;    // "" = the user's data directory
  std::string assetsDir;  // "" = found next to the program or in the source tree
  bool openStore = true;  // false: the store stays in memory (tests)
  eng::RenderSystem* render = nullptr;  // the UI draws in its overlay when given
};

// False with a one-line reason the program prints (bad settings, a data
// directory another process holds, an unreadable store).
bool BuildGame(eng::Scene& scene, const GameOptions& options, std::string* error);
// Each part's prefabs and looks, registered by the part's own folder (BuildGame
// does this before the scene file is read).
void RegisterGamePrefabs();
// Orderly exit: the progress is flushed and the store released. False when
// that last flush failed.
bool ShutdownGame();

}  // namespace farm
