#include "stage/stage_manager.h"

#include <chrono>
#include <string>

#include "core/game_message_process.h"
#include "core/ports.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/time.h"
#include "stage/facility.h"
#include "stage/looks/coin_flight.h"
#include "stage/stage.h"
#include "stage/stage_object_contact.h"

#include "presentation/camera_controller.h"

namespace farm {

namespace {
double Now() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}
// The glide's timings when no camera controller is there to fly it.
constexpr double kGlideReady = 1.5, kGlideIn = 1.0, kGlideWait = 1.0, kGlideOut = 0.5;
}  // namespace

void StageManager::Start() {
  const double t0 = Now();
  meshRenderers.clear();
  std::vector<eng::MeshRenderer*> all = gameObject()->GetComponentsInChildren<eng::MeshRenderer>(true);
  for (eng::MeshRenderer* r : all) {
    if (!r->receiveShadows()) continue;
    if (r->gameObject()->GetComponentInParent<Stage>()) continue;  // a stage's own
    meshRenderers.emplace_back(r);
  }
  eng::Log::Info("StageManager GetRenderer " + std::to_string(Now() - t0));
}

void StageManager::AddStage(Stage* stage) {
  if (!stage || GetStageIndex(stage) >= 0) return;
  stageList.emplace_back(stage);
}

void StageManager::LoadInfo() {
  for (size_t i = 0; i < stageList.size(); ++i)
    if (Stage* s = stageList[i].get()) s->LoadInfo(static_cast<int>(i) + 1);
  Ports::hud().PriceTextUpdate();
}

Stage* StageManager::GetStage(int index) const {
  if (index < 0 || index >= stageCount()) return nullptr;
  return stageList[static_cast<size_t>(index)].get();
}

int StageManager::GetStageIndex(const Stage* stage) const {
  if (!stage) return -1;
  for (size_t i = 0; i < stageList.size(); ++i)
    if (stageList[i].get() == stage) return static_cast<int>(i);
  return -1;
}

Stage* StageManager::GetCurrentStage() const {
  return GetStage(UserDataManager::instance()->StageNo() - 1);
}

// ---- facility events ----

void StageManager::AddFacilityUnlockEvent(FacilityUnlockEvent evt) {
  if (!EnableCameraChange) return;
  for (FacilityUnlockEvent& queued : eventList) {
    if (queued.facility.get() != evt.facility.get()) continue;
    if (queued.state != evt.state) queued.callback2 = evt.callback;
    return;
  }
  eventList.push_back(std::move(evt));
}

void StageManager::SetProcessEvtWait(bool wait) {
  if (wait) ++processEvtWait;
  else if (processEvtWait > 0) --processEvtWait;
}

bool StageManager::IsEventWait() const { return processEvtWait == 0 && !processEvt && eventList.empty(); }

void StageManager::LateUpdate() {
  if (processEvtWait != 0 || processEvt || eventList.empty()) return;
  processEvt = true;
  current_ = std::move(eventList.front());
  eventList.pop_front();
  ShowEvent();
}

void StageManager::ShowEvent() {
  ++eventsShown_;
  const int serial = ++eventSerial_;
  Ports::player().SetMoveStop(true);
  const float stay = current_.callback2 ? 0.0f : -1.0f;
  eng::Ref<StageManager> self(this);
  auto arrive = [self, serial] {
    if (self && self->eventSerial_ == serial) self->OnEventArrive();
  };
  auto finish = [self, serial] {
    if (self && self->eventSerial_ == serial) self->OnEventFinish();
  };
  if (CameraController* cc = CameraController::Find()) {
    cc->FocusTarget(current_.cameraTarget.get(), stay, arrive, finish);
    return;
  }
  // No camera to fly: keep the same rhythm so holds and callbacks behave alike.
  StartRoutine([](double wait, Action a, Action f) -> eng::Routine {
    co_await eng::WaitSeconds{kGlideReady + kGlideIn};
    a();
    if (wait > 0) co_await eng::WaitSeconds{wait};
    co_await eng::WaitSeconds{kGlideOut};
    f();
  }(kGlideWait + stay, arrive, finish));
}

