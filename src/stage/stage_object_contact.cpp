#include "stage/stage_object_contact.h"

#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/time.h"

#include "core/ports.h"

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
  } else if (playerContact && Ports::player().IsContact()) {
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
  PlayerPort& player = Ports::player();
  if (!player.IsBody(other)) return;
  if (player.IsContact()) {
    contact = true;
    contactTime = kStillTime;
  } else {
    playerContact = true;
  }
}

void StageObjectContact::OnTriggerExit(eng::Collider& other) {
  if (!enabled() || !Ports::player().IsBody(other)) return;
  contact = false;
  playerContact = false;
  contactTime = 0;
  if (callbackFinish) {
    auto cb = callbackFinish;
    cb();
  }
}

}  // namespace farm
