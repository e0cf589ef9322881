#pragma once
// Gameplay-wide odds and ends: the player's character, the equipped decoration
// or pet, the haptic throttle, level-up progression events and the one-shot
// frame-rate check that turns real-time shadows off on slow devices.
#include <vector>

#include "core/scene_singleton.h"

namespace farm {

class Player;

class GamePlayManager : public SceneSingleton<GamePlayManager> {
 public:
  eng::Ref<eng::GameObject> myPlayerObject;  // the player's character object (scene data)
  eng::Ref<eng::GameObject> createDeco;       // the decoration or pet spawned for the player
  double hapticTime = -1;                     // real time of the last pulse
  std::vector<eng::Ref<eng::GameObject>> productList;  // nothing adds to it
  bool checkFPS = false;
  float checkFPSTime = 0;
  int fpsCheck = 0;
  int fpsCheckCount = 0;
  std::vector<float> fpsList;
  bool lowFPS = false;

  // The player's farmer: the Player on myPlayerObject, or null.
  Player* GetMyPlayer() const;

  void LoadInit();
  void LoadDeco(int decoNo);
  void HapticTick();
  void EventLvUp(int prevLv, int currentLv);
  void Update() override;

  // One step of the frame-rate check for a frame of `frameTime` seconds.
  void CheckFrameRate(float frameTime);

 private:
  void ApplyLowFps();
};

}  // namespace farm
