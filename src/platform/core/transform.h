#pragma once
// Pose of a scene object relative to its parent; world pose derived on demand.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

class GameObject;

// A watcher of a transform's world pose (a renderer keeping what it built from
// it): while watching is on, the pose's first change after it was last read
// sets the watcher's bit, so the watcher need not look at unchanged poses.
struct TransformWatch {
  TransformWatch* next = nullptr;
  std::vector<uint64_t>* bits = nullptr;
  uint32_t bit = 0;
};

class Transform {
 public:
  explicit Transform(GameObject* owner) : owner_(owner) {}

  GameObject* gameObject() const { return owner_; }
  Transform* parent() const { return parent_; }
  const std::vector<Transform*>& children() const { return children_; }
  int childCount() const { return static_cast<int>(children_.size()); }
  Transform* GetChild(int i) const { return children_[static_cast<size_t>(i)]; }
  // Room for n children, so a holder that takes many things on and off (and
  // lives on in a pool) never grows its list while it plays.
  void ReserveChildren(size_t n) { children_.reserve(n); }
  int GetSiblingIndex() const;
  void SetSiblingIndex(int i);
  void SetAsLastSibling() { SetSiblingIndex(static_cast<int>(parent_ ? parent_->children_.size() : 0) - 1); }
  // Depth-first search by name among all descendants.
  Transform* Find(const std::string& name) const;

  // Re-parent. With keepWorld the world pose (position, rotation, scale) stays;
  // without it the local values stay. A null parent detaches to the scene root.
  void SetParent(Transform* p, bool keepWorld = true);
  bool IsChildOf(const Transform* p) const;

  const Vec3& localPosition() const { return localPos_; }
  const Quat& localRotation() const { return localRot_; }
  const Vec3& localScale() const { return localScale_; }
  void setLocalPosition(const Vec3& v) { localPos_ = v; MarkDirty(); }
  void setLocalRotation(const Quat& q) { localRot_ = q; MarkDirty(); }
  void setLocalScale(const Vec3& s) { localScale_ = s; MarkDirty(); }
  Vec3 localEulerAngles() const { return math::EulerAngles(localRot_); }
  void setLocalEulerAngles(const Vec3& e) { setLocalRotation(math::Euler(e)); }

  Vec3 position() const { return Vec3(localToWorldMatrix()[3]); }
  Quat rotation() const {
    if (dirty_) Rebuild();
    if (rotationStale_) RebuildRotation();
    return worldRot_;
  }
  Vec3 lossyScale() const;
  void setPosition(const Vec3& p);
  void setRotation(const Quat& q);
  Vec3 eulerAngles() const { return math::EulerAngles(rotation()); }
  void setEulerAngles(const Vec3& e) { setRotation(math::Euler(e)); }
  void SetPositionAndRotation(const Vec3& p, const Quat& q) { setPosition(p); setRotation(q); }

  Vec3 forward() const { return rotation() * Vec3(0, 0, 1); }
  Vec3 right() const { return rotation() * Vec3(1, 0, 0); }
  Vec3 up() const { return rotation() * Vec3(0, 1, 0); }
  // Turns so forward points at target, up kept near worldUp.
  void LookAt(const Vec3& target, const Vec3& worldUp = Vec3(0, 1, 0));
  void Rotate(const Vec3& eulerDeg);  // about local axes
  void Translate(const Vec3& worldDelta) { setPosition(position() + worldDelta); }

  const Mat4& localToWorldMatrix() const {
    if (dirty_) Rebuild();
    return world_;
  }
  Mat4 worldToLocalMatrix() const { return glm::inverse(localToWorldMatrix()); }
  Vec3 TransformPoint(const Vec3& p) const { return Vec3(localToWorldMatrix() * Vec4(p, 1)); }
  Vec3 InverseTransformPoint(const Vec3& p) const { return Vec3(worldToLocalMatrix() * Vec4(p, 1)); }
  Vec3 TransformDirection(const Vec3& d) const { return rotation() * d; }
  Vec3 InverseTransformDirection(const Vec3& d) const { return glm::inverse(rotation()) * d; }

  // Bumps whenever this pose or any ancestor's changes: lets caches (colliders,
  // renderers) skip unchanged objects cheaply.
  uint64_t version() const {
    if (dirty_) Rebuild();
    return version_;
  }
  // Bumps whenever any transform changes parent: lets caches of what sits above
  // an object skip the walk up while nothing was re-parented.
  static uint64_t hierarchyVersion();

  // Watchers hear only of changes made while watching is on (whoever turns it
  // on must look at every pose once): off, a change costs nothing more.
  void AddWatch(TransformWatch* w);
  void RemoveWatch(TransformWatch* w);
  void SetWatchBit(TransformWatch* w, uint32_t bit);
  static void SetWatching(bool on);
  static bool watching();

 private:
  friend class GameObject;
  friend class Scene;
  void MarkDirty();
  void DetachFromParent();
  void Rebuild() const;  // world matrix from the local pose and the parent's
  // The world rotation is taken on first read after a rebuild: most moved
  // objects never have it read.
  void RebuildRotation() const;
  void CopyFirstWatch();

  GameObject* owner_;
  Transform* parent_ = nullptr;
  std::vector<Transform*> children_;
  Vec3 localPos_{0, 0, 0};
  Quat localRot_{1, 0, 0, 0};
  Vec3 localScale_{1, 1, 1};
  mutable Mat4 world_{1.0f};
  mutable Quat worldRot_{1, 0, 0, 0};
  // The watchers; the first one's bit is copied here, by the dirty flag, so
  // marking reads no watcher's memory in the usual case of one.
  TransformWatch* watch_ = nullptr;
  std::vector<uint64_t>* watchBits_ = nullptr;
  uint32_t watchBit_ = 0;
  bool moreWatchers_ = false;
  mutable bool dirty_ = true;
  mutable bool rotationStale_ = true;
  mutable uint64_t version_ = 0;
};

}  // namespace eng
