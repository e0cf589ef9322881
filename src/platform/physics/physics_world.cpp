#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/time.h"

namespace eng {

namespace {

constexpr uint32_t kLo = 0, kHi = 1;
constexpr float kPushRoom = 0.1f;

bool Involves(uint64_t key, int id) {
  const auto u = static_cast<uint32_t>(id);
  return static_cast<uint32_t>(key >> 32) == u || static_cast<uint32_t>(key) == u;
}

inline void Prefetch(const void* p) {
#if defined(__GNUC__) || defined(__clang__)
  __builtin_prefetch(p);
#else
  (void)p;
#endif
}

uint32_t HomeSlot(uint64_t key, uint32_t mask) {
  key ^= key >> 29;
  key *= 0xbf58476d1ce4e5b9ull;
  key ^= key >> 32;
  return static_cast<uint32_t>(key) & mask;
}

Vec3 FreezeAxes(Vec3 v, uint32_t constraints, uint32_t firstBit) {
  for (int i = 0; i < 3; ++i)
    if (constraints & (firstBit << i)) v[i] = 0;
  return v;
}

bool RayHitsAabb(const Aabb& b, const Vec3& o, const Vec3& d, float maxDist) {
  float t0 = 0, t1 = maxDist;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(d[i]) < 1e-12f) {
      if (o[i] < b.min[i] || o[i] > b.max[i]) return false;
      continue;
    }
    float inv = 1.0f / d[i];
    float a = (b.min[i] - o[i]) * inv, c = (b.max[i] - o[i]) * inv;
    if (a > c) std::swap(a, c);
    t0 = std::max(t0, a);
    t1 = std::min(t1, c);
    if (t0 > t1) return false;
  }
  return true;
}

bool Contains(const Aabb& outer, const Aabb& inner) {
  return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.min.z >= outer.min.z &&
         inner.max.x <= outer.max.x && inner.max.y <= outer.max.y && inner.max.z <= outer.max.z;
}

}  // namespace

void PhysicsWorld::Slots::Push(Collider* c) {
  col.push_back(c);
  xf.push_back(c->transform());
  params.emplace_back();
  shape.emplace_back();
  placed.emplace_back();
  box.emplace_back();
  version.push_back(0);
  epoch.push_back(0);
  hierarchy.push_back(0);
  owner.push_back(c->gameObject());
  body.push_back(nullptr);
  id.push_back(static_cast<uint32_t>(c->GetInstanceID()));
  flags.push_back(static_cast<uint8_t>((c->isTrigger() ? kSlotTrigger : 0) | kSlotDirty));
  moved.push_back(0);
  listed.push_back(0);
}

void PhysicsWorld::Slots::SwapRemove(size_t i) {
  const size_t last = col.size() - 1;
  if (i != last) {
    col[i] = col[last];
    xf[i] = xf[last];
    params[i] = params[last];
    shape[i] = shape[last];
    placed[i] = placed[last];
    box[i] = box[last];
    version[i] = version[last];
    epoch[i] = epoch[last];
    hierarchy[i] = hierarchy[last];
    owner[i] = owner[last];
    body[i] = body[last];
    id[i] = id[last];
    flags[i] = flags[last];
    moved[i] = moved[last];
    listed[i] = listed[last];
    col[i]->index_ = static_cast<int32_t>(i);
  }
  col.pop_back();
  xf.pop_back();
  params.pop_back();
  shape.pop_back();
  placed.pop_back();
  box.pop_back();
  version.pop_back();
  epoch.pop_back();
  hierarchy.pop_back();
  owner.pop_back();
  body.pop_back();
  id.pop_back();
  flags.pop_back();
  moved.pop_back();
  listed.pop_back();
}

PhysicsWorld::PhysicsWorld() { episodes_.reserve(256); }

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : slots_.col) {
    c->world_ = nullptr;
    c->index_ = -1;
    c->episodes_ = 0;
  }
  for (Rigidbody* b : bodies_) {
    b->world_ = nullptr;
    b->index_ = -1;
    b->stepListed_ = false;
  }
}

PhysicsWorld* PhysicsWorld::Of(const Scene* s) { return s ? s->GetSystem<PhysicsWorld>() : nullptr; }

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
  if (c->world_ == this) return;
  c->world_ = this;
  c->index_ = static_cast<int32_t>(slots_.size());
  c->episodes_ = 0;
  slots_.Push(c);
  slots_.moved.back() = stamp_ + 1;
  gridAll_ = true;
  if (auto* cc = dynamic_cast<CharacterController*>(c)) {
    controllerOf_[cc->gameObject()] = cc;
    OwnersChangedUnder(cc->gameObject());
  }
}

void PhysicsWorld::Unregister(Collider* c, bool notify) {
  if (c->world_ != this) return;
  Rigidbody* body = slots_.body[static_cast<size_t>(c->index_)];
  // Out of the registry first: callbacks below already see it gone, and may re-enable it.
  slots_.SwapRemove(static_cast<size_t>(c->index_));
  gridAll_ = true;
  c->index_ = -1;
  c->world_ = nullptr;
  auto it = controllerOf_.find(c->gameObject());
  if (it != controllerOf_.end() && it->second == c) {
    controllerOf_.erase(it);
    OwnersChangedUnder(c->gameObject());
  }
  ForgetTouches(c);
  if (notify) {
    // Its body's object heard the enters, so it hears the exits too.
    c->leavingBody_.reset(body);
    EndEpisodes(c);
    c->leavingBody_.reset();
  } else {
    for (int k = static_cast<int>(episodes_.size()) - 1; k >= 0; --k) {
      const Episode& e = episodes_[static_cast<size_t>(k)];
      if (e.c[0] == c || e.c[1] == c) RemoveEpisodeAt(k);
    }
    for (auto* list : {&exits_, &enters_})
      for (Pending& p : *list)
        if (p.ep.c[0] == c || p.ep.c[1] == c) p.done = true;
  }
}

