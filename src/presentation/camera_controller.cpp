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
  ConfigureShots();
}

namespace {
// A preset's hold pose: `distance` from its target, looking at `look` (also
// from the target). `hold` may be CameraChange::kHoldUntilExit.
eng::Ref<CameraChange> MakeShot(eng::GameObject* cam, const char* name, eng::Vec3 distance, eng::Vec3 look,
                                float enter, float hold, float exit) {
  auto* c = cam->AddComponent<CameraChange>();
  c->name = name;
  c->distance = distance;
  c->rotate = eng::math::EulerAngles(eng::math::LookRotation(look - distance));
  c->enterTime = enter;
  c->duration = hold;
  c->exitTime = exit;
  return eng::Ref<CameraChange>(c);
}
}  // namespace

void CameraController::ConfigureShots() {
  // Values and reasons: docs/CAMERA.md. Every exit ends on the follow view.
  eng::GameObject* go = gameObject();
  constexpr float kUntilExit = CameraChange::kHoldUntilExit;
  // Openings: cut to high above the farmer, then swoop down to the follow view
  // while turning to keep the farmer in the middle. The first start (input
  // held by the farmer's own intro) also swings round from the side; a later
  // start keeps the heading, since the stick already steers by it.
  introCameraTutorial = MakeShot(go, "IntroTutorial", {16, 38, -24}, {0, 0, 0}, 0, 1.0f, 2.4f);
  introCameraNormal = MakeShot(go, "IntroNormal", {0, 34, -16}, {0, 0, 0}, 0, 0.5f, 1.8f);
  // A new hire: close, low and a little to the side, at the worker's chest.
  workerFocusHire = MakeShot(go, "WorkerHire", {2.5f, 3.4f, -6.5f}, {0, 1.1f, 0}, 0.8f, 1.6f, 0.8f);
  // An upgrade shows the worker with some ground around it for the flash.
  workerFocusUpgrade = MakeShot(go, "WorkerUpgrade", {0, 5.5f, -8.5f}, {0, 0.8f, 0}, 0.8f, 1.4f, 0.8f);
  wildAnimal = MakeShot(go, "WildAnimal", {3, 6, -9}, {0, 0.6f, 0}, 1.0f, 1.5f, 1.0f);
  // The fight: the animal stands a step to the farmer's screen-left; frame both.
  wildAnimalBattle = MakeShot(go, "WildAnimalBattle", {-2, 5, -8}, {-0.5f, 0.8f, 0}, 0.4f, kUntilExit, 0.6f);
  // The wardrobe: near and low in front of the farmer, looking a little below
  // it so the farmer stands above the panel.
  costume = MakeShot(go, "Costume", {0, 3.2f, -9.5f}, {0, -1.3f, 0}, 0.5f, kUntilExit, 0.5f);
  houseExpPreview = MakeShot(go, "HouseExp", {0, 8, -11}, {0, 0.5f, 0}, 1.0f, kUntilExit, 1.0f);
  for (CameraChange* c : {introCameraTutorial.get(), introCameraNormal.get(), workerFocusHire.get(),
                          workerFocusUpgrade.get(), wildAnimal.get(), wildAnimalBattle.get(), costume.get(),
                          houseExpPreview.get()})
    c->exitLook = lookAhead;
}

// ---------------------------------------------------------------- shots

void CameraController::RunShot(CameraChange* shot, eng::GameObject* t, Action finish) {
  if (!shot) {
    if (finish) finish();
    return;
  }
  // Where the shot goes back to: the follow view, or, when it cuts into
  // another shot, wherever that one was going back to. Recording the camera's
  // pose instead would leave a zoom or a half-done shot's angle behind.
  eng::Vec3 backDistance = Offset();
  eng::Quat backRot = FollowRotation();
  if (CameraChange* running = changeCurrent.get()) {
    backDistance = running->startDistance;
    backRot = running->startRot;
    changeCurrent = nullptr;
    running->Stop();  // its finish gives the follow back; this shot takes it again below
  }
  changeCurrent = shot;
  run = false;
  isChange = true;
  zoomIn = zoomOut = false;
  eng::Ref<CameraChange> self(shot);
  eng::Ref<CameraController> me(this);
  shot->ChangeCamera(t, [self, me, finish = std::move(finish)] {
    if (CameraController* c = me.get()) {
      if (c->changeCurrent.get() == self.get()) c->changeCurrent = nullptr;
      // A shot stopped by the next one leaves the camera to it.
      if (!c->changeCurrent) {
        c->run = true;
        c->isChange = false;
      }
    }
    if (finish) finish();
  });
  if (changeCurrent.get() == shot) {
    shot->startDistance = backDistance;
    shot->startRot = backRot;
  }
}

