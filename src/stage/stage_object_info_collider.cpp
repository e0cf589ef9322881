#include "stage/stage_object_info_collider.h"

#include "platform/core/game_object.h"
#include "core/ports.h"
#include "stage/stage_object_contact.h"

namespace farm {

namespace {
constexpr float kInsideScale = 1.3f;
}

void StageObjectInfoCollider::SetCallback(std::function<void(const eng::Vec3&)> start, std::function<void()> finish) {
  callbackStart = std::move(start);
  callbackFinish = std::move(finish);
}

void StageObjectInfoCollider::OnTriggerEnter(eng::Collider& other) {
  if (!enabled() || !Ports::player().IsBody(other)) return;
  if (eng::GameObject* s = scale.get()) s->transform()->setLocalScale(eng::Vec3(kInsideScale));
  if (callbackStart) {
    auto cb = callbackStart;
    cb(transform()->position());
  }
}

void StageObjectInfoCollider::OnTriggerExit(eng::Collider& other) {
  if (!enabled() || !Ports::player().IsBody(other)) return;
  if (eng::GameObject* s = scale.get()) s->transform()->setLocalScale(eng::Vec3(1));
  if (callbackFinish) {
    auto cb = callbackFinish;
    cb();
  }
}

}  // namespace farm
