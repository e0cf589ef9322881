#pragma once
// Colliders: the shapes the physics world tests for contacts, ray casts and overlaps.
// A collider follows its object's world position, rotation and scale; it takes part
// while it is enabled and its object is active in the scene.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/physics/shape.h"

namespace eng {

class PhysicsWorld;
class Rigidbody;
class GameObject;

// What a contact callback is given about the other side.
struct Collision {
  Collider* collider = nullptr;      // the other collider
  GameObject* gameObject = nullptr;  // its object
  Rigidbody* rigidbody = nullptr;    // its attached body, if any
  int layer = 0;                     // its object's layer
  Vec3 point{0};                     // contact point, world
  Vec3 normal{0, 1, 0};              // from the other collider towards the receiver
  // Receiver's velocity relative to the other side at first touch, before the
  // contact changed it (the body's own velocity already reads post-contact).
  Vec3 relativeVelocity{0};
};

struct RaycastHit {
  Collider* collider = nullptr;
  Vec3 point{0};
  Vec3 normal{0};
  float distance = 0;
  GameObject* gameObject() const;
  Rigidbody* rigidbody() const;
};

class Collider : public Component {
 public:
  ~Collider() override;

  // A trigger reports overlaps instead of blocking. Changing it ends the current
  // contact episodes at once (exits now); overlaps still there start new ones at
  // the next step.
  bool isTrigger() const { return isTrigger_; }
  void set_isTrigger(bool t);

  // Restitution in [0, 1]; a contact bounces with the larger of the two sides'.
  float bounciness() const { return bounciness_; }
  void set_bounciness(float b);

  // Nearest enabled Rigidbody on this object or a parent, as of the last physics
  // step or query (re-parenting shows up there). Null while not in a world.
  Rigidbody* attachedRigidbody() const;

  ShapeKind shapeKind() const { return kind_; }
  // Current world shape and bounds, rebuilt from the transform if it moved. The
  // reference lasts until colliders are added or removed.
  const WorldShape& worldShape();
  Aabb bounds();

  // Registration with the scene's PhysicsWorld; final so a subclass can't skip it.
  void OnEnable() final;
  void OnDisable() final;

  PhysicsWorld* world() const { return world_; }

 protected:
  explicit Collider(ShapeKind k) : kind_(k) {}
  void MarkShapeDirty();
  // The shape in local space; asked again after MarkShapeDirty.
  virtual void Describe(ShapeParams& out) const = 0;

 private:
  friend class PhysicsWorld;
  PhysicsWorld* world_ = nullptr;
  int32_t index_ = -1;    // slot in the world, which keeps the shape while registered
  int32_t episodes_ = 0;  // live trigger episodes
  Ref<Rigidbody> leavingBody_;  // its body while its exits go out, after it left the world
  WorldShape shape_;      // outside a world only
  Aabb aabb_;
  ShapeKind kind_;
  bool isTrigger_ = false;
  float bounciness_ = 0;
};

class SphereCollider : public Collider {
 public:
  SphereCollider() : Collider(ShapeKind::Sphere) {}
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c) { center_ = c; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void set_radius(float r);

 protected:
  void Describe(ShapeParams& out) const override;

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
};

class BoxCollider : public Collider {
 public:
  BoxCollider() : Collider(ShapeKind::Box) {}
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c) { center_ = c; MarkShapeDirty(); }
  const Vec3& size() const { return size_; }
  void set_size(const Vec3& s);

 protected:
  void Describe(ShapeParams& out) const override;

 private:
  Vec3 center_{0};
  Vec3 size_{1, 1, 1};
};

class CapsuleCollider : public Collider {
 public:
  enum Axis { kX = 0, kY = 1, kZ = 2 };
  CapsuleCollider() : Collider(ShapeKind::Capsule) {}
  const Vec3& center() const { return center_; }
  void set_center(const Vec3& c) { center_ = c; MarkShapeDirty(); }
  float radius() const { return radius_; }
  void set_radius(float r);
  // Total height, end caps included; never less than twice the radius.
  float height() const { return height_; }
  void set_height(float h);
  int direction() const { return axis_; }
  void set_direction(int axis);

 protected:
  void Describe(ShapeParams& out) const override;

 private:
  Vec3 center_{0};
  float radius_ = 0.5f;
  float height_ = 2.0f;
  int axis_ = kY;
};

// Switch every collider on an object and its descendants (inactive ones too).
void SetCollidersEnabled(GameObject* root, bool enabled);
void SetCollidersTrigger(GameObject* root, bool isTrigger);

}  // namespace eng
