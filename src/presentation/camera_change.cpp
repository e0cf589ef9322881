/*
 * Runs one camera shot as a coroutine that moves through three states: enter, hold and exit.
 * ChangeCamera records the way back and starts Run, which places the camera once a frame;
 * BeginPhase resets the phase clock and stores the pose that the next blend starts from.
 * ExitChange switches to the exit phase and leaves Run to finish the move, while Stop ends the
 * routine at once. Both endings run the finish callback.
 */
#include "presentation/camera_change.h"

#include <algorithm>

#include "core/ports.h"
#include "core/time_manager.h"
#include "platform/core/game_object.h"

namespace farm {

namespace {
double Clock() { return TimeManager::instance()->GetScaledGameTime(); }
}  // namespace

eng::Vec3 CameraChange::PlayerPos() const {
  eng::GameObject* p = Ports::player().Object();
  // Without a farmer, this is the point that lies startDistance behind the camera's position, so
  // ChangeCamera's subtraction gives startDistance back.
  return p ? p->transform()->position() : transform()->position() - startDistance;
}

eng::Vec3 CameraChange::TargetPos() const {
  if (eng::GameObject* t = target.get()) return t->transform()->position();
  return PlayerPos();
}

void CameraChange::BeginPhase(int s) {
  state = s;
  time = 0;
  currentPos = transform()->position();
  currentRot = transform()->rotation();
}

void CameraChange::ChangeCamera(eng::GameObject* t, Action finish) {
  // A restart drops the old finish unrun: the caller replaced it.
  if (routine_) StopRoutine(routine_);
  routine_ = {};
  target = t ? t : Ports::player().Object();
  finishCallback = std::move(finish);
  // Taken before the cut below moves the camera, as the exit returns to this offset and rotation.
  startDistance = transform()->position() - PlayerPos();
  startRot = transform()->rotation();
  applyRotate = false;
  BeginPhase(0);
  if (enterTime <= 0) {
    transform()->setPosition(TargetPos() + distance);
    transform()->setRotation(eng::math::Euler(rotate));
    BeginPhase(1);
  }
  const int serial = ++serial_;
  ended_ = false;
  eng::RoutineHandle h = StartRoutine(Run());
  // A shot with no time at all has already ended inside StartRoutine.
  if (serial_ == serial && !ended_) routine_ = h;
  // Refused (the camera's object is off): nothing to show, carry on at once.
  if (!h && serial_ == serial && !ended_) Stop();
}

void CameraChange::ExitChange() {
  if (!routine_ || state == 2) return;
  BeginPhase(2);
  applyRotate = eng::math::Angle(eng::math::Euler(rotate), startRot) > 0.01f;
}

void CameraChange::Stop() {
  if (routine_) StopRoutine(routine_);
  routine_ = {};
  ++serial_;
  // Moved out before it runs, so a callback that starts this shot again keeps its new finish.
  if (Action f = std::move(finishCallback)) {
    finishCallback = nullptr;
    f();
  }
}

eng::Routine CameraChange::Run() {
  const int serial = serial_;
  double last = Clock();
  const eng::Quat holdRot = eng::math::Euler(rotate);
  while (true) {
    const double now = Clock();
    time += now - last;
    last = now;
    if (state == 0) {
      const float u = enterTime > 0 ? eng::math::Clamp01(static_cast<float>(time / enterTime)) : 1.0f;
      // The goal is read anew each frame, so a moving target is still met at u = 1.
      transform()->setPosition(currentPos + (TargetPos() + distance - currentPos) * u);
      transform()->setRotation(eng::math::Slerp(currentRot, holdRot, u));
      if (time >= enterTime) BeginPhase(1);
    }
    if (state == 1) {
      transform()->setPosition(TargetPos() + distance);
      transform()->setRotation(holdRot);
      // kHoldUntilExit is infinity, which time never reaches, so such a hold doesn't end by
      // itself.
      if (time >= duration) ExitChange();
    }
    if (state == 2) {
      const float u = exitTime > 0 ? eng::math::Clamp01(static_cast<float>(time / exitTime)) : 1.0f;
      const eng::Vec3 pp = PlayerPos();
      const eng::Vec3 pos = currentPos + (pp + startDistance - currentPos) * u;
      transform()->setPosition(pos);
      if (applyRotate) {
        const eng::Vec3 dir = pp + exitLook - pos;
        if (glm::dot(dir, dir) > 1e-8f) transform()->setRotation(eng::math::LookRotation(dir));
      }
      if (time >= exitTime) break;
    }
    co_await eng::NextFrame{};
  }
  // With applyRotate false the exit didn't turn the camera; this sets the exact starting rotation
  // either way.
  transform()->setRotation(startRot);
  if (serial_ == serial) {
    routine_ = {};
    ended_ = true;
  }
  if (Action f = std::move(finishCallback)) {
    finishCallback = nullptr;
    f();
  }
}

}  // namespace farm
