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

void CharacterController::Describe(ShapeParams& p) const {
  p.kind = ShapeKind::Capsule;
  p.center = center_;
  p.radius = radius_;
  p.height = height_;
  p.upright = true;
}

}  // namespace eng
