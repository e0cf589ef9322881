/*
 * Sums forces and torques until the next physics step, as accelerations or velocity changes, and
 * registers the body with its scene's world while enabled. Queuing also lists the body, since the
 * step visits only listed ones.
 */
#include "platform/physics/rigidbody.h"

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"

namespace eng {

Rigidbody::~Rigidbody() {
  if (world_) world_->Unregister(this);
}

void Rigidbody::set_mass(float m) {
  // The negated test refuses NaN too; the old mass stays, so AddForce never divides by zero.
  if (!(m > 0) || !std::isfinite(m)) {
    Log::Error("Rigidbody: mass must be a positive number, got " + std::to_string(m));
    return;
  }
  mass_ = m;
}

void Rigidbody::ListForStep() {
  if (!stepListed_ && world_) world_->ListForStep(this);
}

void Rigidbody::AddForce(const Vec3& f, ForceMode mode) {
  pending_ = true;
  ListForStep();
  switch (mode) {
    // Mass is divided out now, so a later set_mass leaves queued forces alone: 10 N on mass 2
    // queues 5.
    case ForceMode::Force: pendingAccel_ += f / mass_; break;
    case ForceMode::Acceleration: pendingAccel_ += f; break;
    case ForceMode::Impulse: pendingDv_ += f / mass_; break;
    case ForceMode::VelocityChange: pendingDv_ += f; break;
  }
}

void Rigidbody::AddTorque(const Vec3& t, ForceMode mode) {
  const float i = inertia();
  pending_ = true;
  ListForStep();
  switch (mode) {
    // With inertia unset, mass 2 gives 0.2, so torque 1 queues 5.
    case ForceMode::Force: pendingAlpha_ += t / i; break;
    case ForceMode::Acceleration: pendingAlpha_ += t; break;
    case ForceMode::Impulse: pendingDw_ += t / i; break;
    case ForceMode::VelocityChange: pendingDw_ += t; break;
  }
}

void Rigidbody::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Of(scene())) w->Register(this);
}

void Rigidbody::OnDisable() {
  if (world_) world_->Unregister(this);
}

}  // namespace eng
