#pragma once
// A capsule moved by script with collide-and-slide against solid colliders. It is
// a collider too: it sets off trigger zones, stops dynamic bodies and is hit by
// ray casts against its object's layer. It keeps no position of its own, so
// setting the transform (a teleport) always sticks.
#include <cstdint>

#include "platform/physics/collider.h"

namespace eng {

enum CollisionFlags : uint32_t {
  kCollisionNone = 0,
  kCollisionSides = 1u << 0,
  kCollisionAbove = 1u << 1,
  kCollisionBelow = 1u << 2,
};

class CharacterController : public Collider {
 public:
  CharacterController() : Collider(ShapeKind::Capsule) {}

  // Moves by `motion` (world units), sliding along what it touches. Disabled, on an
  // inactive object or without a physics world it just translates.
  uint32_t Move(const Vec3& motion);

  // From the last Move: touching ground (a surface within slopeLimit of flat).
  bool isGrounded() const { return (flags_ & kCollisionBelow) != 0; }
  uint32_t collisionFlags() const { return flags_; }
  // Displacement of the last Move divided by that frame's time (zero when it was 0).
  const Vec3& velocity() const { return velocity_; }

  // The capsule is always upright; center is in local space.
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c) { center_ = c; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void set_radius(float r);
  float height() const { return height_; }
  void set_height(float h);
  // Contacts closer than this count for the flags without blocking.
  float skinWidth() const { return skinWidth_; }
  void set_skinWidth(float s) { skinWidth_ = s < 0 ? 0 : s; }
  // Degrees: steeper surfaces count as sides.
  float slopeLimit() const { return slopeLimit_; }
  void set_slopeLimit(float deg) { slopeLimit_ = deg; }

 protected:
  void Describe(ShapeParams& out) const override;

 private:
  friend class PhysicsWorld;
  Vec3 center_{0};
  Vec3 velocity_{0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  float skinWidth_ = 0.02f;
  float slopeLimit_ = 45;
  uint32_t flags_ = kCollisionNone;
};

}  // namespace eng
