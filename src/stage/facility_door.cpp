#include "stage/facility_door.h"

#include "core/game_manager.h"
#include "core/ports.h"
#include "data/user_data_manager.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_lock.h"

namespace farm {

void FacilityDoor::Start() {
  Facility::Start();
  if (eng::GameObject* fx = openEffect.get()) fx->SetActive(false);
}

void FacilityDoor::Load() {
  StageObjectBase::Load();
  if (StageObjectLock* l = lock.get()) {
    l->SetFacility(this);
    facilityinfoUIPos = l->GetInfoPos();
  }
  // A gate stands in view whatever its opener's state; only its lock differs.
  gameObject()->SetActive(true);
  const std::optional<UserStageObjectInfo> rec = UserDataManager::instance()->GetStageObjectInfo(ObjectIndex);
  if (rec && rec->state == 1) {
    if (eng::GameObject* ls = lockState.get()) ls->SetActive(false);
    if (eng::GameObject* us = unlockState.get()) us->SetActive(true);
  } else {
    ShowGateLock();
  }
  if (eng::GameObject* d = door.get()) d->SetActive(!IsUnlock());
}

void FacilityDoor::UnlockComplete() {
  Facility::UnlockComplete();
  if (eng::GameObject* d = door.get())
    if (auto* anim = d->GetComponent<eng::LegacyAnimation>()) anim->Play();
  if (eng::GameObject* fx = openEffect.get()) fx->SetActive(true);
  eng::Ref<FacilityDoor> self(this);
  GameManager::instance()->Delay(kOpenEffectTime, [self] {
    FacilityDoor* f = self.get();
    if (!f) return;
    if (eng::GameObject* d = f->door.get()) d->SetActive(false);
    if (eng::GameObject* fx = f->openEffect.get()) fx->SetActive(false);
  });
  // The next stage becomes current at once (saved), when there is one: a gate
  // on the last stage leads nowhere, and a stage number past the end would
  // leave the player unplaced on the next start.
  StageManager* sm = StageManager::Find();
  if (!sm) return;
  const int i = sm->GetStageIndex(GetStage());
  if (i < 0 || !sm->GetStage(i + 1)) return;
  if (auto* found = UserDataManager::Find()) found->SetStage(i + 2);
  Ports::raid().UpdateStageNo(i + 2);
}

}  // namespace farm
