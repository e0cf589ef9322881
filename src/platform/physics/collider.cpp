#include "platform/physics/collider.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace eng {

namespace {

// Unit axes and scale factors of a local-to-world matrix's columns.
void Decompose(const Mat4& m, Vec3 axes[3], Vec3& scale) {
  static const Vec3 kDefault[3] = {Vec3(1, 0, 0), Vec3(0, 1, 0), Vec3(0, 0, 1)};
  for (int i = 0; i < 3; ++i) {
    Vec3 c(m[i]);
    float len = glm::length(c);
    scale[i] = len;
    axes[i] = len > 1e-9f ? c / len : kDefault[i];
  }
}

}  // namespace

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

const WorldShape& Collider::worldShape() {
  if (world_) {
    world_->Sync(this);
  } else if (transform()) {
    BuildShape(*transform(), shape_);
    aabb_ = shape_.Bounds();
  }
  return shape_;
}

Aabb Collider::bounds() {
  worldShape();
  return aabb_;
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

void SphereCollider::BuildShape(const Transform& t, WorldShape& out) const {
  const Mat4& m = t.localToWorldMatrix();
  Vec3 axes[3], s;
  Decompose(m, axes, s);
  out = MakeSphere(Vec3(m * Vec4(center_, 1)), radius_ * std::max(s.x, std::max(s.y, s.z)));
}

void BoxCollider::set_size(const Vec3& s) {
  size_ = glm::abs(s);
  MarkShapeDirty();
}

void BoxCollider::BuildShape(const Transform& t, WorldShape& out) const {
  const Mat4& m = t.localToWorldMatrix();
  out.kind = ShapeKind::Box;
  Vec3 s;
  Decompose(m, out.axis, s);
  out.center = Vec3(m * Vec4(center_, 1));
  out.half = size_ * 0.5f * s;
  out.radius = 0;
  out.halfSegment = 0;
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

void CapsuleCollider::BuildShape(const Transform& t, WorldShape& out) const {
  const Mat4& m = t.localToWorldMatrix();
  Vec3 axes[3], s;
  Decompose(m, axes, s);
  const int a = axis_;
  float sr = std::max(s[(a + 1) % 3], s[(a + 2) % 3]);
  float r = radius_ * sr;
  float halfH = std::max(height_ * s[a] * 0.5f, r);
  out.kind = ShapeKind::Capsule;
  out.center = Vec3(m * Vec4(center_, 1));
  out.axis[0] = axes[a];
  out.axis[1] = axes[(a + 1) % 3];
  out.axis[2] = axes[(a + 2) % 3];
  out.radius = r;
  out.halfSegment = halfH - r;
  out.half = Vec3(0);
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
