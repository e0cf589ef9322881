#include "platform/core/scene.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace eng {

Scene::Scene() = default;

Scene::~Scene() {
  quitting_ = true;
  while (!roots_.empty()) DestroyImmediate(roots_.back());
  routines_.Clear();
  FreeGraveyard();
  for (RecyclePool& pool : pools_)
    for (GameObject* go : pool.kept) DeleteTree(go, false);
  pools_.clear();
  systems_.clear();
  if (active_ == this) active_ = nullptr;
}

namespace {
// Kept dead copies of one recycled prefab, at most; more are freed.
constexpr size_t kMaxKept = 256;
}  // namespace

GameObject* Scene::Create(const std::string& name, Transform* parent) {
  if (parent && parent->gameObject()->rebuilding_) {
    // The builder of a recycled object: its next child from last time is made again.
    GameObject* p = parent->gameObject();
    std::vector<Transform*>& ch = parent->children_;
    if (p->rebuildChild_ < ch.size()) {
      GameObject* go = ch[p->rebuildChild_++]->gameObject();
      go->name_.assign(name);
      go->activeInHierarchy_ = p->activeInHierarchy();
      Revive(go, parent);
      return go;
    }
    ++p->rebuildChild_;
  }
  auto* go = new GameObject(this, name);
  ++objectCount_;
  Attach(go, parent);
  return go;
}

void Scene::Attach(GameObject* go, Transform* parent) {
  if (parent) {
    go->transform_.parent_ = parent;
    parent->children_.push_back(&go->transform_);
    go->activeInHierarchy_ = parent->gameObject()->activeInHierarchy();
  } else {
    roots_.push_back(go);
  }
}

GameObject* Scene::TakeRecycled(const std::string& path, size_t nameAt, Transform* parent) {
  for (RecyclePool& pool : pools_) {
    if (pool.path != path) continue;
    if (pool.kept.empty()) return nullptr;
    GameObject* go = pool.kept.back();
    pool.kept.pop_back();
    go->name_.assign(path, nameAt);
    Attach(go, parent);
    if (!parent) go->activeInHierarchy_ = true;
    Revive(go, parent);
    go->prefabPath_.assign(path);
    go->recycle_ = true;
    return go;
  }
  return nullptr;
}

// Live again with fresh handles and the state of a new object; its components
// and children wait for the builder.
void Scene::Revive(GameObject* go, Transform* /*parent*/) {
  go->RenewHandles();
  go->tag_.clear();
  go->prefabPath_.clear();
  go->recycle_ = false;
  go->layer_ = 0;
  go->activeSelf_ = true;
  go->destroying_ = false;
  go->markedForDestroy_ = false;
  go->rebuilding_ = true;
  go->rebuildChild_ = 0;
  go->rebuildComp_ = 0;
  go->transform_.setLocalPosition(Vec3(0));
  go->transform_.setLocalRotation(Quat(1, 0, 0, 0));
  go->transform_.setLocalScale(Vec3(1));
  ++objectCount_;
}

void Scene::FinishRebuild(GameObject* go) {
  go->rebuilding_ = false;
  if (go->components_.size() > go->rebuildComp_) go->components_.resize(go->rebuildComp_);
  std::vector<Transform*>& ch = go->transform_.children_;
  while (ch.size() > go->rebuildChild_) {
    GameObject* extra = ch.back()->gameObject();
    ch.pop_back();
    extra->transform_.parent_ = nullptr;
    DeleteTree(extra, false);
  }
  for (Transform* c : ch)
    if (c->gameObject()->rebuilding_) FinishRebuild(c->gameObject());
}

size_t Scene::recycledCount() const {
  size_t n = 0;
  for (const RecyclePool& pool : pools_) n += pool.kept.size();
  return n;
}

