#pragma once
// The game camera: follows the player's farmer at a fixed offset, zooms while
// the farmer idles, glides to a building and back for the facility events, and
// plays the scripted shots (one CameraChange preset at a time).
#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "presentation/camera_change.h"

namespace eng {
class Camera;
class GameObject;
}

namespace farm {

class CameraController : public SceneSingleton<CameraController> {
 public:
  eng::Ref<eng::GameObject> target;          // followed object; the player's farmer when unset
  eng::Vec3 distance{0, 19.0f, -15.0f};      // offset from the target, mode 0
  eng::Vec3 distance2{0, 17.0f, -14.5f};     // mode 1
  float fov2 = 48;                           // field of view in mode 1
  float defaultFov = 42;                     // mode 0: the camera's own at creation
  float lerpTime = 1;                        // follow blend per frame (1 = rigid)
  float targetChangeReadyTime = 1.5f;        // before a glide starts
  float targetChangeTimeIn = 1.0f;           // glide to the building
  float targetChangeWaitTime = 1.0f;         // hold at the building
  float targetChangeTimeOut = 0.5f;          // glide back
  float zoomTime = 1.0f;
  float zoomRateMin = 0.6f, zoomRateMax = 1.35f;
  bool run = true;  // following
  bool zoomIn = false, zoomOut = false;
  float zoomCheckTime = 0, zoomRate = 1;
  int selectMode = 0;
  eng::RoutineHandle focusCo;
  eng::Vec3 initPos{0};
  eng::Vec3 initDistance{0};
  eng::Vec3 lookAhead{0, 0.8f, 2.0f};  // the point looked at, relative to the target
  // Shot presets (null: that shot is skipped and its finish runs at once).
  eng::Ref<CameraChange> introCameraTutorial, introCameraNormal, workerFocusHire, workerFocusUpgrade, wildAnimal,
      costume, wildAnimalBattle, houseExpPreview;
  bool isChange = false;
  eng::Ref<CameraChange> changeCurrent;

  void Awake() override;
  void LateUpdate() override;

  // Puts the camera at target + offset at once (stage load).
  void SetInitPos();
  // Idle zoom in or out; false (and nothing) while not following.
  bool SetZoom(bool enable);
  // Glides to `target2` and back: waits targetChangeReadyTime, glides in over
  // targetChangeTimeIn and calls `arrive`, holds targetChangeWaitTime + timeAdd,
  // glides back over targetChangeTimeOut, then follows again and calls `finish`.
  // A running glide is dropped (its callbacks don't run).
  void FocusTarget(eng::GameObject* target2, float timeAdd, Action arrive, Action finish);
  bool IsTargetChange() const { return focusing_; }
  // Mode 1 uses distance2 and fov2, mode 0 distance and the default field of view.
  void SetCameraTest(int mode);

  // The shots. Each one stops a running shot first (its finish runs), stops
  // following, and follows again before calling `finish`.
  void ChangeIntro();   // first start, with the farmer's own intro
  void ChangeIntro2();  // every other start
  // type 0: a new hire, 1: an upgrade.
  void ShowWorker(eng::GameObject* worker, int type, Action finish);
  void ShowWildAnimal(eng::GameObject* animal, Action finish);
  // The show = false forms leave the hold; `finish` then runs when the way
  // back has ended.
  void ShowWildAnimalBattle(bool show, Action finish = nullptr);
  void ShowCostmeUI(bool show, Action finish = nullptr);
  void ShowAnimalExp(bool show, eng::GameObject* target);
  void ChangeAnimalExpTarget(eng::GameObject* target);
  bool IsChange() const { return isChange; }

  eng::Camera* GetCamera() const;
  // The camera's heading about the vertical axis, degrees 0..360.
  float GetYaw() const;
  const eng::Vec3& Offset() const { return selectMode == 1 ? distance2 : distance; }
  eng::GameObject* FollowTarget();

 private:
  eng::Routine FocusRoutine(eng::Ref<eng::GameObject> target2, float timeAdd, Action arrive, Action finish);
  void Aim();
  eng::Quat FollowRotation() const;
  void ConfigureShots();
  void RunShot(CameraChange* shot, eng::GameObject* target, Action finish);
  void EndShot(CameraChange* shot, Action finish);
  bool focusing_ = false;
  int focusSerial_ = 0;
};

}  // namespace farm
