#include "platform/core/game_object.h"

#include "platform/log/log.h"

namespace eng {

GameObject::GameObject(Scene* scene, std::string name) : scene_(scene), transform_(this) { name_ = std::move(name); }

GameObject::~GameObject() = default;

void GameObject::Attach(std::unique_ptr<Component> c) {
  Component* raw = c.get();
  components_.push_back(std::move(c));
  Activate(raw);
}

void GameObject::Activate(Component* c) {
  c->owner_ = this;
  if (destroying_) return;
  if (activeInHierarchy_) {
    if (scene_->building()) {
      scene_->QueuePendingAwake(c);
    } else {
      scene_->ActivateComponent(c);
    }
  }
}

void GameObject::SetActive(bool active) {
  if (activeSelf_ == active || destroying_) return;
  bool was = activeInHierarchy_;
  activeSelf_ = active;
  OnHierarchyActiveMaybeChanged(was);
}

void GameObject::OnHierarchyActiveMaybeChanged(bool wasActive) {
  Transform* p = transform_.parent();
  bool now = activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
  if (now == wasActive) {
    activeInHierarchy_ = now;
    return;
  }
  PropagateActivation(now);
}

void GameObject::PropagateActivation(bool active) {
  activeInHierarchy_ = active;
  Ref<GameObject> self(this);
  if (active) {
    // Components may add components or children while we walk: index loops.
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      if (scene_->building()) {
        scene_->QueuePendingAwake(c);
      } else {
        scene_->ActivateComponent(c);
      }
      if (!self || !activeInHierarchy_) return;
    }
  } else {
    for (size_t i = 0; i < components_.size(); ++i) {
      Component* c = components_[i].get();
      scene_->routines().StopAll(c);
      scene_->DisableComponent(c);
      if (!self) return;
    }
  }
  for (size_t i = 0; i < transform_.children().size(); ++i) {
    GameObject* ch = transform_.children()[i]->gameObject();
    if (ch->activeSelf_ && ch->activeInHierarchy_ != active) ch->PropagateActivation(active);
    if (!self || activeInHierarchy_ != active) return;
  }
}

Transform* Component::transform() const { return owner_ ? owner_->transform() : nullptr; }
Scene* Component::scene() const { return owner_ ? owner_->scene() : nullptr; }

bool Component::isActiveAndEnabled() const { return enabled_ && owner_ && owner_->activeInHierarchy() && !destroyed_; }

void Component::set_enabled(bool e) {
  if (enabled_ == e) return;
  enabled_ = e;
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy() || !awoken_) return;
  if (e) {
    owner_->scene()->EnableComponent(this);
  } else {
    owner_->scene()->DisableComponent(this);
  }
}

void Component::SetHooksRunning(uint32_t mask) {
  if (hooksOn_ == mask) return;
  hooksOn_ = mask;
  if (live_) owner_->scene()->ListComponent(this);
}

RoutineHandle Component::StartRoutine(Routine r) {
  if (!owner_ || destroyed_ || !owner_->activeInHierarchy()) {
    Log::Warning("Routine couldn't be started because the game object '" + (owner_ ? owner_->name() : std::string("?")) +
                 "' is inactive");
    return {};
  }
  return owner_->scene()->routines().Start(this, std::move(r));
}

void Component::StopRoutine(RoutineHandle h) {
  if (owner_) owner_->scene()->routines().Stop(h);
}

void Component::StopAllRoutines() {
  if (owner_) owner_->scene()->routines().StopAll(this);
}

void Destroy(GameObject* go) {
  if (go) go->scene()->Destroy(go);
}
void Destroy(Component* c) {
  if (c && c->gameObject()) c->gameObject()->scene()->Destroy(c);
}
void DestroyImmediate(GameObject* go) {
  if (go) go->scene()->DestroyImmediate(go);
}
void DestroyImmediate(Component* c) {
  if (c && c->gameObject()) c->gameObject()->scene()->DestroyImmediate(c);
}

}  // namespace eng