bool Scene::Keep(GameObject* root) {
  if (!root->recycle_ || quitting_) return false;
  RecyclePool* pool = nullptr;
  for (RecyclePool& p : pools_)
    if (p.path == root->prefabPath_) pool = &p;
  if (!pool) pool = &pools_.emplace_back(RecyclePool{root->prefabPath_, {}});
  if (pool->kept.size() >= kMaxKept) return false;
  pool->kept.push_back(root);
  // Kept objects are not the scene's any more.
  subtree_.clear();
  subtree_.push_back(root);
  for (size_t i = 0; i < subtree_.size(); ++i)
    for (Transform* c : subtree_[i]->transform_.children()) subtree_.push_back(c->gameObject());
  objectCount_ -= subtree_.size();
  subtree_.clear();
  return true;
}

void Scene::DeleteTree(GameObject* root, bool counted) {
  subtree_.clear();
  subtree_.push_back(root);
  for (size_t i = 0; i < subtree_.size(); ++i)
    for (Transform* ch : subtree_[i]->transform_.children()) subtree_.push_back(ch->gameObject());
  for (auto it = subtree_.rbegin(); it != subtree_.rend(); ++it) {
    delete *it;
    if (counted) --objectCount_;
  }
  subtree_.clear();
}

GameObject* Scene::Create(const std::string& name, GameObject* parent) {
  return Create(name, parent ? parent->transform() : nullptr);
}

void Scene::AddRoot(GameObject* go) { roots_.push_back(go); }

void Scene::RemoveRoot(GameObject* go) {
  auto it = std::find(roots_.begin(), roots_.end(), go);
  if (it != roots_.end()) roots_.erase(it);
}

int Scene::RootIndex(const GameObject* go) const {
  auto it = std::find(roots_.begin(), roots_.end(), go);
  return static_cast<int>(it - roots_.begin());
}

void Scene::SetRootIndex(GameObject* go, int i) {
  RemoveRoot(go);
  i = std::clamp(i, 0, static_cast<int>(roots_.size()));
  roots_.insert(roots_.begin() + i, go);
}

GameObject* Scene::Find(const std::string& name) const {
  std::vector<GameObject*> stack;
  for (auto it = roots_.rbegin(); it != roots_.rend(); ++it) stack.push_back(*it);
  while (!stack.empty()) {
    GameObject* g = stack.back();
    stack.pop_back();
    if (!g->activeInHierarchy() || g->isDestroyed()) continue;
    if (g->name() == name) return g;
    const auto& ch = g->transform()->children();
    for (auto it = ch.rbegin(); it != ch.rend(); ++it) stack.push_back((*it)->gameObject());
  }
  return nullptr;
}

size_t Scene::updateCount() const {
  size_t n = 0;
  for (Component* c : lists_[0])
    if (c) ++n;
  return n;
}

// ---- component lifecycle ----

void Scene::ActivateComponent(Component* c) {
  if (c->destroyed_ || !c->owner_->activeInHierarchy()) return;
  Ref<Component> ref(c);
  if (!c->awoken_) {
    c->awoken_ = true;
    c->Awake();
    if (!ref || c->destroyed_ || !c->owner_->activeInHierarchy()) return;
  }
  if (c->enabled_) EnableComponent(c);
}

void Scene::EnableComponent(Component* c) {
  if (c->live_ || c->destroyed_) return;
  c->live_ = true;
  c->hooksOn_ = kHookUpdate | kHookLateUpdate | kHookFixedUpdate;
  ListComponent(c);
  if (!c->started_ && c->startSlot_ < 0) {
    c->startSlot_ = static_cast<int32_t>(pendingStart_.size());
    pendingStart_.push_back(c);
  }
  c->OnEnable();
}