void CameraController::EndShot(CameraChange* shot, Action finish) {
  if (!shot || changeCurrent.get() != shot) {
    if (finish) finish();
    return;
  }
  if (finish) {
    // The show call's own finish runs after the one that gave the follow back.
    Action prev = std::move(shot->finishCallback);
    shot->finishCallback = [prev = std::move(prev), finish = std::move(finish)] {
      if (prev) prev();
      finish();
    };
  }
  shot->ExitChange();
}

void CameraController::ChangeIntro() { RunShot(introCameraTutorial.get(), nullptr, nullptr); }
void CameraController::ChangeIntro2() { RunShot(introCameraNormal.get(), nullptr, nullptr); }

void CameraController::ShowWorker(eng::GameObject* worker, int type, Action finish) {
  RunShot(type == 1 ? workerFocusUpgrade.get() : workerFocusHire.get(), worker, std::move(finish));
}

void CameraController::ShowWildAnimal(eng::GameObject* animal, Action finish) {
  RunShot(wildAnimal.get(), animal, std::move(finish));
}

void CameraController::ShowWildAnimalBattle(bool show, Action finish) {
  if (show) RunShot(wildAnimalBattle.get(), Ports::player().Object(), std::move(finish));
  else EndShot(wildAnimalBattle.get(), std::move(finish));
}

void CameraController::ShowCostmeUI(bool show, Action finish) {
  if (show) RunShot(costume.get(), Ports::player().Object(), std::move(finish));
  else EndShot(costume.get(), std::move(finish));
}

void CameraController::ShowAnimalExp(bool show, eng::GameObject* t) {
  if (show) RunShot(houseExpPreview.get(), t, nullptr);
  else EndShot(houseExpPreview.get(), nullptr);
}

void CameraController::ChangeAnimalExpTarget(eng::GameObject* t) {
  if (CameraChange* c = houseExpPreview.get()) c->SetTarget(t);
}

eng::Camera* CameraController::GetCamera() const { return GetComponent<eng::Camera>(); }

float CameraController::GetYaw() const { return eng::math::Yaw(transform()->rotation()); }

eng::GameObject* CameraController::FollowTarget() {
  if (!target) target = Ports::player().Object();
  return target.get();
}

eng::Quat CameraController::FollowRotation() const {
  // A fixed view down at the target: the heading never changes while following.
  const eng::Vec3 dir = lookAhead - Offset();
  return glm::dot(dir, dir) > 1e-8f ? eng::math::LookRotation(dir) : transform()->rotation();
}

void CameraController::Aim() { transform()->setRotation(FollowRotation()); }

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
  if (!run || isChange) {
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
  // A glide that ends during a shot must not pull the camera off it.
  if (!run || isChange) return;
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
  // One writer of the camera at a time: a running shot ends first.
  while (isChange) co_await eng::NextFrame{};
  run = false;
  zoomIn = zoomOut = false;

  // In: from where the camera is to the building plus the offset.
  eng::Vec3 start = transform()->position();
  double t0 = Clock();
  while (true) {
    const double e = Clock() - t0;
    const eng::Vec3 goal = target2 ? target2->transform()->position() + Offset() : start;
    const float u = targetChangeTimeIn > 0 ? static_cast<float>(e / targetChangeTimeIn) : 1.0f;
    if (!isChange) transform()->setPosition(eng::math::Lerp(start, goal, u));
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
    if (!isChange) transform()->setPosition(eng::math::Lerp(start, goal, u));
    if (e >= targetChangeTimeOut) break;
    co_await eng::NextFrame{};
  }
  focusCo = {};
  focusing_ = false;
  run = true;
  if (finish) finish();
}

}  // namespace farm
