#include "platform/physics/physics_world.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/layers.h"
#include "platform/physics/rigidbody.h"
#include "platform/time/time.h"

namespace eng {

namespace {

constexpr uint32_t kLo = 0, kHi = 1;

bool Involves(uint64_t key, int id) {
  const auto u = static_cast<uint32_t>(id);
  return static_cast<uint32_t>(key >> 32) == u || static_cast<uint32_t>(key) == u;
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

PhysicsWorld::PhysicsWorld() {
  colliders_.reserve(256);
  episodes_.reserve(256);
}

PhysicsWorld::~PhysicsWorld() {
  for (Collider* c : colliders_) {
    c->world_ = nullptr;
    c->index_ = -1;
    c->episodes_ = 0;
  }
  for (Rigidbody* b : bodies_) {
    b->world_ = nullptr;
    b->index_ = -1;
  }
}

PhysicsWorld* PhysicsWorld::Of(const Scene* s) { return s ? s->GetSystem<PhysicsWorld>() : nullptr; }

uint64_t PhysicsWorld::PairKey(const Collider* a, const Collider* b) {
  auto ia = static_cast<uint32_t>(a->GetInstanceID()), ib = static_cast<uint32_t>(b->GetInstanceID());
  if (ia > ib) std::swap(ia, ib);
  return (static_cast<uint64_t>(ia) << 32) | ib;
}

// ---- registration ----

void PhysicsWorld::Register(Collider* c) {
  if (c->world_ == this) return;
  c->world_ = this;
  c->index_ = static_cast<int32_t>(colliders_.size());
  c->shapeDirty_ = true;
  c->ownerEpoch_ = 0;
  c->episodes_ = 0;
  colliders_.push_back(c);
  if (auto* cc = dynamic_cast<CharacterController*>(c)) {
    controllerOf_[cc->gameObject()] = cc;
    ++ownerEpoch_;
  }
}

void PhysicsWorld::Unregister(Collider* c, bool notify) {
  if (c->world_ != this) return;
  // Out of the registry first: callbacks below already see it gone, and may re-enable it.
  const auto i = static_cast<size_t>(c->index_);
  colliders_[i] = colliders_.back();
  colliders_[i]->index_ = static_cast<int32_t>(i);
  colliders_.pop_back();
  c->index_ = -1;
  c->world_ = nullptr;
  auto it = controllerOf_.find(c->gameObject());
  if (it != controllerOf_.end() && it->second == c) {
    controllerOf_.erase(it);
    ++ownerEpoch_;
  }
  ForgetTouches(c);
  if (notify) {
    EndEpisodes(c);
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
  bodyOf_[b->gameObject()] = b;
  ++ownerEpoch_;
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
  auto it = bodyOf_.find(b->gameObject());
  if (it != bodyOf_.end() && it->second == b) bodyOf_.erase(it);
  ++ownerEpoch_;
  for (Collider* c : colliders_)
    if (c->body_ == b) c->body_ = nullptr;
}

void PhysicsWorld::AdoptExisting(Scene& scene) {
  for (Rigidbody* b : scene.FindObjectsOfType<Rigidbody>(false))
    if (b->isActiveAndEnabled()) Register(b);
  for (Collider* c : scene.FindObjectsOfType<Collider>(false))
    if (c->isActiveAndEnabled()) Register(c);
}

void PhysicsWorld::TriggerFlipped(Collider* c) {
  ForgetTouches(c);
  EndEpisodes(c);
}

// ---- shapes and owners ----

void PhysicsWorld::Sync(Collider* c) {
  Transform* t = c->transform();
  const uint64_t v = t->version();
  if (v != c->syncedVersion_ || c->shapeDirty_) {
    c->BuildShape(*t, c->shape_);
    c->aabb_ = c->shape_.Bounds();
    c->shapeDirty_ = false;
    if (v != c->syncedVersion_) {
      c->syncedVersion_ = v;
      // Moving may mean re-parenting: only a root that belongs to itself can skip the walk.
      if (t->parent() || c->owner_ != c->gameObject() || (c->body_ && c->body_->gameObject() != c->gameObject()))
        c->ownerEpoch_ = 0;
    }
  }
  if (c->ownerEpoch_ != ownerEpoch_) ResolveOwner(c);
}

void PhysicsWorld::ResolveOwner(Collider* c) {
  c->ownerEpoch_ = ownerEpoch_;
  c->body_ = nullptr;
  c->owner_ = nullptr;
  if (!bodyOf_.empty() || !controllerOf_.empty()) {
    for (Transform* t = c->transform(); t; t = t->parent()) {
      const GameObject* g = t->gameObject();
      Rigidbody* b = nullptr;
      if (!c->body_ && !bodyOf_.empty()) {
        auto it = bodyOf_.find(g);
        if (it != bodyOf_.end()) b = it->second;
      }
      bool cc = !c->owner_ && !controllerOf_.empty() && controllerOf_.count(g) > 0;
      if (b) c->body_ = b;
      if (!c->owner_ && (b || cc)) c->owner_ = t->gameObject();
      if (c->owner_ && (c->body_ || bodyOf_.empty())) break;
    }
  }
  if (!c->owner_) c->owner_ = c->gameObject();
}

bool PhysicsWorld::Eligible(const Collider* a, const Collider* b) const {
  return (a->isTrigger_ || b->isTrigger_) && a->owner_ != b->owner_;
}

// ---- the step ----

void PhysicsWorld::FixedStep(float dt) {
  if (!adopted_) {
    adopted_ = true;
    if (Scene* s = Scene::active(); s && s->GetSystem<PhysicsWorld>() == this) AdoptExisting(*s);
  }
  for (Collider* c : colliders_) Sync(c);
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
  dynShapes_.clear();
  for (Rigidbody* b : bodies_) b->shapes_.clear();
  for (Collider* c : colliders_) {
    Rigidbody* b = c->body_;
    if (!b || b->isKinematic_) continue;
    dynShapes_.push_back(c);
    if (!c->isTrigger_) b->shapes_.push_back(c);
  }
  for (Rigidbody* b : bodies_) {
    if (b->isKinematic_ || !(dt > 0)) {
      b->pendingDv_ = b->pendingAccel_ = b->pendingDw_ = b->pendingAlpha_ = Vec3(0);
      continue;
    }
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
    b->velocity_ = v;
    b->angularVelocity_ = w;
    Transform* t = b->transform();
    if (v != Vec3(0)) t->setPosition(t->position() + v * dt);
    if (wl > 1e-9f) t->setRotation(glm::normalize(glm::angleAxis(wl * dt, w / wl) * t->rotation()));
  }
  for (Collider* c : dynShapes_) Sync(c);
}

void PhysicsWorld::BuildGrid(float dt) {
  const size_t n = colliders_.size();
  gridBoxes_.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const Collider* c = colliders_[i];
    Aabb box = c->aabb_;
    // Moving bodies get room for this step's push-out, so the grid stays valid after it.
    if (c->body_ && !c->body_->isKinematic_) box = box.Expanded(glm::length(c->body_->velocity_) * dt + contactOffset);
    gridBoxes_[i] = box;
  }
  grid_.Build(gridBoxes_.data(), static_cast<int>(n));
}

void PhysicsWorld::ResolveBodies() {
  touchNow_.clear();
  bool regrid = false;
  for (Rigidbody* b : bodies_) {
    if (b->isKinematic_ || b->shapes_.empty()) continue;
    const Vec3 vBefore = b->velocity_;
    Vec3 pushed(0);
    for (int iter = 0; iter < 4; ++iter) {
      bool any = false;
      for (Collider* s : b->shapes_) {
        candidates_.clear();
        grid_.Query(s->aabb_.Expanded(contactOffset), [this](int j) { candidates_.push_back(colliders_[static_cast<size_t>(j)]); });
        for (Collider* o : candidates_) {
          if (o == s || o->isTrigger_ || o->owner_ == s->owner_) continue;
          if (o->body_ && !o->body_->isKinematic_) continue;  // loose bodies pass through each other
          ShapeContact ct;
          if (!ContactShapes(s->shape_, o->shape_, contactOffset, ct)) continue;
          if (ct.depth <= 0) {
            // Within the offset: still touching if resting, not yet if closing in (the
            // enter then comes with the step that bounces it).
            if (glm::dot(b->velocity_, ct.normal) > -1e-3f) touchNow_.push_back(Touch{PairKey(s, o), s, o, ct.point, ct.normal, vBefore});
            continue;
          }
          touchNow_.push_back(Touch{PairKey(s, o), s, o, ct.point, ct.normal, vBefore});
          Vec3 push = FreezeAxes(ct.normal * ct.depth, b->constraints_, kFreezePositionX);
          for (Collider* m : b->shapes_) {
            m->shape_.center += push;
            m->aabb_.min += push;
            m->aabb_.max += push;
          }
          pushed += push;
          any = true;
          float vn = glm::dot(b->velocity_, ct.normal);
          if (vn < 0) {
            float e = std::max(s->bounciness_, o->bounciness_);
            if (-vn < bounceThreshold) e = 0;
            b->velocity_ = FreezeAxes(b->velocity_ - ct.normal * (vn * (1 + e)), b->constraints_, kFreezePositionX);
          }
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
    for (Collider* c : dynShapes_) {
      Sync(c);
      if (!Contains(gridBoxes_[static_cast<size_t>(c->index_)], c->aabb_)) stale = true;
    }
    if (stale) {
      for (size_t i = 0; i < colliders_.size(); ++i) gridBoxes_[i] = colliders_[i]->aabb_;
      grid_.Build(gridBoxes_.data(), static_cast<int>(colliders_.size()));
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

void PhysicsWorld::TriggerPass() {
  ++stamp_;
  exits_.clear();
  enters_.clear();
  grid_.ForEachPair([this](int i, int j) {
    Collider* a = colliders_[static_cast<size_t>(i)];
    Collider* b = colliders_[static_cast<size_t>(j)];
    if (!Eligible(a, b) || !ShapesOverlap(a->shape_, b->shape_)) return;
    const uint64_t key = PairKey(a, b);
    const int idx = FindEpisode(key);
    if (idx >= 0) {
      episodes_[static_cast<size_t>(idx)].seen = stamp_;
      return;
    }
    if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
    enters_.push_back(Pending{Episode{key, {a, b}, stamp_, 0}, false});
  });
  for (int k = static_cast<int>(episodes_.size()) - 1; k >= 0; --k) {
    const Episode& e = episodes_[static_cast<size_t>(k)];
    if (e.seen == stamp_) continue;
    exits_.push_back(Pending{e, false});
    RemoveEpisodeAt(k);
  }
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
  for (size_t i = 0; i < newTouches_.size(); ++i) {
    const Touch t = newTouches_[i];
    if (!t.self || !t.other || t.self->world_ != this || t.other->world_ != this) continue;
    Collision c;
    c.collider = t.other;
    c.gameObject = t.other->gameObject();
    c.rigidbody = t.other->body_;
    c.layer = c.gameObject->layer();
    c.point = t.point;
    c.normal = t.normal;
    c.relativeVelocity = t.relVel;
    SendCollision(t.self, c);
    const Touch& again = newTouches_[i];
    if (!again.self || !again.other || again.self->world_ != this || again.other->world_ != this) continue;
    Collision d;
    d.collider = t.self;
    d.gameObject = t.self->gameObject();
    d.rigidbody = t.self->body_;
    d.layer = d.gameObject->layer();
    d.point = t.point;
    d.normal = -t.normal;
    d.relativeVelocity = -t.relVel;
    SendCollision(t.other, d);
  }
}

// ---- episodes ----

int PhysicsWorld::FindEpisode(uint64_t key) const {
  if (index_.empty()) return -1;
  const auto mask = static_cast<uint32_t>(index_.size() - 1);
  for (uint32_t h = HomeSlot(key, mask);; h = (h + 1) & mask) {
    const int32_t s = index_[h];
    if (s < 0) return -1;
    if (episodes_[static_cast<size_t>(s)].key == key) return s;
  }
}

void PhysicsWorld::IndexRehash(size_t cap) {
  index_.assign(cap, -1);
  const auto mask = static_cast<uint32_t>(cap - 1);
  for (size_t i = 0; i < episodes_.size(); ++i) {
    uint32_t h = HomeSlot(episodes_[i].key, mask);
    while (index_[h] >= 0) h = (h + 1) & mask;
    index_[h] = static_cast<int32_t>(i);
  }
}

void PhysicsWorld::InsertEpisode(const Episode& e) {
  if ((episodes_.size() + 1) * 2 > index_.size()) IndexRehash(std::max<size_t>(64, index_.size() * 2));
  episodes_.push_back(e);
  const auto mask = static_cast<uint32_t>(index_.size() - 1);
  uint32_t h = HomeSlot(e.key, mask);
  while (index_[h] >= 0) h = (h + 1) & mask;
  index_[h] = static_cast<int32_t>(episodes_.size() - 1);
  ++e.c[0]->episodes_;
  ++e.c[1]->episodes_;
}

void PhysicsWorld::IndexErase(uint64_t key) {
  const auto mask = static_cast<uint32_t>(index_.size() - 1);
  uint32_t i = HomeSlot(key, mask);
  while (episodes_[static_cast<size_t>(index_[i])].key != key) i = (i + 1) & mask;
  // Backward-shift deletion keeps every probe chain unbroken.
  for (uint32_t j = i;;) {
    j = (j + 1) & mask;
    if (index_[j] < 0) break;
    const uint32_t k = HomeSlot(episodes_[static_cast<size_t>(index_[j])].key, mask);
    const bool stays = i <= j ? (i < k && k <= j) : (i < k || k <= j);
    if (stays) continue;
    index_[i] = index_[j];
    i = j;
  }
  index_[i] = -1;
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
    const auto mask = static_cast<uint32_t>(index_.size() - 1);
    uint32_t h = HomeSlot(episodes_[i].key, mask);
    while (index_[h] != static_cast<int32_t>(last)) h = (h + 1) & mask;
    index_[h] = static_cast<int32_t>(i);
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
  if (Rigidbody* b = self->body_; b && b->gameObject() != go) objs[1] = b->gameObject();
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
  Collider* hit = nullptr;
  Vec3 hitN(0);
  for (Collider* c : colliders_) {
    if (!LayerMask::Contains(layerMask, c->gameObject()->layer())) continue;
    if (c->isTrigger_ && !hitTriggers) continue;
    Sync(c);
    if (!RayHitsAabb(c->aabb_, origin, d, best)) continue;
    float t;
    Vec3 n;
    if (!RayShape(c->shape_, origin, d, best, t, n)) continue;
    if (hit && t == best && c->GetInstanceID() > hit->GetInstanceID()) continue;
    best = t;
    hit = c;
    hitN = n;
  }
  if (!hit) return false;
  out.collider = hit;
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
  for (Collider* c : colliders_) {
    if (!LayerMask::Contains(layerMask, c->gameObject()->layer())) continue;
    if (c->isTrigger_ && !hitTriggers) continue;
    Sync(c);
    if (!c->aabb_.Overlaps(box)) continue;
    if (ShapesOverlap(probe, c->shape_)) out.push_back(c);
  }
  std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
  return static_cast<int>(out.size());
}

void PhysicsWorld::FindTriggerPairs(std::vector<std::pair<Collider*, Collider*>>& out) {
  out.clear();
  for (Collider* c : colliders_) Sync(c);
  BuildGrid(0);
  grid_.ForEachPair([&](int i, int j) {
    Collider* a = colliders_[static_cast<size_t>(i)];
    Collider* b = colliders_[static_cast<size_t>(j)];
    if (!Eligible(a, b) || !ShapesOverlap(a->shape_, b->shape_)) return;
    if (a->GetInstanceID() > b->GetInstanceID()) std::swap(a, b);
    out.emplace_back(a, b);
  });
}

// ---- character controller ----

uint32_t PhysicsWorld::MoveController(CharacterController* cc, const Vec3& motion) {
  Transform* t = cc->transform();
  Sync(cc);
  WorldShape cap = cc->shape_;
  const Vec3 start = t->position();
  const float r = std::max(cap.radius, 1e-3f);
  const float skin = cc->skinWidth_;
  const float cosSlope = std::cos(cc->slopeLimit_ * kDeg2Rad);

  Aabb a0 = cap.Bounds();
  Aabb sweep{glm::min(a0.min, a0.min + motion), glm::max(a0.max, a0.max + motion)};
  sweep = sweep.Expanded(r + skin);
  candidates_.clear();
  for (Collider* c : colliders_) {
    if (c == cc || c->isTrigger_) continue;
    Sync(c);
    if (c->owner_ == cc->owner_) continue;
    if (c->body_ && !c->body_->isKinematic_) continue;  // loose bodies don't block the walker
    if (c->aabb_.Overlaps(sweep)) candidates_.push_back(c);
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
      for (Collider* c : candidates_) {
        ShapeContact ct;
        if (ContactShapes(cap, c->shape_, 0.0f, ct) && ct.depth > best.depth) {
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
    for (Collider* c : candidates_) {
      ShapeContact ct;
      if (ContactShapes(cap, c->shape_, skin, ct) && ct.normal.y >= cosSlope) {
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
