#include "characters/farm_mission_world.h"

#include "characters/worker_center.h"
#include "data/user_data_manager.h"
#include "stage/facility_pen.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {

Stage* StageAt(int stageNo) {
  StageManager* sm = StageManager::Find();
  return sm ? sm->GetStage(stageNo - 1) : nullptr;
}

WorkerCenter* FeedCentre(int stageNo) {
  Stage* s = StageAt(stageNo);
  return s ? s->GetFeedWorkerCenter() : nullptr;
}

}  // namespace

int FarmMissionWorld::CurrentStageNo() const {
  UserDataManager* udm = UserDataManager::Find();
  return udm ? udm->StageNo() : 1;
}

bool FarmMissionWorld::StageExists(int stageNo) const { return StageAt(stageNo) != nullptr; }

bool FarmMissionWorld::GetAnimalBuyEnable(int stageNo, int amount) const {
  Stage* s = StageAt(stageNo);
  return s && s->GetAnimalBuyEnable(amount);
}

bool FarmMissionWorld::IsFeedWorkerCenterUnlocked(int stageNo) const {
  WorkerCenter* c = FeedCentre(stageNo);
  return c && c->IsUnlock();
}

int FarmMissionWorld::FeedCenterHireEnable(int stageNo) const {
  WorkerCenter* c = FeedCentre(stageNo);
  return c ? c->CheckHireEnable() : 0;
}

int FarmMissionWorld::FeedCenterUpgradeSpeedEnable(int stageNo) const {
  WorkerCenter* c = FeedCentre(stageNo);
  return c ? c->CheckUpgradeSpeedEnable() : 0;
}

int FarmMissionWorld::FeedCenterUpgradeCapEnable(int stageNo) const {
  WorkerCenter* c = FeedCentre(stageNo);
  return c ? c->CheckUpgradeCapEnable() : 0;
}

void FarmMissionWorld::GetAnimalHouses(int stageNo, int amount, std::vector<House>& out) const {
  Stage* s = StageAt(stageNo);
  if (!s) return;
  for (const auto& r : s->GetAnimalHouseList())
    if (FacilityPen* p = r.get()) out.push_back(House{p->IsUnlock(), p->CheckBuyAnimalRemain(amount), p->GetAnimalIndex()});
}

}  // namespace farm