void PhysicsWorld::Register(Rigidbody* b) {
  if (b->world_ == this) return;
  b->world_ = this;
  b->index_ = static_cast<int32_t>(bodies_.size());
  bodies_.push_back(b);
  ListForStep(b);
  if (auto it = bodyOf_.find(b->gameObject()); it != bodyOf_.end()) {
    it->second = b;
  } else if (!spareBodyNodes_.empty()) {
    auto node = std::move(spareBodyNodes_.back());
    spareBodyNodes_.pop_back();
    node.key() = b->gameObject();
    node.mapped() = b;
    bodyOf_.insert(std::move(node));
  } else {
    bodyOf_.emplace(b->gameObject(), b);
  }
  OwnersChangedUnder(b->gameObject());
}

void PhysicsWorld::ListForStep(Rigidbody* b) {
  b->stepListed_ = true;
  stepBodies_.push_back(b);
}

void PhysicsWorld::Unregister(Rigidbody* b) {
  if (b->world_ != this) return;
  const auto i = static_cast<size_t>(b->index_);
  bodies_[i] = bodies_.back();
  bodies_[i]->index_ = static_cast<int32_t>(i);
  bodies_.pop_back();
  b->index_ = -1;
  b->world_ = nullptr;
  b->shapes_.clear();
  if (b->stepListed_) {
    stepBodies_.erase(std::find(stepBodies_.begin(), stepBodies_.end(), b));
    b->stepListed_ = false;
  }
  auto it = bodyOf_.find(b->gameObject());
  if (it != bodyOf_.end() && it->second == b) {
    if (spareBodyNodes_.size() < 256) spareBodyNodes_.push_back(bodyOf_.extract(it));
    else bodyOf_.erase(it);
  }
  OwnersChangedUnder(b->gameObject());
  for (Rigidbody*& sb : slots_.body)
    if (sb == b) sb = nullptr;
}

// A body or controller on `go` can change the owner only of the shapes at or
// under it. They are sought once at the next step, for all such objects at once;
// past a handful (a scene being built), every shape looks again.
void PhysicsWorld::OwnersChangedUnder(const GameObject* go) {
  if (ownersAll_ || !go) return;
  ownersPending_ = true;
  if (ownersChanged_.size() >= kMaxOwnerChanges) {
    ownersAll_ = true;
    ownersChanged_.clear();
    return;
  }
  ownersChanged_.push_back(go->transform());  // compared, never read: it may be gone by then
}

// Those shapes find their owner again and are tested like moved ones, so the
// episodes of the rest carry on untested.
void PhysicsWorld::ApplyOwnerChanges() {
  if (!ownersPending_) return;
  ownersPending_ = false;
  const auto* first = ownersChanged_.data();
  const auto* last = first + ownersChanged_.size();
  for (size_t i = 0; i < slots_.size(); ++i) {
    bool under = ownersAll_;
    for (const Transform* t = slots_.xf[i]; t && !under; t = t->parent()) under = std::find(first, last, t) != last;
    if (!under) continue;
    slots_.epoch[i] = 0;
    slots_.moved[i] = stamp_ + 1;
  }
  ownersChanged_.clear();
  ownersAll_ = false;
}

void PhysicsWorld::AdoptExisting(Scene& scene) {
  for (Rigidbody* b : scene.FindObjectsOfType<Rigidbody>(false))
    if (b->isActiveAndEnabled()) Register(b);
  for (Collider* c : scene.FindObjectsOfType<Collider>(false))
    if (c->isActiveAndEnabled()) Register(c);
}

void PhysicsWorld::TriggerFlipped(Collider* c) {
  if (c->world_ == this) {
    uint8_t& f = slots_.flags[static_cast<size_t>(c->index_)];
    f = static_cast<uint8_t>(c->isTrigger_ ? (f | kSlotTrigger) : (f & ~kSlotTrigger));
    slots_.moved[static_cast<size_t>(c->index_)] = stamp_ + 1;
    NoteGridChange(c->index_);
  }
  ForgetTouches(c);
  EndEpisodes(c);
}

void PhysicsWorld::NoteGridChange(int32_t i) {
  if (gridAll_) return;
  // Once per slot and update, however often queries between steps bring it up to date.
  uint64_t& at = slots_.listed[static_cast<size_t>(i)];
  if (at == gridUpdates_) return;
  at = gridUpdates_;
  gridChanged_.push_back(i);
}

// ---- shapes and owners ----

