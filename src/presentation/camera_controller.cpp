#include "presentation/camera_controller.h"

#include <algorithm>

#include "core/ports.h"
#include "core/time_manager.h"
#include "platform/core/game_object.h"
#include "platform/random/random.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"

namespace farm {

namespace {
double Clock() { return TimeManager::instance()->GetScaledGameTime(); }
}  // namespace

void CameraController::Awake() {
  SceneSingleton<CameraController>::Awake();
  if (m_Instance != this) return;
  if (eng::Camera* cam = GetCamera()) defaultFov = cam->fieldOfView;
  initPos = transform()->position();
  Aim();
}

eng::Camera* CameraController::GetCamera() const { return GetComponent<eng::Camera>(); }

float CameraController::GetYaw() const { return eng::math::Yaw(transform()->rotation()); }

eng::GameObject* CameraController::FollowTarget() {
  if (!target) target = Ports::player().Object();
  return target.get();
}

void CameraController::ShowCostumeUI(bool enable) {
  costumeView_ = enable;
  zoomIn = zoomOut = false;
  Aim();
  if (eng::GameObject* t = FollowTarget(); t && run) transform()->setPosition(t->transform()->position() + Offset());
}

void CameraController::Aim() {
  // A fixed view down at the target: the heading never changes while following.
  const eng::Vec3 dir = (costumeView_ ? costumeLook : lookAhead) - Offset();
  if (glm::dot(dir, dir) > 1e-8f) transform()->setRotation(eng::math::LookRotation(dir));
}

void CameraController::SetInitPos() {
  Aim();
  initDistance = Offset();
  if (eng::GameObject* t = FollowTarget()) transform()->setPosition(t->transform()->position() + Offset());
}

void CameraController::SetCameraTest(int mode) {
  selectMode = mode == 1 ? 1 : 0;
  if (eng::Camera* cam = GetCamera()) cam->fieldOfView = selectMode == 1 ? fov2 : defaultFov;
  Aim();
}

bool CameraController::SetZoom(bool enable) {
  if (!run) {
    zoomIn = zoomOut = false;
    return false;
  }
  if (enable) {
    zoomIn = true;
    zoomOut = false;
    zoomCheckTime = 0;
    zoomRate = eng::Random::Range(0, 10) > 4 ? zoomRateMax : zoomRateMin;
  } else {
    zoomIn = false;
    zoomOut = true;
    // An interrupted zoom-in goes back from where it got to.
    zoomCheckTime = std::max(0.0f, zoomTime - zoomCheckTime);
  }
  return true;
}

void CameraController::LateUpdate() {
  if (!run) return;
  eng::GameObject* t = FollowTarget();
  if (!t) return;
  const eng::Vec3 tp = t->transform()->position();
  const float dt = eng::Time::deltaTime;
  const float zt = zoomTime > 1e-4f ? zoomTime : 1e-4f;
  eng::Vec3 pos;
  if (zoomIn) {
    zoomCheckTime = std::min(zoomCheckTime + dt, zt);
    pos = tp + distance * (1.0f - (zoomCheckTime / zt) * (1.0f - zoomRate));
  } else if (zoomOut) {
    zoomCheckTime += dt;
    pos = tp + distance * (zoomRate + (1.0f - zoomRate) * std::min(zoomCheckTime / zt, 1.0f));
    if (zoomCheckTime >= zt) zoomOut = false;
  } else {
    const eng::Vec3 cur = transform()->position();
    pos = cur + (tp + Offset() - cur) * eng::math::Clamp01(lerpTime);
  }
  transform()->setPosition(pos);
}

void CameraController::FocusTarget(eng::GameObject* target2, float timeAdd, Action arrive, Action finish) {
  if (focusCo) StopRoutine(focusCo);
  focusCo = {};
  if (focusing_) run = true;  // a dropped glide gives the follow back
  focusing_ = true;
  ++focusSerial_;
  focusCo = StartRoutine(FocusRoutine(target2, timeAdd, std::move(arrive), std::move(finish)));
  if (!focusCo && focusing_) {
    // Refused (the camera's object is off): nothing to show, carry on at once.
    focusing_ = false;
  }
}

eng::Routine CameraController::FocusRoutine(eng::Ref<eng::GameObject> target2, float timeAdd, Action arrive,
                                            Action finish) {
  co_await eng::WaitSeconds(targetChangeReadyTime);
  run = false;
  zoomIn = zoomOut = false;

  // In: from where the camera is to the building plus the offset.
  eng::Vec3 start = transform()->position();
  double t0 = Clock();
  while (true) {
    const double e = Clock() - t0;
    const eng::Vec3 goal = target2 ? target2->transform()->position() + Offset() : start;
    const float u = targetChangeTimeIn > 0 ? static_cast<float>(e / targetChangeTimeIn) : 1.0f;
    transform()->setPosition(eng::math::Lerp(start, goal, u));
    if (e >= targetChangeTimeIn) break;
    co_await eng::NextFrame{};
  }
  if (arrive) arrive();

  const double hold = std::max(0.0, static_cast<double>(targetChangeWaitTime) + timeAdd);
  co_await eng::WaitSeconds(hold);

  // Out: back to the followed target, wherever it is now.
  start = transform()->position();
  t0 = Clock();
  while (true) {
    const double e = Clock() - t0;
    eng::GameObject* f = FollowTarget();
    const eng::Vec3 goal = f ? f->transform()->position() + Offset() : start;
    const float u = targetChangeTimeOut > 0 ? static_cast<float>(e / targetChangeTimeOut) : 1.0f;
    transform()->setPosition(eng::math::Lerp(start, goal, u));
    if (e >= targetChangeTimeOut) break;
    co_await eng::NextFrame{};
  }
  focusCo = {};
  focusing_ = false;
  run = true;
  if (finish) finish();
}

}  // namespace farm
