#include "characters/player_facility_contact.h"

#include "characters/player.h"
#include "core/game_play_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "stage/facility.h"

namespace farm {

namespace {
Player* BodyOf(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  return go ? go->GetComponent<Player>() : nullptr;
}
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
  Player* p = GamePlayManager::IsInstance() ? GamePlayManager::instance()->GetMyPlayer() : nullptr;
  if (!p || !p->IsContact()) return;
  playerContact = false;
  Run(enterFunc);
}

void PlayerFacilityContact::OnTriggerEnter(eng::Collider& other) {
  Player* p = BodyOf(other);
  if (!p) return;
  inside_ = true;
  if (p->IsContact()) {
    playerContact = false;
    Run(enterFunc);
  } else {
    playerContact = true;
  }
}

void PlayerFacilityContact::OnTriggerExit(eng::Collider& other) {
  if (!BodyOf(other)) return;
  inside_ = false;
  playerContact = false;
  Run(exitFunc);
}

}  // namespace farm