void PhysicsWorld::Sync(int idx) {
  if (ownersPending_) ApplyOwnerChanges();  // a query between steps sees them too
  const auto i = static_cast<size_t>(idx);
  Transform* t = slots_.xf[i];
  const uint64_t v = t->version();
  if (v != slots_.version[i] || (slots_.flags[i] & kSlotDirty)) {
    slots_.moved[i] = stamp_ + 1;
    NoteGridChange(idx);
    const Mat4& m = t->localToWorldMatrix();
    WorldShape& sh = slots_.shape[i];
    ShapePlacement& pl = slots_.placed[i];
    if (slots_.flags[i] & kSlotDirty) {
      slots_.col[i]->Describe(slots_.params[i]);
      slots_.flags[i] &= static_cast<uint8_t>(~kSlotDirty);
      BuildWorldShape(slots_.params[i], m, sh, pl);
    } else if (pl.SameBasis(m)) {
      // Moved without turning or scaling, as most movers do.
      sh.center = Vec3(m[3]) + pl.offset;
    } else {
      BuildWorldShape(slots_.params[i], m, sh, pl);
    }
    slots_.box[i] = Aabb{sh.center - pl.extent, sh.center + pl.extent};
    if (v != slots_.version[i]) {
      slots_.version[i] = v;
      // Moving may mean re-parenting, unless nothing was re-parented since the
      // owner was found. A root's walk sees only its own object, so a root owned
      // by itself, with no body or its own, keeps what it has either way.
      const GameObject* go = t->gameObject();
      const Rigidbody* b = slots_.body[i];
      if (slots_.hierarchy[i] != Transform::hierarchyVersion() &&
          (t->parent() || slots_.owner[i] != go || (b && b->gameObject() != go)))
        slots_.epoch[i] = 0;
    }
  }
  if (slots_.epoch[i] != kOwnerFound) ResolveOwner(i);
}

void PhysicsWorld::ResolveOwner(size_t i) {
  slots_.epoch[i] = kOwnerFound;
  slots_.hierarchy[i] = Transform::hierarchyVersion();
  Rigidbody* body = nullptr;
  const GameObject* owner = nullptr;
  if (!bodyOf_.empty() || !controllerOf_.empty()) {
    for (Transform* t = slots_.xf[i]; t; t = t->parent()) {
      const GameObject* g = t->gameObject();
      Rigidbody* b = nullptr;
      if (!body && !bodyOf_.empty()) {
        auto it = bodyOf_.find(g);
        if (it != bodyOf_.end()) b = it->second;
      }
      const bool cc = !owner && !controllerOf_.empty() && controllerOf_.count(g) > 0;
      if (b) body = b;
      if (!owner && (b || cc)) owner = g;
      if (owner && (body || bodyOf_.empty())) break;
    }
  }
  slots_.body[i] = body;
  slots_.owner[i] = owner ? owner : slots_.xf[i]->gameObject();
}

bool PhysicsWorld::Dynamic(size_t i) const {
  const Rigidbody* b = slots_.body[i];
  return b && !b->isKinematic_;
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
  if (dispatching_) {
    Log::Error("PhysicsWorld: FixedStep called from inside a contact callback; ignored");
    return;
  }
  if (!adopted_) {
    adopted_ = true;
    if (Scene* s = Scene::active(); s && s->GetSystem<PhysicsWorld>() == this) AdoptExisting(*s);
  }
  ApplyOwnerChanges();
  const int n = static_cast<int>(slots_.size());
  // Transforms live all over the heap: ask for the next ones early.
  constexpr int kAhead = 4;
  for (int i = 0; i < n; ++i) {
    if (i + kAhead < n) {
      const auto* t = reinterpret_cast<const char*>(slots_.xf[static_cast<size_t>(i + kAhead)]);
      for (size_t off = 0; off < sizeof(Transform); off += 64) Prefetch(t + off);
    }
    // Most colliders stand still: settle those here rather than in a call each.
    const auto k = static_cast<size_t>(i);
    if (slots_.xf[k]->version() == slots_.version[k] && !(slots_.flags[k] & kSlotDirty) &&
        slots_.epoch[k] == kOwnerFound)
      continue;
    Sync(i);
  }
  Integrate(dt);
  BuildGrid(dt);
  ResolveBodies();
  TriggerPass();
  dispatching_ = true;
  DispatchTriggers();
  DispatchCollisions();
  dispatching_ = false;
  exits_.clear();
  enters_.clear();
  newTouches_.clear();
}

