#include "animals/pen_mission_world.h"

#include "data/user_data_manager.h"
#include "stage/facility_pen.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"

namespace farm {

Stage* PenMissionWorld::StageAt(int stageNo) {
  StageManager* sm = StageManager::Find();
  return sm ? sm->GetStage(stageNo - 1) : nullptr;
}

int PenMissionWorld::CurrentStageNo() const {
  const UserDataManager* udm = UserDataManager::Find();
  return udm ? udm->StageNo() : 1;
}

bool PenMissionWorld::StageExists(int stageNo) const { return StageAt(stageNo) != nullptr; }

bool PenMissionWorld::GetAnimalBuyEnable(int stageNo, int amount) const {
  Stage* s = StageAt(stageNo);
  return s && s->GetAnimalBuyEnable(amount);
}

void PenMissionWorld::GetAnimalHouses(int stageNo, int amount, std::vector<House>& out) const {
  Stage* s = StageAt(stageNo);
  if (!s) return;
  for (const auto& r : s->GetAnimalHouseList()) {
    const FacilityPen* p = r.get();
    if (!p) continue;
    House h;
    h.unlocked = p->IsUnlock();
    h.buyRemain = p->CheckBuyAnimalRemain(amount);
    h.animalIndex = p->GetAnimalIndex();
    out.push_back(h);
  }
}

}  // namespace farm
