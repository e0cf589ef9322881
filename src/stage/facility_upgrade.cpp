#include "stage/facility_upgrade.h"

#include "stage/stage_object_contact.h"

namespace farm {

void FacilityUpgrade::SetCallback(Action enterFn, Action exitFn) {
  enter = std::move(enterFn);
  exit = std::move(exitFn);
}

void FacilityUpgrade::Update() {
  if (!playerContact || !stage_player::IsContact(stage_player::Get())) return;
  playerContact = false;
  if (enter) {
    auto cb = enter;
    cb();
  }
}

void FacilityUpgrade::OnTriggerEnter(eng::Collider& other) {
  Player* p = PlayerOfCollider(other);
  if (!p) return;
  inside = true;
  if (stage_player::IsContact(p)) {
    if (enter) {
      auto cb = enter;
      cb();
    }
  } else {
    playerContact = true;
  }
}

void FacilityUpgrade::OnTriggerExit(eng::Collider& other) {
  if (!PlayerOfCollider(other)) return;
  inside = false;
  playerContact = false;
  if (exit) {
    auto cb = exit;
    cb();
  }
}

}  // namespace farm
