#pragma once
// A simulated body: the physics world integrates it every fixed step and moves
// its object. Colliders on the same object or on children (without a body of
// their own) are its shapes.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/small_vector.h"

namespace eng {

class Collider;
class PhysicsWorld;

// How AddForce / AddTorque read their argument. All apply at the next physics step.
enum class ForceMode : uint8_t {
  Force,           // N: velocity += F / mass * dt      torque: w += T / inertia * dt
  Acceleration,    // m/s²: velocity += a * dt           torque: w += T * dt (rad/s²)
  Impulse,         // N·s: velocity += J / mass          torque: w += T / inertia
  VelocityChange,  // m/s: velocity += v                 torque: w += T (rad/s)
};

enum RigidbodyConstraints : uint32_t {
  kFreezeNone = 0,
  kFreezePositionX = 1u << 1,
  kFreezePositionY = 1u << 2,
  kFreezePositionZ = 1u << 3,
  kFreezeRotationX = 1u << 4,
  kFreezeRotationY = 1u << 5,
  kFreezeRotationZ = 1u << 6,
  kFreezePosition = kFreezePositionX | kFreezePositionY | kFreezePositionZ,
  kFreezeRotation = kFreezeRotationX | kFreezeRotationY | kFreezeRotationZ,
  kFreezeAll = kFreezePosition | kFreezeRotation,
};

class Rigidbody : public Component {
 public:
  ~Rigidbody() override;

  // World-space linear velocity (units/s). Writes take effect at once.
  const Vec3& velocity() const { return velocity_; }
  void set_velocity(const Vec3& v) { velocity_ = v; }
  // World-space angular velocity, radians per second about each axis.
  const Vec3& angularVelocity() const { return angularVelocity_; }
  void set_angularVelocity(const Vec3& w) { angularVelocity_ = w; }

  float mass() const { return mass_; }
  void set_mass(float m);  // values <= 0 are refused (logged)
  // Scalar moment of inertia (kg·units²) for torque in Force and Impulse modes.
  // Unless set, 0.1 × mass: a solid ball of radius 0.5.
  float inertia() const { return inertia_ > 0 ? inertia_ : 0.1f * mass_; }
  void set_inertia(float i) { inertia_ = i; }

  float drag() const { return drag_; }  // linear damping per second
  void set_drag(float d) { drag_ = d < 0 ? 0 : d; }
  float angularDrag() const { return angularDrag_; }
  void set_angularDrag(float d) { angularDrag_ = d < 0 ? 0 : d; }
  float maxAngularVelocity() const { return maxAngularVelocity_; }  // rad/s, default 50
  void set_maxAngularVelocity(float w) { maxAngularVelocity_ = w < 0 ? 0 : w; }

  bool useGravity() const { return useGravity_; }
  void set_useGravity(bool g) { useGravity_ = g; }
  // Kinematic bodies are left where scripts put them: not integrated, pushed by
  // nothing and pushing nothing (dynamic bodies still land on their solid shapes).
  bool isKinematic() const { return isKinematic_; }
  void set_isKinematic(bool k) {
    isKinematic_ = k;
    if (!k) ListForStep();
  }

  uint32_t constraints() const { return constraints_; }
  void set_constraints(uint32_t c) { constraints_ = c; }
  bool freezeRotation() const { return (constraints_ & kFreezeRotation) == kFreezeRotation; }
  void set_freezeRotation(bool f) { constraints_ = f ? (constraints_ | kFreezeRotation) : (constraints_ & ~kFreezeRotation); }

  // Queued for the next physics step (ignored if the body is kinematic then).
  void AddForce(const Vec3& f, ForceMode mode = ForceMode::Force);
  void AddTorque(const Vec3& t, ForceMode mode = ForceMode::Force);

  void OnEnable() final;
  void OnDisable() final;

 private:
  friend class PhysicsWorld;
  // The step visits only the bodies listed: loose ones, and those with
  // something queued (a kinematic one leaves the list there).
  void ListForStep();
  PhysicsWorld* world_ = nullptr;
  bool stepListed_ = false;
  int32_t index_ = -1;
  // Solid shapes gathered each step; in place, so a body made again (a revived
  // product's) starts with room for them.
  SmallVector<Collider*, 4> shapes_;
  Vec3 velocity_{0};
  Vec3 angularVelocity_{0};
  // Pending: velocity changes (Impulse, VelocityChange) and accelerations (Force, Acceleration).
  Vec3 pendingDv_{0}, pendingAccel_{0};
  Vec3 pendingDw_{0}, pendingAlpha_{0};
  bool pending_ = false;  // something queued since the last step took it
  float mass_ = 1;
  float inertia_ = -1;
  float drag_ = 0;
  float angularDrag_ = 0.05f;
  float maxAngularVelocity_ = 50;
  uint32_t constraints_ = kFreezeNone;
  bool useGravity_ = true;
  bool isKinematic_ = false;
};

}  // namespace eng
