#pragma once
// One scripted camera shot: moves the camera in to a target, holds on it, and
// moves back out to where it was relative to the farmer. Several live on the
// camera object; CameraController picks one at a time.
#include <limits>
#include <string>

#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
}

namespace farm {

class CameraChange : public eng::Component {
 public:
  static constexpr float kHoldUntilExit = std::numeric_limits<float>::infinity();

  std::string name;
  eng::Ref<eng::GameObject> target;  // held on; the farmer when unset
  eng::Vec3 distance{0};             // camera offset from the target while holding
  eng::Vec3 rotate{0};               // camera Euler angles (degrees) while holding
  float enterTime = 1;               // 0 or less: cut straight to the hold
  float duration = 1;                // hold; kHoldUntilExit waits for ExitChange
  float exitTime = 1;
  // Looked at on the way out, relative to the farmer: the follow view's own
  // point, so the last frame of the exit meets the follow rotation.
  eng::Vec3 exitLook{0};

  int state = 0;  // 0 enter, 1 hold, 2 exit
  double time = 0;
  eng::Vec3 startDistance{0};  // camera minus farmer when the shot began
  eng::Quat startRot{1, 0, 0, 0};
  eng::Vec3 currentPos{0};  // pose at the start of the current phase
  eng::Quat currentRot{1, 0, 0, 0};
  bool applyRotate = false;
  Action finishCallback;

  // Starts (or restarts) the shot on `target` (null: the farmer); `finish`
  // runs once the exit has ended.
  void ChangeCamera(eng::GameObject* target, Action finish);
  // Leaves the hold (or the way in) now, back to the follow pose.
  void ExitChange();
  // Ends the shot where the camera is; its pending finish runs now.
  void Stop();
  void SetTarget(eng::GameObject* t) { target = t; }
  bool running() const { return static_cast<bool>(routine_); }

 private:
  eng::Routine Run();
  void BeginPhase(int s);
  eng::Vec3 TargetPos() const;
  eng::Vec3 PlayerPos() const;
  eng::RoutineHandle routine_;
  int serial_ = 0;     // which start the running routine belongs to
  bool ended_ = false;  // the routine ran to its end inside StartRoutine
};

}  // namespace farm
