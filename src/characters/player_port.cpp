#include "characters/player_port.h"

#include "characters/deco_manager.h"
#include "characters/player.h"
#include "stage/game_play_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"

namespace farm {

Player* MyPlayer() {
  GamePlayManager* gpm = GamePlayManager::Find();
  eng::GameObject* go = gpm ? gpm->myPlayerObject.get() : nullptr;
  return go ? go->GetComponent<Player>() : nullptr;
}

eng::GameObject* FarmerPort::Object() const {
  Player* p = MyPlayer();
  return p ? p->gameObject() : nullptr;
}

// Only the farmer's own body counts, not the child zones it carries for buckets and stacks.
bool FarmerPort::IsBody(const eng::Collider& other) const {
  eng::GameObject* go = other.gameObject();
  Player* p = MyPlayer();
  return p && go == p->gameObject();
}

bool FarmerPort::IsContact() const {
  Player* p = MyPlayer();
  return p && p->IsContact();
}

bool FarmerPort::IsAttacking() const {
  Player* p = MyPlayer();
  return p && p->IsAttack();
}

void FarmerPort::SetGoldUsing(bool on) {
  if (Player* p = MyPlayer()) p->SetGoldUsing(on);
}

void FarmerPort::SetMoveStop(bool stop) {
  if (Player* p = MyPlayer()) p->SetMoveStop(stop);
}

void FarmerPort::SetStage(int stageNo) {
  if (Player* p = MyPlayer()) p->SetStage(stageNo);
}

void FarmerPort::RefreshProduct(int stageNo) {
  if (Player* p = MyPlayer()) p->RefreshProduct(stageNo);
}

void FarmerPort::RefreshUpgrades() {
  if (Player* p = MyPlayer()) {
    p->UpgradeFeedCapacity();
    p->UpgradeSpeed();
  }
}

void FarmerPort::PlaceDeco(eng::GameObject* deco) { farm::PlaceDeco(deco, MyPlayer()); }

}  // namespace farm
