#include "stage/facility_upgrade.h"

#include "stage/stage_object_contact.h"
#include "core/ports.h"

namespace farm {

void FacilityUpgrade::SetCallback(Action enterFn, Action exitFn) {
  enter = std::move(enterFn);
  exit = std::move(exitFn);
}

void FacilityUpgrade::Update() {
  if (!playerContact || !Ports::player().IsContact()) return;
  playerContact = false;
  if (enter) {
    auto cb = enter;
    cb();
  }
}

void FacilityUpgrade::OnTriggerEnter(eng::Collider& other) {
  if (!Ports::player().IsBody(other)) return;
  inside = true;
  if (Ports::player().IsContact()) {
    if (enter) {
      auto cb = enter;
      cb();
    }
  } else {
    playerContact = true;
  }
}

void FacilityUpgrade::OnTriggerExit(eng::Collider& other) {
  if (!Ports::player().IsBody(other)) return;
  inside = false;
  playerContact = false;
  if (exit) {
    auto cb = exit;
    cb();
  }
}

}  // namespace farm