void Scene::ListComponent(Component* c) {
  for (int k = 0; k < 3; ++k) {
    const bool want = (c->hookMask_ & c->hooksOn_ & (1u << k)) != 0;
    if (want && c->listSlot_[k] < 0) {
      c->listSlot_[k] = static_cast<int32_t>(lists_[k].size());
      lists_[k].push_back(c);
    } else if (!want && c->listSlot_[k] >= 0) {
      lists_[k][static_cast<size_t>(c->listSlot_[k])] = nullptr;
      c->listSlot_[k] = -1;
      listDirty_[k] = true;
    }
  }
}

void Scene::DisableComponent(Component* c) {
  if (!c->live_) return;
  c->live_ = false;
  for (int k = 0; k < 3; ++k) {
    if (c->listSlot_[k] >= 0) {
      lists_[k][static_cast<size_t>(c->listSlot_[k])] = nullptr;
      c->listSlot_[k] = -1;
      listDirty_[k] = true;
    }
  }
  if (c->startSlot_ >= 0) {
    pendingStart_[static_cast<size_t>(c->startSlot_)] = nullptr;
    c->startSlot_ = -1;
  }
  c->OnDisable();
}

void Scene::EndBuild() {
  if (--buildDepth_ > 0) return;
  // Index loop: Awake hooks may build more.
  for (size_t i = 0; i < pendingAwake_.size(); ++i) {
    Component* c = pendingAwake_[i];
    if (c && c->handlesValid()) ActivateComponent(c);
  }
  pendingAwake_.clear();
}

void Scene::RunStarts() {
  for (size_t i = 0; i < pendingStart_.size(); ++i) {
    Component* c = pendingStart_[i];
    if (!c) continue;
    pendingStart_[i] = nullptr;
    c->startSlot_ = -1;
    if (c->started_ || !c->live_) continue;
    c->started_ = true;
    c->Start();
  }
  pendingStart_.clear();
}

void Scene::CompactList(int k) {
  auto& l = lists_[k];
  size_t w = 0;
  for (size_t i = 0; i < l.size(); ++i) {
    if (Component* c = l[i]) {
      c->listSlot_[k] = static_cast<int32_t>(w);
      l[w++] = c;
    }
  }
  l.resize(w);
  listDirty_[k] = false;
}

void Scene::RunList(int k, float /*dt*/) {
  RunStarts();
  auto& l = lists_[k];
  ++iterating_[k];
  // Components enabled during the pass wait for the next frame.
  const size_t n = l.size();
  for (size_t i = 0; i < n; ++i) {
    Component* c = l[i];
    if (!c) continue;
    // Start of a component enabled earlier in this pass runs before its first Update.
    if (!c->started_) {
      if (c->startSlot_ >= 0) pendingStart_[static_cast<size_t>(c->startSlot_)] = nullptr;
      c->startSlot_ = -1;
      c->started_ = true;
      c->Start();
      if (l[i] != c) continue;
    }
    switch (k) {
      case 0: c->Update(); break;
      case 1: c->LateUpdate(); break;
      default: c->FixedUpdate(); break;
    }
  }
  --iterating_[k];
  if (!iterating_[k] && listDirty_[k]) CompactList(k);
}

void Scene::RunFrameBegin() {
  for (auto& s : systems_) s.sys->FrameBegin();
}

void Scene::RunFixedUpdate(float dt) {
  RunList(2, dt);
  for (auto& s : systems_) s.sys->FixedStep(dt);
}

void Scene::RunUpdate() { RunList(0, 0); }
void Scene::RunRoutines() { routines_.Step(); }

void Scene::RunLateUpdate() {
  RunList(1, 0);
  for (auto& s : systems_) s.sys->AfterLateUpdate();
}

void Scene::RunRender() {
  for (auto& s : systems_) s.sys->Render();
}

void Scene::RunEndOfFrame() {
  // Destroys queued during these destroys run in the same pass.
  for (size_t i = 0; i < destroyCompQueue_.size(); ++i) {
    Component* c = destroyCompQueue_[i];
    if (c->handlesValid()) DestroyImmediate(c);
  }
  destroyCompQueue_.clear();
  for (size_t i = 0; i < destroyQueue_.size(); ++i) {
    GameObject* go = destroyQueue_[i];
    if (go->handlesValid()) DestroyImmediate(go);
  }
  destroyQueue_.clear();
  FreeGraveyard();
  for (auto& s : systems_) s.sys->FrameEnd();
}

