#pragma once
// Gameplay-wide odds and ends: the player's character object, the equipped
// decoration or pet, the haptic throttle and the one-shot frame-rate check that
// turns real-time shadows off on slow devices. The load order (LoadInit) lives
// with the composition root.
#include <vector>

#include "core/scene_singleton.h"

namespace farm {

class GamePlayManager : public SceneSingleton<GamePlayManager> {
 public:
  eng::Ref<eng::GameObject> myPlayerObject;  // the player's character object (scene data)
  eng::Ref<eng::GameObject> createDeco;       // the decoration or pet spawned for the player
  double hapticTime = -1;                     // real time of the last pulse
  std::vector<eng::Ref<eng::GameObject>> productList;  // laid products not yet caught or stacked
  bool checkFPS = false;
  float checkFPSTime = 0;
  int fpsCheck = 0;
  int fpsCheckCount = 0;
  std::vector<float> fpsList;
  bool lowFPS = false;

  void LoadDeco(int decoNo);
  void AddAnimalProduct(eng::GameObject* product);
  void RemoveAnimalProduct(eng::GameObject* product);
  void HapticTick();
  void Update() override;

  // One step of the frame-rate check for a frame of `frameTime` seconds.
  void CheckFrameRate(float frameTime);

 private:
  void ApplyLowFps();
};

}  // namespace farm