void StageManager::OnEventArrive() {
  if (Action cb = std::move(current_.callback)) {
    current_.callback = nullptr;
    cb();
  }
  if (Action cb = std::move(current_.callback2)) {
    current_.callback2 = nullptr;
    cb();
  }
}

void StageManager::OnEventFinish() {
  if (Action cb = std::move(current_.callbackFinish)) {
    current_.callbackFinish = nullptr;
    cb();
  }
  Ports::player().SetMoveStop(false);
  if (eventList.empty()) {
    processEvt = false;
    current_ = FacilityUnlockEvent{};
    Ports::mission().CheckUnlock();
    return;
  }
  current_ = std::move(eventList.front());
  eventList.pop_front();
  ShowEvent();
}

// ---- held-back unlock checks ----

void StageManager::AddUnlockCheckList(Facility* facility) {
  if (!facility) return;
  for (const auto& f : unlockCheckList)
    if (f.get() == facility) return;
  unlockCheckList.emplace_back(facility);
}

void StageManager::CheckUnlockList() {
  // By index: a check may add members.
  for (size_t i = 0; i < unlockCheckList.size(); ++i)
    if (Facility* f = unlockCheckList[i].get()) f->CheckUnlock();
}

// ---- build-enable pointer ----

void StageManager::AddBuildEnableFacility(const FacilityBuildEnableInfo& info) {
  if (!info.facility || IsBuildEnable(info.facility.get())) return;
  buildEnableList.push_back(info);
}

void StageManager::RemoveBuildEnableFacility(Facility* facility) {
  for (size_t i = 0; i < buildEnableList.size(); ++i) {
    if (buildEnableList[i].facility.get() == facility) {
      buildEnableList.erase(buildEnableList.begin() + static_cast<long>(i));
      return;
    }
  }
}

bool StageManager::IsBuildEnable(const Facility* facility) const {
  for (const auto& e : buildEnableList)
    if (e.facility.get() == facility) return true;
  return false;
}

void StageManager::Update() {
  buildEnableCheckTime += eng::Time::deltaTime;
  if (buildEnableCheckTime < kBuildEnableInterval) return;
  buildEnableCheckTime = 0;
  UpdateBuildEnable();
}

void StageManager::UpdateBuildEnable() {
  UserDataManager* udm = UserDataManager::Find();
  const int gold = udm ? udm->Gold() : 0;
  int best = kBuildEnableCeiling;
  Facility* choice = nullptr;
  for (const FacilityBuildEnableInfo& e : buildEnableList) {
    Facility* f = e.facility.get();
    if (!f || !f->gameObject()->activeInHierarchy()) continue;
    int remaining = e.price;
    if (udm)
      if (const auto rec = udm->GetStageObjectInfo(f->GetObjectIndex())) remaining = e.price - rec->goldAmount;
    if (gold >= remaining && remaining < best) {
      choice = f;
      best = e.price;
    }
  }
  buildEnableFacility_ = choice;
  buildEnableTarget_ = choice ? choice->GetCameraTarget() : nullptr;
}

// ---- shadows ----

void StageManager::SetRendererShadow(bool enable) {
  for (const auto& r : meshRenderers)
    if (eng::MeshRenderer* m = r.get()) m->set_receiveShadows(enable);
  for (const auto& s : stageList)
    if (Stage* st = s.get()) st->SetRendererShadow(enable);
}

void StageManager::HudGoldNotEnough() {
  ++goldNotEnough_;
  Ports::hud().GoldNotEnough();
}

void StageManager::HudSetExp(float prevExp, int prevLv) const {
  if (Ports::hud().SetExp(prevExp, prevLv)) return;
  // No gauge: the level-up message still has to reach the facilities.
  if (prevLv < UserDataManager::instance()->Lv())
    GameMessageProcess::Send(MessageDefine::UpgradePlayerLv);
}

void StageManager::ThrowCoin(const eng::Vec3& from, const eng::Vec3& to) {
  if (Ports::factory().ThrowCoin(from, to)) return;
  CoinFlight::ThrowPooled(*this, from, to);
}

}  // namespace farm