// ---- destruction ----

void Scene::Destroy(GameObject* go) {
  if (!go || go->markedForDestroy_ || go->destroying_) return;
  go->markedForDestroy_ = true;
  destroyQueue_.push_back(go);
}

void Scene::Destroy(Component* c) {
  if (!c || c->destroyed_) return;
  destroyCompQueue_.push_back(c);
}

void Scene::DestroyImmediate(Component* c) {
  if (!c || c->destroyed_ || !c->handlesValid()) return;
  GameObject* go = c->owner_;
  routines_.StopAll(c);
  if (c->live_) DisableComponent(c);
  c->destroyed_ = true;
  if (c->awoken_) c->OnDestroy();
  c->InvalidateHandles();
  auto& comps = go->components_;
  for (size_t i = 0; i < comps.size(); ++i) {
    if (comps[i].get() == c) {
      compGraveyard_.push_back(std::move(comps[i]));
      comps.erase(comps.begin() + static_cast<long>(i));
      break;
    }
  }
}

void Scene::DestroyTree(GameObject* go) {
  go->destroying_ = true;
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    routines_.StopAll(c);
    if (c->live_) DisableComponent(c);
  }
  for (size_t i = 0; i < go->transform_.children().size(); ++i) {
    DestroyTree(go->transform_.children()[i]->gameObject());
  }
  for (size_t i = 0; i < go->components_.size(); ++i) {
    Component* c = go->components_[i].get();
    if (!c->destroyed_) {
      c->destroyed_ = true;
      if (c->awoken_) c->OnDestroy();
    }
  }
}

void Scene::DestroyImmediate(GameObject* go) {
  if (!go || go->destroying_) return;
  DestroyTree(go);
  // Children added by OnDestroy hooks are swept with the rest. No hook runs
  // from here on, so the kept buffer is this call's alone.
  std::vector<GameObject*>& all = sweep_;
  all.clear();
  all.push_back(go);
  for (size_t i = 0; i < all.size(); ++i) {
    GameObject* g = all[i];
    g->destroying_ = true;
    for (Transform* ch : g->transform_.children()) all.push_back(ch->gameObject());
  }
  for (GameObject* g : all) {
    for (auto& c : g->components_) c->InvalidateHandles();
    g->InvalidateHandles();
  }
  all.clear();
  if (go->transform_.parent()) {
    go->transform_.DetachFromParent();
  } else {
    RemoveRoot(go);
  }
  graveyard_.push_back(go);
}

void Scene::FreeGraveyard() {
  compGraveyard_.clear();
  // Children are deleted through their root's subtree.
  freeing_.clear();
  freeing_.swap(graveyard_);
  for (GameObject* root : freeing_)
    if (!Keep(root)) DeleteTree(root, true);
  freeing_.clear();
}

void Scene::BroadcastPause(bool paused) {
  for (GameObject* r : std::vector<GameObject*>(roots_)) {
    std::vector<Component*> cs;
    r->GetComponentsInChildren<Component>(cs, false);
    for (Component* c : cs) c->OnApplicationPause(paused);
  }
}

void Scene::Quit() {
  if (quitting_) return;
  quitting_ = true;
  auto all = FindObjectsOfType<Component>(true);
  std::vector<Ref<Component>> refs(all.begin(), all.end());
  for (auto& r : refs)
    if (r) r->OnApplicationQuit();
  while (!roots_.empty()) DestroyImmediate(roots_.back());
  FreeGraveyard();
  for (RecyclePool& pool : pools_)
    for (GameObject* go : pool.kept) DeleteTree(go, false);
  pools_.clear();
}

}  // namespace eng
