#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace eng {

GameObject* RaycastHit::gameObject() const { return collider ? collider->gameObject() : nullptr; }
Rigidbody* RaycastHit::rigidbody() const { return collider ? collider->attachedRigidbody() : nullptr; }

Collider::~Collider() {
  if (world_) world_->Unregister(this, false);
}

void Collider::set_isTrigger(bool t) {
  if (isTrigger_ == t) return;
  isTrigger_ = t;
  if (world_) world_->TriggerFlipped(this);
}

void Collider::set_bounciness(float b) { bounciness_ = std::clamp(b, 0.0f, 1.0f); }

Rigidbody* Collider::attachedRigidbody() const { return world_ ? world_->slots_.body[static_cast<size_t>(index_)] : nullptr; }

void Collider::MarkShapeDirty() {
  if (world_) world_->slots_.flags[static_cast<size_t>(index_)] |= PhysicsWorld::kSlotDirty;
}

const WorldShape& Collider::worldShape() {
  if (world_) {
    world_->Sync(index_);
    return world_->slots_.shape[static_cast<size_t>(index_)];
  }
  if (transform()) {
    ShapeParams p;
    Describe(p);
    BuildWorldShape(p, transform()->localToWorldMatrix(), shape_);
    aabb_ = shape_.Bounds();
  }
  return shape_;
}

Aabb Collider::bounds() {
  worldShape();
  return world_ ? world_->slots_.box[static_cast<size_t>(index_)] : aabb_;
}

void Collider::OnEnable() {
  if (PhysicsWorld* w = PhysicsWorld::Of(scene())) w->Register(this);
}

void Collider::OnDisable() {
  if (world_) world_->Unregister(this, true);
}

void SphereCollider::set_radius(float r) {
  radius_ = r < 0 ? 0 : r;
  MarkShapeDirty();
}

void SphereCollider::Describe(ShapeParams& p) const {
  p.kind = ShapeKind::Sphere;
  p.center = center_;
  p.radius = radius_;
}

void BoxCollider::set_size(const Vec3& s) {
  size_ = glm::abs(s);
  MarkShapeDirty();
}

void BoxCollider::Describe(ShapeParams& p) const {
  p.kind = ShapeKind::Box;
  p.center = center_;
  p.size = size_;
}

void CapsuleCollider::set_radius(float r) {
  radius_ = r < 0 ? 0 : r;
  MarkShapeDirty();
}

void CapsuleCollider::set_height(float h) {
  height_ = h < 0 ? 0 : h;
  MarkShapeDirty();
}

void CapsuleCollider::set_direction(int axis) {
  if (axis < 0 || axis > 2) {
    Log::Error("CapsuleCollider: direction must be 0 (x), 1 (y) or 2 (z), got " + std::to_string(axis));
    return;
  }
  axis_ = axis;
  MarkShapeDirty();
}

void CapsuleCollider::Describe(ShapeParams& p) const {
  p.kind = ShapeKind::Capsule;
  p.center = center_;
  p.radius = radius_;
  p.height = height_;
  p.axis = axis_;
  p.upright = false;
}

namespace {

void CollectColliders(GameObject* root, std::vector<Ref<Collider>>& out) {
  std::vector<Collider*> raw;
  root->GetComponentsInChildren<Collider>(raw, true);
  out.assign(raw.begin(), raw.end());
}

}  // namespace

// Handles, not pointers: the callbacks a switch sets off may destroy colliders of the list.
void SetCollidersEnabled(GameObject* root, bool enabled) {
  if (!root) return;
  std::vector<Ref<Collider>> list;
  CollectColliders(root, list);
  for (auto& r : list)
    if (Collider* c = r.get()) c->set_enabled(enabled);
}

void SetCollidersTrigger(GameObject* root, bool isTrigger) {
  if (!root) return;
  std::vector<Ref<Collider>> list;
  CollectColliders(root, list);
  for (auto& r : list)
    if (Collider* c = r.get()) c->set_isTrigger(isTrigger);
}

}  // namespace eng