void PhysicsWorld::Integrate(float dt) {
  // In bodies_'s order, as a walk over all of them would meet them; the list
  // is nearly sorted from the last step, so an insertion sort is cheap.
  for (size_t i = 1; i < stepBodies_.size(); ++i) {
    Rigidbody* b = stepBodies_[i];
    size_t j = i;
    for (; j > 0 && stepBodies_[j - 1]->index_ > b->index_; --j) stepBodies_[j] = stepBodies_[j - 1];
    stepBodies_[j] = b;
  }
  size_t kept = 0;
  for (Rigidbody* b : stepBodies_) {
    b->shapes_.clear();
    if (b->isKinematic_ || !(dt > 0)) {
      if (b->pending_) b->pendingDv_ = b->pendingAccel_ = b->pendingDw_ = b->pendingAlpha_ = Vec3(0);
      b->pending_ = false;
      if (b->isKinematic_) b->stepListed_ = false;  // back when made loose or pushed
      else stepBodies_[kept++] = b;
      continue;
    }
    stepBodies_[kept++] = b;
    Vec3 v = b->velocity_ + b->pendingDv_ + b->pendingAccel_ * dt;
    if (b->useGravity_) v += gravity * dt;
    v *= std::max(0.0f, 1.0f - b->drag_ * dt);
    v = FreezeAxes(v, b->constraints_, kFreezePositionX);
    Vec3 w = b->angularVelocity_ + b->pendingDw_ + b->pendingAlpha_ * dt;
    w *= std::max(0.0f, 1.0f - b->angularDrag_ * dt);
    w = FreezeAxes(w, b->constraints_, kFreezeRotationX);
    float wl = glm::length(w);
    if (wl > b->maxAngularVelocity_) {
      w *= b->maxAngularVelocity_ / wl;
      wl = b->maxAngularVelocity_;
    }
    b->pendingDv_ = b->pendingAccel_ = b->pendingDw_ = b->pendingAlpha_ = Vec3(0);
    b->pending_ = false;
    b->velocity_ = v;
    b->angularVelocity_ = w;
    Transform* t = b->transform();
    if (v != Vec3(0)) t->setPosition(t->position() + v * dt);
    if (wl > 1e-9f) t->setRotation(glm::normalize(glm::angleAxis(wl * dt, w / wl) * t->rotation()));
  }
  stepBodies_.resize(kept);
  dynSlots_.clear();
  for (size_t i = 0; i < slots_.size(); ++i) {
    Rigidbody* b = slots_.body[i];
    if (!b || b->isKinematic_) continue;
    dynSlots_.push_back(static_cast<int32_t>(i));
    if (!(slots_.flags[i] & kSlotTrigger)) b->shapes_.push_back(slots_.col[i]);
  }
  for (int32_t i : dynSlots_) Sync(i);
}

void PhysicsWorld::BuildGrid(float dt) {
  const size_t n = slots_.size();
  gridChanged_.insert(gridChanged_.end(), dynSlots_.begin(), dynSlots_.end());
  gridChanged_.insert(gridChanged_.end(), grownSlots_.begin(), grownSlots_.end());
  const bool all = gridAll_ || gridChanged_.size() > n || gridBoxes_.size() != n;
  // The grid's copy of the boxes follows only what changed.
  if (all) {
    gridBoxes_ = slots_.box;
  } else {
    for (int32_t i : gridChanged_) gridBoxes_[static_cast<size_t>(i)] = slots_.box[static_cast<size_t>(i)];
  }
  // Moving bodies get room for this step's push-out, so the grid stays valid after
  // it; a body shoved further (by something moved into it) costs a rebuild.
  for (int32_t i : dynSlots_) {
    const auto k = static_cast<size_t>(i);
    gridBoxes_[k] = slots_.box[k].Expanded(glm::length(slots_.body[k]->velocity_) * dt + contactOffset + kPushRoom);
  }
  gridBox_ = gridBoxes_.data();
  if (all) {
    grid_.Update(gridBox_, slots_.flags.data(), kSlotTrigger, static_cast<int>(n));
  } else {
    grid_.Update(gridBox_, slots_.flags.data(), kSlotTrigger, static_cast<int>(n), gridChanged_.data(),
                 static_cast<int>(gridChanged_.size()));
  }
  gridChanged_.clear();
  gridAll_ = false;
  ++gridUpdates_;
  grownSlots_.assign(dynSlots_.begin(), dynSlots_.end());
}

void PhysicsWorld::ResolveBodies() {
  touchNow_.clear();
  bool regrid = false;
  for (Rigidbody* b : stepBodies_) {  // the loose ones, in bodies_'s order
    if (b->isKinematic_ || b->shapes_.empty()) continue;
    const Vec3 vBefore = b->velocity_;
    Vec3 pushed(0);
    // What each shape might touch, gathered once: (shape slot, obstacle slot) pairs.
    candidates_.clear();
    for (Collider* sc : b->shapes_) {
      const auto si = static_cast<size_t>(sc->index_);
      grid_.Query(slots_.box[si].Expanded(contactOffset + kPushRoom), [&](int j) {
        const auto oi = static_cast<size_t>(j);
        if (oi == si || (slots_.flags[oi] & kSlotTrigger) || slots_.owner[oi] == slots_.owner[si]) return;
        if (Dynamic(oi)) return;  // loose bodies pass through each other
        candidates_.push_back(static_cast<int32_t>(si));
        candidates_.push_back(j);
      });
    }
    for (int iter = 0; iter < 4 && !candidates_.empty(); ++iter) {
      bool any = false;
      for (size_t k = 0; k < candidates_.size(); k += 2) {
        const auto si = static_cast<size_t>(candidates_[k]);
        const auto oi = static_cast<size_t>(candidates_[k + 1]);
        ShapeContact ct;
        if (!ContactShapes(slots_.shape[si], slots_.shape[oi], contactOffset, ct)) continue;
        Collider* sc = slots_.col[si];
        const uint64_t key = PairKey(slots_.id[si], slots_.id[oi]);
        if (ct.depth <= 0) {
          // Within the offset: still touching if resting, not yet if closing in (the
          // enter then comes with the step that bounces it).
          if (glm::dot(b->velocity_, ct.normal) > -1e-3f)
            touchNow_.push_back(Touch{key, sc, slots_.col[oi], ct.point, ct.normal, vBefore});
          continue;
        }
        touchNow_.push_back(Touch{key, sc, slots_.col[oi], ct.point, ct.normal, vBefore});
        Vec3 push = FreezeAxes(ct.normal * ct.depth, b->constraints_, kFreezePositionX);
        for (Collider* m : b->shapes_) {
          const auto mi = static_cast<size_t>(m->index_);
          slots_.shape[mi].center += push;
          slots_.box[mi].min += push;
          slots_.box[mi].max += push;
        }
        pushed += push;
        any = true;
        float vn = glm::dot(b->velocity_, ct.normal);
        if (vn < 0) {
          float e = std::max(sc->bounciness_, slots_.col[oi]->bounciness_);
          if (-vn < bounceThreshold) e = 0;
          b->velocity_ = FreezeAxes(b->velocity_ - ct.normal * (vn * (1 + e)), b->constraints_, kFreezePositionX);
        }
      }
      if (!any) break;
    }
    if (pushed != Vec3(0)) {
      Transform* t = b->transform();
      t->setPosition(t->position() + pushed);
      regrid = true;
    }
  }
  if (regrid) {
    bool stale = false;
    for (int32_t i : dynSlots_) {
      Sync(i);
      if (!Contains(gridBox_[i], slots_.box[static_cast<size_t>(i)])) stale = true;
    }
    if (stale) {
      gridBox_ = slots_.box.data();
      grid_.Update(gridBox_, slots_.flags.data(), kSlotTrigger, static_cast<int>(slots_.size()));
    }
  }
  // New touches: in this step's set, not in the last one's.
  std::sort(touchNow_.begin(), touchNow_.end(), [](const Touch& a, const Touch& b) { return a.key < b.key; });
  touchNow_.erase(std::unique(touchNow_.begin(), touchNow_.end(), [](const Touch& a, const Touch& b) { return a.key == b.key; }),
                  touchNow_.end());
  newTouches_.clear();
  size_t j = 0;
  for (const Touch& t : touchNow_) {
    while (j < touchPrev_.size() && touchPrev_[j] < t.key) ++j;
    if (j == touchPrev_.size() || touchPrev_[j] != t.key) newTouches_.push_back(t);
  }
  touchPrev_.clear();
  for (const Touch& t : touchNow_) touchPrev_.push_back(t.key);
}

