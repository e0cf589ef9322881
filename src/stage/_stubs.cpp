// Temporary definitions so the headers link while the bodies are written.
#include "stage/facility.h"
#include "stage/facility_door.h"
#include "stage/facility_upgrade.h"
#include "stage/gold_use_process.h"
#include "stage/scene_loader.h"
#include "stage/stage.h"
#include "stage/stage_door_product_refresh.h"
#include "stage/stage_init_gold.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_info_collider.h"
#include "stage/stage_object_lock.h"

namespace farm {

void StageObjectBase::SetStage(Stage* s) { stage = s; }
void StageObjectBase::SetExpRate() {}
void StageObjectBase::Load() {}

void StageObjectContact::SetCallback(Action start, Action finish) {
  callbackStart = std::move(start);
  callbackFinish = std::move(finish);
}
void StageObjectContact::SetGauge(float g) { currentGauge = targetGauge = g; }
void StageObjectContact::SetGauge2(float g) { targetGauge = g; }
void StageObjectContact::Awake() {}
void StageObjectContact::Update() {}
void StageObjectContact::OnTriggerEnter(eng::Collider&) {}
void StageObjectContact::OnTriggerExit(eng::Collider&) {}
void StageObjectContact::Draw() {}
Player* PlayerOfCollider(eng::Collider&) { return nullptr; }

void StageObjectInfoCollider::SetCallback(std::function<void(const eng::Vec3&)> start, std::function<void()> finish) {
  callbackStart = std::move(start);
  callbackFinish = std::move(finish);
}
void StageObjectInfoCollider::OnTriggerEnter(eng::Collider&) {}
void StageObjectInfoCollider::OnTriggerExit(eng::Collider&) {}

void StageObjectLock::SetFacility(Facility* f) { facility = f; }
void StageObjectLock::SetLvLock(int) {}
void StageObjectLock::SetPriceInfo(int p) { unlockPrice = p; }
void StageObjectLock::SetAnimalInfo(int, int, int) {}
void StageObjectLock::SetGuage(float) {}
void StageObjectLock::SetGuage2(float) {}
bool StageObjectLock::IsLockPriceState() const { return state_ == State::Price; }
void StageObjectLock::PlayOpen() {}
eng::Vec3 StageObjectLock::GetInfoPos() const { return eng::Vec3(0); }
void StageObjectLock::OnInfoStart(const eng::Vec3&) {}
void StageObjectLock::OnInfoFinish() {}
void StageObjectLock::OnUnlockStart() {}
void StageObjectLock::OnUnlockFinish() {}
void StageObjectLock::Awake() {}
void StageObjectLock::ShowPanels(bool, bool, bool) {}

GoldUseCurve GoldUseCurve::Make(double r, double t) {
  GoldUseCurve c;
  c.remaining = r;
  c.duration = t;
  return c;
}
int GoldUseStepper::Step(double) { return 0; }
void GoldUseProcess::StartGoldUse(int, int, UpdateCallback, Action) {}
void GoldUseProcess::FinishGoldUse() {}
double GoldUseProcess::DurationFor(int, int) { return 1; }

void StageInitGold::Start() {}
void StageInitGold::Load() {}
void StageInitGold::UnlockCheat() {}
void StageInitGold::OnTriggerEnter(eng::Collider&) {}

void Facility::Awake() {}
void Facility::OnDestroy() {}
void Facility::LateUpdate() {}
void Facility::Load() {}
void Facility::UnlockCheat() {}
void Facility::UnlockComplete() {}
void Facility::CheckUnlock() {}
void Facility::OnMessage(const GameMessage&) {}
void Facility::OnInfoStart(const eng::Vec3&) {}
void Facility::OnInfoFinish() {}
void Facility::OnUnlockStart() {}
void Facility::OnContactFinish() {}
void Facility::ShowFacilityInfo() {}
void Facility::HideFacilityInfo() {}
eng::GameObject* Facility::GetCameraTarget() const { return nullptr; }
bool Facility::IsUnlock() const { return false; }
int Facility::UnlockPrice() const { return 0; }

void FacilityDoor::Start() {}
void FacilityDoor::Load() {}
void FacilityDoor::UnlockComplete() {}

void FacilityUpgrade::SetCallback(Action e, Action x) {
  enter = std::move(e);
  exit = std::move(x);
}
void FacilityUpgrade::Update() {}
void FacilityUpgrade::OnTriggerEnter(eng::Collider&) {}
void FacilityUpgrade::OnTriggerExit(eng::Collider&) {}

void Stage::Awake() {}
void Stage::CollectObjects() {}
void Stage::LoadInfo(int n) { stageNo = n; }
void Stage::SetRendererShadow(bool) {}
Facility* Stage::FindFacility(int) const { return nullptr; }
StageObjectBase* Stage::FindObject(int) const { return nullptr; }

void StageManager::Start() {}
void StageManager::Update() {}
void StageManager::LateUpdate() {}
void StageManager::LoadInfo() {}
Stage* StageManager::GetStage(int i) const {
  return i >= 0 && i < stageCount() ? stageList[static_cast<size_t>(i)].get() : nullptr;
}
int StageManager::GetStageIndex(const Stage*) const { return -1; }
Stage* StageManager::GetCurrentStage() const { return nullptr; }
void StageManager::AddFacilityUnlockEvent(FacilityUnlockEvent) {}
void StageManager::SetProcessEvtWait(bool) {}
bool StageManager::IsEventWait() const { return true; }
void StageManager::AddUnlockCheckList(Facility*) {}
void StageManager::CheckUnlockList() {}
void StageManager::AddBuildEnableFacility(const FacilityBuildEnableInfo&) {}
void StageManager::RemoveBuildEnableFacility(Facility*) {}
bool StageManager::IsBuildEnable(const Facility*) const { return false; }
void StageManager::UpdateBuildEnable() {}
void StageManager::SetRendererShadow(bool) {}
void StageManager::AddStage(Stage* s) { stageList.push_back(s); }
void StageManager::HudSetExp(float, int) const {}
void StageManager::ThrowCoin(const eng::Vec3&, const eng::Vec3&) {}

void StageDoorProductRefresh::OnTriggerEnter(eng::Collider&) {}

bool ReadSceneFile(const std::string&, SceneFile&, std::vector<std::string>&) { return false; }
bool ParseSceneText(const std::string&, const std::string&, SceneFile&, std::vector<std::string>&) { return false; }
void CheckSceneAgainstTables(const SceneFile&, const TableData&, std::vector<std::string>&) {}
bool LoadFarmScene(eng::Scene&, const std::string&, std::string* error) {
  if (error) *error = "not built yet";
  return false;
}
bool BuildFarmScene(eng::Scene&, const SceneFile&, std::string*) { return false; }
std::string DefaultFarmScenePath() { return "assets/scenes/farm.json"; }

}  // namespace farm
