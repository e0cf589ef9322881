#include "platform/core/transform.h"

#include <algorithm>

#include "platform/core/game_object.h"

namespace eng {

static uint64_t g_poseVersion = 0;
static uint64_t g_hierarchyVersion = 0;
static bool g_watching = false;

uint64_t Transform::hierarchyVersion() { return g_hierarchyVersion; }

void Transform::AddWatch(TransformWatch* w) {
  w->next = watch_;
  watch_ = w;
  CopyFirstWatch();
}

void Transform::RemoveWatch(TransformWatch* w) {
  for (TransformWatch** at = &watch_; *at; at = &(*at)->next)
    if (*at == w) {
      *at = w->next;
      w->next = nullptr;
      break;
    }
  CopyFirstWatch();
}

void Transform::SetWatchBit(TransformWatch* w, uint32_t bit) {
  w->bit = bit;
  if (w == watch_) watchBit_ = bit;
}

void Transform::CopyFirstWatch() {
  watchBits_ = watch_ ? watch_->bits : nullptr;
  watchBit_ = watch_ ? watch_->bit : 0;
  moreWatchers_ = watch_ && watch_->next;
}

void Transform::SetWatching(bool on) { g_watching = on; }
bool Transform::watching() { return g_watching; }

int Transform::GetSiblingIndex() const {
  if (!parent_) return owner_->scene() ? owner_->scene()->RootIndex(owner_) : 0;
  auto it = std::find(parent_->children_.begin(), parent_->children_.end(), this);
  return static_cast<int>(it - parent_->children_.begin());
}

void Transform::SetSiblingIndex(int i) {
  if (!parent_) {
    if (owner_->scene()) owner_->scene()->SetRootIndex(owner_, i);
    return;
  }
  auto& c = parent_->children_;
  c.erase(std::find(c.begin(), c.end(), this));
  i = std::clamp(i, 0, static_cast<int>(c.size()));
  c.insert(c.begin() + i, this);
}

Transform* Transform::Find(const std::string& name) const {
  for (Transform* c : children_) {
    if (c->owner_->name() == name) return c;
  }
  for (Transform* c : children_) {
    if (Transform* t = c->Find(name)) return t;
  }
  return nullptr;
}

bool Transform::IsChildOf(const Transform* p) const {
  for (const Transform* t = this; t; t = t->parent_) {
    if (t == p) return true;
  }
  return false;
}

void Transform::DetachFromParent() {
  if (parent_) {
    auto& c = parent_->children_;
    c.erase(std::find(c.begin(), c.end(), this));
    parent_ = nullptr;
  }
}

void Transform::SetParent(Transform* p, bool keepWorld) {
  if (p == parent_) return;
  if (p && p->IsChildOf(this)) return;  // would make a cycle
  ++g_hierarchyVersion;
  Vec3 wp;
  Quat wr;
  Vec3 ws;
  if (keepWorld) {
    wp = position();
    wr = rotation();
    ws = lossyScale();
  }
  bool wasActive = owner_->activeInHierarchy();
  if (!parent_ && owner_->scene()) owner_->scene()->RemoveRoot(owner_);
  DetachFromParent();
  parent_ = p;
  if (p) {
    p->children_.push_back(this);
  } else if (owner_->scene()) {
    owner_->scene()->AddRoot(owner_);
  }
  if (keepWorld) {
    Quat pr = p ? p->rotation() : math::Identity();
    Vec3 ps = p ? p->lossyScale() : Vec3(1);
    localRot_ = glm::normalize(glm::inverse(pr) * wr);
    localScale_ = Vec3(ps.x != 0 ? ws.x / ps.x : 0, ps.y != 0 ? ws.y / ps.y : 0, ps.z != 0 ? ws.z / ps.z : 0);
    MarkDirty();
    localPos_ = p ? p->InverseTransformPoint(wp) : wp;
  }
  MarkDirty();
  owner_->OnHierarchyActiveMaybeChanged(wasActive);
}

void Transform::MarkDirty() {
  // A dirty transform's descendants are dirty already: reading a child's world
  // pose always cleans its ancestors first. And a dirty pose is unread since
  // the mark that set its watchers' bits (a watcher reads it when it clears
  // its bit), so they need no second one.
  if (dirty_) return;
  dirty_ = true;
  if (watchBits_ && g_watching) {
    (*watchBits_)[watchBit_ >> 6] |= uint64_t{1} << (watchBit_ & 63);
    if (moreWatchers_)
      for (TransformWatch* w = watch_->next; w; w = w->next) (*w->bits)[w->bit >> 6] |= uint64_t{1} << (w->bit & 63);
  }
  for (Transform* c : children_) c->MarkDirty();
}

void Transform::Rebuild() const {
  // Translate * rotate * scale and the parent product written out for affine
  // matrices: glm's general 4x4 products aren't inlined, and this runs for every
  // moved object every frame. Same sums in the same order, so the same values.
  const glm::mat3 r = glm::mat3_cast(localRot_);
  const Vec3 c0 = r[0] * localScale_.x, c1 = r[1] * localScale_.y, c2 = r[2] * localScale_.z;
  if (parent_) {
    const Mat4& p = parent_->localToWorldMatrix();
    const Vec3 p0(p[0]), p1(p[1]), p2(p[2]), p3(p[3]);
    world_[0] = Vec4(p0 * c0.x + p1 * c0.y + p2 * c0.z, 0);
    world_[1] = Vec4(p0 * c1.x + p1 * c1.y + p2 * c1.z, 0);
    world_[2] = Vec4(p0 * c2.x + p1 * c2.y + p2 * c2.z, 0);
    world_[3] = Vec4(p0 * localPos_.x + p1 * localPos_.y + p2 * localPos_.z + p3, 1);
  } else {
    world_[0] = Vec4(c0, 0);
    world_[1] = Vec4(c1, 0);
    world_[2] = Vec4(c2, 0);
    world_[3] = Vec4(localPos_, 1);
  }
  dirty_ = false;
  rotationStale_ = true;
  version_ = ++g_poseVersion;
}

void Transform::RebuildRotation() const {
  worldRot_ = parent_ ? parent_->rotation() * localRot_ : localRot_;
  rotationStale_ = false;
}

Vec3 Transform::lossyScale() const {
  Vec3 s = localScale_;
  for (Transform* p = parent_; p; p = p->parent_) s *= p->localScale_;
  return s;
}

void Transform::setPosition(const Vec3& p) {
  if (parent_) {
    // The parent's matrix is affine: invert its 3x3 part instead of the whole 4x4.
    const Mat4& m = parent_->localToWorldMatrix();
    localPos_ = glm::inverse(glm::mat3(m)) * (p - Vec3(m[3]));
  } else {
    localPos_ = p;
  }
  MarkDirty();
}

void Transform::setRotation(const Quat& q) {
  // Normalised after, so the conjugate does for the inverse without its divide.
  localRot_ = parent_ ? glm::normalize(glm::conjugate(parent_->rotation()) * q) : q;
  MarkDirty();
}

void Transform::LookAt(const Vec3& target, const Vec3& worldUp) {
  Vec3 d = target - position();
  if (glm::length(d) < 1e-6f) return;
  setRotation(math::LookRotation(d, worldUp));
}

void Transform::Rotate(const Vec3& e) { setLocalRotation(glm::normalize(localRot_ * math::Euler(e))); }

}  // namespace eng