// The hot loop of a step: every candidate pair from the grid, tested and looked up.
// The pairs are gathered first so that each one's shapes and index slot can be
// fetched a few pairs ahead: with thousands of colliders they no longer sit in the
// nearest cache, and waiting for them was most of this loop's time.
void PhysicsWorld::FindOverlaps() {
  gridPairs_.clear();
  if (!GatherAwakePairs()) grid_.ForEachPair(true, [this](int i, int j) { gridPairs_.emplace_back(i, j); });
  const WorldShape* shape = slots_.shape.data();
  const GameObject* const* owner = slots_.owner.data();
  const uint32_t* id = slots_.id.data();
  const auto* pairs = gridPairs_.data();
  const size_t n = gridPairs_.size();
  const auto mask = static_cast<uint32_t>(index_.size() - 1);
  constexpr size_t kShapesAhead = 8, kSlotAhead = 4;
  for (size_t k = 0; k < n; ++k) {
    if (k + kShapesAhead < n) {
      Prefetch(&shape[pairs[k + kShapesAhead].first]);
      Prefetch(&shape[pairs[k + kShapesAhead].second]);
    }
    if (k + kSlotAhead < n && !index_.empty()) {
      const auto [pi, pj] = pairs[k + kSlotAhead];
      Prefetch(&index_[HomeSlot(PairKey(id[pi], id[pj]), mask)]);
    }
    const int i = pairs[k].first, j = pairs[k].second;
    if (owner[i] == owner[j]) continue;
    const WorldShape& A = shape[i];
    const WorldShape& B = shape[j];
    if (A.kind == ShapeKind::Sphere && B.kind == ShapeKind::Sphere) {  // the common case, inline
      const Vec3 d = A.center - B.center;
      const float r = A.radius + B.radius;
      if (!(glm::dot(d, d) < r * r)) continue;
    } else if (!ShapesOverlap(A, B)) {
      continue;
    }
    const uint64_t key = PairKey(id[i], id[j]);
    const int h = FindSlot(key);
    if (h >= 0) {
      episodes_[static_cast<size_t>(index_[static_cast<size_t>(h)].idx)].seen = stamp_;
      continue;
    }
    Collider* a = slots_.col[static_cast<size_t>(i)];
    Collider* b = slots_.col[static_cast<size_t>(j)];
    if (id[i] > id[j]) std::swap(a, b);
    enters_.push_back(Pending{Episode{key, {a, b}, 0, 0}, false});
  }
}

// Two shapes that have not changed since the last pass overlap now exactly when
// they did then, and then they got an episode. So when most of the scene stands
// still, only the pairs with a changed side need testing; the episodes between two
// still sides simply carry on (a shape whose owner may have changed counts as
// changed). False: too much moved, test everything.
bool PhysicsWorld::GatherAwakePairs() {
  const size_t n = slots_.size();
  const uint32_t* moved = slots_.moved.data();
  awake_.clear();
  for (size_t i = 0; i < n; ++i)
    if (moved[i] == stamp_) awake_.push_back(static_cast<int32_t>(i));
  if (awake_.size() * 4 > n) return false;
  for (Episode& e : episodes_)
    if (moved[e.c[0]->index_] != stamp_ && moved[e.c[1]->index_] != stamp_) e.seen = stamp_;
  const uint8_t* flags = slots_.flags.data();
  for (const int32_t i : awake_) {
    const Aabb& box = gridBox_[i];
    const bool marked = flags[i] & kSlotTrigger;
    // A solid side only pairs with triggers, which the grid keeps apart.
    grid_.Query(
        box,
        [&](int j) {
          if (j == i || (!marked && !(flags[j] & kSlotTrigger))) return;
          if (moved[j] == stamp_ && j < i) return;  // found from j's side
          if (box.OverlapsStrict(gridBox_[j])) gridPairs_.emplace_back(i, j);
        },
        !marked);
  }
  return true;
}

