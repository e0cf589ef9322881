#include "platform/physics/character_controller.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/physics/physics_world.h"

namespace eng {

uint32_t CharacterController::Move(const Vec3& motion) {
  if (PhysicsWorld* w = world()) return w->MoveController(this, motion);
  if (Transform* t = transform()) t->setPosition(t->position() + motion);
  flags_ = kCollisionNone;
  velocity_ = Vec3(0);
  return flags_;
}

void CharacterController::set_radius(float r) {
  radius_ = r < 0 ? 0 : r;
  MarkShapeDirty();
}

void CharacterController::set_height(float h) {
  height_ = h < 0 ? 0 : h;
  MarkShapeDirty();
}

void CharacterController::BuildShape(const Transform& t, WorldShape& out) const {
  const Mat4& m = t.localToWorldMatrix();
  Vec3 s(glm::length(Vec3(m[0])), glm::length(Vec3(m[1])), glm::length(Vec3(m[2])));
  float r = radius_ * std::max(s.x, s.z);
  float halfH = std::max(height_ * s.y * 0.5f, r);
  Vec3 c(m * Vec4(center_, 1));
  out = MakeCapsule(c - Vec3(0, halfH - r, 0), c + Vec3(0, halfH - r, 0), r);
  if (out.halfSegment <= 0) out.axis[0] = Vec3(0, 1, 0);
}

}  // namespace eng
