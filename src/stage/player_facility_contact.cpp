#include "stage/player_facility_contact.h"

#include "platform/core/game_object.h"
#include "core/ports.h"
#include "platform/physics/collider.h"
#include "stage/facility.h"

namespace farm {

namespace {
void Run(const Action& a) {
  if (a) {
    Action copy = a;  // the action may rebind the zone
    copy();
  }
}
}  // namespace

void PlayerFacilityContact::SetFacility(Facility* f) { facility = f; }

void PlayerFacilityContact::Update() {
  if (!playerContact) return;
  if (!Ports::player().IsContact()) return;
  playerContact = false;
  Run(enterFunc);
}

void PlayerFacilityContact::OnTriggerEnter(eng::Collider& other) {
  if (!Ports::player().IsBody(other)) return;
  inside_ = true;
  if (Ports::player().IsContact()) {
    playerContact = false;
    Run(enterFunc);
  } else {
    playerContact = true;
  }
}

void PlayerFacilityContact::OnTriggerExit(eng::Collider& other) {
  if (!Ports::player().IsBody(other)) return;
  inside_ = false;
  playerContact = false;
  Run(exitFunc);
}

}  // namespace farm