void PhysicsWorld::TriggerPass() {
  ++stamp_;
  exits_.clear();
  enters_.clear();
  FindOverlaps();
  for (const Episode& e : episodes_)
    if (e.seen != stamp_) exits_.push_back(Pending{e, false});
  for (const Pending& p : exits_) RemoveEpisodeAt(FindEpisode(p.ep.key));
  auto byKey = [](const Pending& a, const Pending& b) { return a.ep.key < b.ep.key; };
  std::sort(exits_.begin(), exits_.end(), byKey);
  std::sort(enters_.begin(), enters_.end(), byKey);
}

void PhysicsWorld::DispatchTriggers() {
  // Index loops: callbacks never add to these lists, they only mark entries done.
  for (size_t i = 0; i < exits_.size(); ++i) {
    if (exits_[i].done) continue;
    exits_[i].done = true;
    const Episode e = exits_[i].ep;
    if (e.sent & (1u << kLo)) SendTrigger(e.c[kLo], e.c[kHi], false);
    if (e.sent & (1u << kHi)) SendTrigger(e.c[kHi], e.c[kLo], false);
  }
  for (size_t i = 0; i < enters_.size(); ++i) {
    if (enters_[i].done) continue;
    enters_[i].done = true;
    Episode e = enters_[i].ep;
    if (e.c[kLo]->world_ != this || e.c[kHi]->world_ != this) continue;
    e.sent = 1u << kLo;
    InsertEpisode(e);
    SendTrigger(e.c[kLo], e.c[kHi], true);
    const int idx = FindEpisode(e.key);
    if (idx < 0) continue;  // ended by the first side's callbacks
    episodes_[static_cast<size_t>(idx)].sent |= 1u << kHi;
    SendTrigger(e.c[kHi], e.c[kLo], true);
  }
}

void PhysicsWorld::DispatchCollisions() {
  auto live = [this](const Touch& t) { return t.self && t.other && t.self->world_ == this && t.other->world_ == this; };
  for (size_t i = 0; i < newTouches_.size(); ++i) {
    const Touch t = newTouches_[i];
    if (!live(t)) continue;
    Collision c;
    c.collider = t.other;
    c.gameObject = t.other->gameObject();
    c.rigidbody = t.other->attachedRigidbody();
    c.layer = c.gameObject->layer();
    c.point = t.point;
    c.normal = t.normal;
    c.relativeVelocity = t.relVel;
    SendCollision(t.self, c);
    if (!live(newTouches_[i])) continue;
    Collision d;
    d.collider = t.self;
    d.gameObject = t.self->gameObject();
    d.rigidbody = t.self->attachedRigidbody();
    d.layer = d.gameObject->layer();
    d.point = t.point;
    d.normal = -t.normal;
    d.relativeVelocity = -t.relVel;
    SendCollision(t.other, d);
  }
}

// ---- episodes ----

int PhysicsWorld::FindSlot(uint64_t key) const {
  if (index_.empty()) return -1;
  const auto mask = static_cast<uint32_t>(index_.size() - 1);
  for (uint32_t h = HomeSlot(key, mask);; h = (h + 1) & mask) {
    const uint64_t k = index_[h].key;
    if (k == key) return static_cast<int>(h);
    if (k == 0) return -1;
  }
}

int PhysicsWorld::FindEpisode(uint64_t key) const {
  const int h = FindSlot(key);
  return h < 0 ? -1 : index_[static_cast<size_t>(h)].idx;
}

void PhysicsWorld::IndexRehash(size_t cap) {
  index_.assign(cap, IndexSlot{0, -1});
  const auto mask = static_cast<uint32_t>(cap - 1);
  for (size_t i = 0; i < episodes_.size(); ++i) {
    uint32_t h = HomeSlot(episodes_[i].key, mask);
    while (index_[h].key != 0) h = (h + 1) & mask;
    index_[h] = IndexSlot{episodes_[i].key, static_cast<int32_t>(i)};
  }
}

void PhysicsWorld::InsertEpisode(const Episode& e) {
  if ((episodes_.size() + 1) * 2 > index_.size()) IndexRehash(std::max<size_t>(64, index_.size() * 2));
  episodes_.push_back(e);
  episodes_.back().seen = stamp_;
  const auto mask = static_cast<uint32_t>(index_.size() - 1);
  uint32_t h = HomeSlot(e.key, mask);
  while (index_[h].key != 0) h = (h + 1) & mask;
  index_[h] = IndexSlot{e.key, static_cast<int32_t>(episodes_.size() - 1)};
  ++e.c[0]->episodes_;
  ++e.c[1]->episodes_;
}

void PhysicsWorld::IndexErase(uint64_t key) {
  const auto mask = static_cast<uint32_t>(index_.size() - 1);
  auto i = static_cast<uint32_t>(FindSlot(key));
  // Backward-shift deletion keeps every probe chain unbroken.
  for (uint32_t j = i;;) {
    j = (j + 1) & mask;
    if (index_[j].key == 0) break;
    const uint32_t k = HomeSlot(index_[j].key, mask);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    index_[i] = index_[j];
    i = j;
  }
  index_[i] = IndexSlot{0, -1};
}

