#include "stage/stage_object_contact.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/time.h"

#include "characters/player.h"
#include "core/game_play_manager.h"

namespace farm {

void StageObjectContact::SetCallback(Action start, Action finish) {
  callbackStart = std::move(start);
  callbackFinish = std::move(finish);
}

void StageObjectContact::SetGauge(float g) {
  currentGauge = targetGauge = g;
  Draw();
}

void StageObjectContact::SetGauge2(float g) { targetGauge = g; }

void StageObjectContact::Awake() {
  currentGauge = 1;
  Draw();
}

void StageObjectContact::Draw() {
  // "_Arc2" is the drawn fraction of the ring (1 = the whole ring).
  if (eng::MeshRenderer* r = circleGauge.get()) r->material().SetFloat(eng::Material::kArc, currentGauge);
}

void StageObjectContact::Update() {
  const float dt = eng::Time::deltaTime;
  if (contact) {
    contactTime -= dt;
    if (contactTime <= 0) {
      contact = false;
      if (callbackStart) {
        auto cb = callbackStart;
        cb();
      }
    }
  } else if (playerContact && stage_player::IsContact(stage_player::Get())) {
    playerContact = false;
    contact = true;
    contactTime = kStillTime;
  }
  if (currentGauge > targetGauge) {
    currentGauge += (targetGauge - currentGauge) * 10.0f * dt;
    if (currentGauge < targetGauge) currentGauge = targetGauge;
    Draw();
  }
}

void StageObjectContact::OnTriggerEnter(eng::Collider& other) {
  if (!enabled()) return;
  Player* p = PlayerOfCollider(other);
  if (!p) return;
  if (stage_player::IsContact(p)) {
    contact = true;
    contactTime = kStillTime;
  } else {
    playerContact = true;
  }
}

void StageObjectContact::OnTriggerExit(eng::Collider& other) {
  if (!enabled() || !PlayerOfCollider(other)) return;
  contact = false;
  playerContact = false;
  contactTime = 0;
  if (callbackFinish) {
    auto cb = callbackFinish;
    cb();
  }
}

Player* PlayerOfCollider(eng::Collider& other) {
  eng::GameObject* go = other.gameObject();
  return go ? go->GetComponent<Player>() : nullptr;
}

namespace stage_player {
Player* Get() { return GamePlayManager::IsInstance() ? GamePlayManager::instance()->GetMyPlayer() : nullptr; }
bool IsContact(const Player* p) { return p && p->IsContact(); }
bool IsAttacking(const Player* p) { return p && p->IsAttack(); }
eng::GameObject* Object(const Player* p) { return p ? p->gameObject() : nullptr; }
void SetGoldUsing(bool on) {
  if (Player* p = Get()) p->SetGoldUsing(on);
}
void SetMoveStop(bool stop) {
  if (Player* p = Get()) p->SetMoveStop(stop);
}
void SetStage(int stageNo) {
  if (Player* p = Get()) p->SetStage(stageNo);
}
void RefreshProduct(Player* p, int stageNo) {
  if (p) p->RefreshProduct(stageNo);
}
}  // namespace stage_player

}  // namespace farm