void PhysicsWorld::RemoveEpisodeAt(int idx) {
  const auto i = static_cast<size_t>(idx);
  Episode& e = episodes_[i];
  --e.c[0]->episodes_;
  --e.c[1]->episodes_;
  IndexErase(e.key);
  const size_t last = episodes_.size() - 1;
  if (i != last) {
    episodes_[i] = episodes_[last];
    index_[static_cast<size_t>(FindSlot(episodes_[i].key))].idx = static_cast<int32_t>(i);
  }
  episodes_.pop_back();
}

void PhysicsWorld::EndEpisodes(Collider* c) {
  if (c->episodes_ == 0 && !dispatching_) return;
  // Collect first, deliver after: the exits may end further episodes (nested calls
  // stack their own entries above ours in the scratch lists).
  const size_t base = endScratch_.size();
  for (int k = static_cast<int>(episodes_.size()) - 1; k >= 0 && c->episodes_ > 0; --k) {
    const Episode& e = episodes_[static_cast<size_t>(k)];
    if (e.c[0] != c && e.c[1] != c) continue;
    endScratch_.push_back(e);
    RemoveEpisodeAt(k);
  }
  if (dispatching_) {
    const int id = c->GetInstanceID();
    for (Pending& p : exits_) {
      if (p.done || !Involves(p.ep.key, id)) continue;
      p.done = true;
      endScratch_.push_back(p.ep);
    }
    for (Pending& p : enters_)
      if (!p.done && Involves(p.ep.key, id)) p.done = true;  // never started: nothing to end
  }
  const size_t end = endScratch_.size();
  std::sort(endScratch_.begin() + static_cast<long>(base), endScratch_.begin() + static_cast<long>(end),
            [](const Episode& a, const Episode& b) { return a.key < b.key; });
  for (size_t i = base; i < end; ++i) {
    const Episode e = endScratch_[i];
    if (e.sent & (1u << kLo)) SendTrigger(e.c[kLo], e.c[kHi], false);
    if (e.sent & (1u << kHi)) SendTrigger(e.c[kHi], e.c[kLo], false);
  }
  endScratch_.resize(base);
}

void PhysicsWorld::ForgetTouches(Collider* c) {
  const int id = c->GetInstanceID();
  size_t w = 0;
  for (size_t i = 0; i < touchPrev_.size(); ++i)
    if (!Involves(touchPrev_[i], id)) touchPrev_[w++] = touchPrev_[i];
  touchPrev_.resize(w);
  for (Touch& t : newTouches_)
    if (t.self == c || t.other == c) t.self = t.other = nullptr;
}

// ---- callbacks ----

template <class F>
void PhysicsWorld::ForEachReceiver(Collider* self, F&& f) {
  GameObject* go = self->gameObject();
  if (!go || (go->scene() && go->scene()->quitting())) return;
  GameObject* objs[2] = {go, nullptr};
  Rigidbody* b = self->world_ == this ? self->attachedRigidbody() : self->leavingBody_.get();
  if (b && b->gameObject() != go) objs[1] = b->gameObject();
  // Snapshot as handles: a callback may add, remove or destroy components.
  const size_t base = recv_.size();
  for (GameObject* o : objs) {
    if (!o || !o->activeInHierarchy() || o->isDestroyed()) continue;
    for (const auto& comp : o->components()) recv_.push_back(Ref<Component>(comp.get()));
  }
  const size_t end = recv_.size();
  for (size_t i = base; i < end; ++i) {
    Component* comp = recv_[i].get();
    if (!comp) continue;
    GameObject* o = comp->gameObject();
    if (!o->activeInHierarchy() || o->isDestroyed()) continue;
    f(comp);
  }
  recv_.resize(base);
}

void PhysicsWorld::SendTrigger(Collider* self, Collider* other, bool enter) {
  if (enter) {
    ForEachReceiver(self, [other](Component* c) { c->OnTriggerEnter(*other); });
  } else {
    ForEachReceiver(self, [other](Component* c) { c->OnTriggerExit(*other); });
  }
}

void PhysicsWorld::SendCollision(Collider* self, const Collision& col) {
  ForEachReceiver(self, [&col](Component* c) { c->OnCollisionEnter(col); });
}

// ---- queries ----

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, float maxDistance, uint32_t layerMask,
                           RaycastHit& out, bool hitTriggers) {
  const float len = glm::length(direction);
  if (!(len > 1e-9f) || !(maxDistance > 0)) return false;
  const Vec3 d = direction / len;
  float best = std::isfinite(maxDistance) ? maxDistance : std::numeric_limits<float>::max();
  int hit = -1;
  Vec3 hitN(0);
  for (size_t i = 0; i < slots_.size(); ++i) {
    if ((slots_.flags[i] & kSlotTrigger) && !hitTriggers) continue;
    if (!LayerMask::Contains(layerMask, slots_.xf[i]->gameObject()->layer())) continue;
    Sync(static_cast<int>(i));
    if (!RayHitsAabb(slots_.box[i], origin, d, best)) continue;
    float t;
    Vec3 n;
    if (!RayShape(slots_.shape[i], origin, d, best, t, n)) continue;
    if (hit >= 0 && t == best && slots_.id[i] > slots_.id[static_cast<size_t>(hit)]) continue;
    best = t;
    hit = static_cast<int>(i);
    hitN = n;
  }
  if (hit < 0) return false;
  out.collider = slots_.col[static_cast<size_t>(hit)];
  out.distance = best;
  out.point = origin + d * best;
  out.normal = hitN;
  return true;
}

int PhysicsWorld::OverlapSphere(const Vec3& center, float radius, uint32_t layerMask, std::vector<Collider*>& out,
                                bool hitTriggers) {
  out.clear();
  if (!(radius >= 0)) return 0;
  const WorldShape probe = MakeSphere(center, radius);
  const Aabb box = probe.Bounds();
  for (size_t i = 0; i < slots_.size(); ++i) {
    if ((slots_.flags[i] & kSlotTrigger) && !hitTriggers) continue;
    if (!LayerMask::Contains(layerMask, slots_.xf[i]->gameObject()->layer())) continue;
    Sync(static_cast<int>(i));
    if (slots_.box[i].Overlaps(box) && ShapesOverlap(probe, slots_.shape[i])) out.push_back(slots_.col[i]);
  }
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return static_cast<int>(out.size());
}

void PhysicsWorld::FindTriggerPairs(std::vector<std::pair<Collider*, Collider*>>& out) {
  out.clear();
  for (int i = 0; i < static_cast<int>(slots_.size()); ++i) Sync(i);
  dynSlots_.clear();
  BuildGrid(0);
  grid_.ForEachPair(true, [&](int i, int j) {
    const auto a = static_cast<size_t>(i), b = static_cast<size_t>(j);
    if (slots_.owner[a] == slots_.owner[b] || !ShapesOverlap(slots_.shape[a], slots_.shape[b])) return;
    if (slots_.id[a] < slots_.id[b]) {
      out.emplace_back(slots_.col[a], slots_.col[b]);
    } else {
      out.emplace_back(slots_.col[b], slots_.col[a]);
    }
  });
}

// ---- character controller ----

uint32_t PhysicsWorld::MoveController(CharacterController* cc, const Vec3& motion) {
  Transform* t = cc->transform();
  const auto self = static_cast<size_t>(cc->index_);
  Sync(cc->index_);
  WorldShape cap = slots_.shape[self];
  const GameObject* selfOwner = slots_.owner[self];
  const Vec3 start = t->position();
  const float r = std::max(cap.radius, 1e-3f);
  const float skin = cc->skinWidth_;
  const float cosSlope = std::cos(cc->slopeLimit_ * kDeg2Rad);

  Aabb a0 = cap.Bounds();
  Aabb sweep{glm::min(a0.min, a0.min + motion), glm::max(a0.max, a0.max + motion)};
  sweep = sweep.Expanded(r + skin);
  candidates_.clear();
  for (size_t i = 0; i < slots_.size(); ++i) {
    if (i == self || (slots_.flags[i] & kSlotTrigger)) continue;
    Sync(static_cast<int>(i));
    if (slots_.owner[i] == selfOwner) continue;
    if (Dynamic(i)) continue;  // loose bodies don't block the walker
    if (slots_.box[i].Overlaps(sweep)) candidates_.push_back(static_cast<int32_t>(i));
  }

  uint32_t flags = kCollisionNone;
  auto classify = [&](const Vec3& n) {
    if (n.y >= cosSlope) return static_cast<uint32_t>(kCollisionBelow);
    if (n.y <= -cosSlope) return static_cast<uint32_t>(kCollisionAbove);
    return static_cast<uint32_t>(kCollisionSides);
  };
  Vec3 moved(0);
  // Push out of the deepest contact a few times; what remains of the motion loses
  // its part into each surface met, which is the slide.
  auto depenetrate = [&](Vec3& step) {
    for (int iter = 0; iter < 4; ++iter) {
      ShapeContact best;
      best.depth = 0;
      bool found = false;
      for (int32_t ci : candidates_) {
        ShapeContact ct;
        if (ContactShapes(cap, slots_.shape[static_cast<size_t>(ci)], 0.0f, ct) && ct.depth > best.depth) {
          best = ct;
          found = true;
        }
      }
      if (!found) return;
      Vec3 push = best.normal * best.depth;
      cap.center += push;
      moved += push;
      flags |= classify(best.normal);
      const float into = glm::dot(step, best.normal);
      if (into < 0) step -= best.normal * into;
    }
  };

  const float len = glm::length(motion);
  if (len > 0) {
    const int n = std::clamp(static_cast<int>(std::ceil(len / (0.5f * r))), 1, 64);
    Vec3 step = motion / static_cast<float>(n);
    for (int k = 0; k < n; ++k) {
      cap.center += step;
      moved += step;
      depenetrate(step);
    }
  }
  // Resting on something within the skin counts as grounded.
  if (!(flags & kCollisionBelow)) {
    for (int32_t ci : candidates_) {
      ShapeContact ct;
      if (ContactShapes(cap, slots_.shape[static_cast<size_t>(ci)], skin, ct) && ct.normal.y >= cosSlope) {
        flags |= kCollisionBelow;
        break;
      }
    }
  }
  if (moved != Vec3(0)) t->setPosition(start + moved);
  cc->flags_ = flags;
  cc->velocity_ = Time::deltaTime > 0 ? moved / Time::deltaTime : Vec3(0);
  return flags;
}

}  // namespace eng
