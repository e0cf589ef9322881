#pragma once
// A node of the scene: name, activation, layer, transform and components.
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/component_cast.h"
#include "platform/core/scene.h"
#include "platform/core/transform.h"

namespace eng {

class GameObject : public Object {
 public:
  ~GameObject() override;

  Transform* transform() { return &transform_; }
  const Transform* transform() const { return &transform_; }
  Scene* scene() const { return scene_; }

  bool activeSelf() const { return activeSelf_; }
  bool activeInHierarchy() const { return activeInHierarchy_; }
  void SetActive(bool active);

  int layer() const { return layer_; }
  void set_layer(int l) { layer_ = l; }
  const std::string& tag() const { return tag_; }
  void set_tag(std::string t) { tag_ = std::move(t); }
  // Resource path of the prefab this object was built from, empty otherwise.
  const std::string& prefabPath() const { return prefabPath_; }

  // Adds a component; its Awake/OnEnable run inside this call when the object is
  // active (or at the end of the enclosing build scope).
  template <class T, class... Args>
  T* AddComponent(Args&&... args) {
    if (rebuilding_) {
      // A recycled object: the component its builder made here last time is
      // made again in the same storage, as new.
      if (rebuildComp_ < components_.size()) {
        Component* old = components_[rebuildComp_].get();
        if (typeid(*old) == typeid(T)) {
          old->~Component();
          T* raw = ::new (static_cast<void*>(old)) T(std::forward<Args>(args)...);
          ++rebuildComp_;
          raw->hookMask_ = HookMaskOf<T>();
          Activate(raw);
          return raw;
        }
        components_.resize(rebuildComp_);  // the builder now differs: the rest is dropped
      }
      ++rebuildComp_;
    }
    auto c = std::make_unique<T>(std::forward<Args>(args)...);
    T* raw = c.get();
    raw->hookMask_ = HookMaskOf<T>();
    Attach(std::move(c));
    return raw;
  }

  template <class T>
  T* GetComponent() const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = ComponentCast<T>(c.get())) return t;
    return nullptr;
  }
  // Exact type only (no subclasses).
  template <class T>
  T* GetComponentExact() const {
    for (const auto& c : components_) {
      const Component& ref = *c;
      if (!ref.destroyed_ && typeid(ref) == typeid(T)) return static_cast<T*>(c.get());
    }
    return nullptr;
  }
  template <class T>
  void GetComponents(std::vector<T*>& out) const {
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = ComponentCast<T>(c.get())) out.push_back(t);
  }
  // Self first, then descendants depth-first in child order.
  template <class T>
  T* GetComponentInChildren(bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return nullptr;
    if (T* t = GetComponent<T>()) return t;
    for (Transform* ch : transform_.children())
      if (T* t = ch->gameObject()->GetComponentInChildren<T>(includeInactive)) return t;
    return nullptr;
  }
  template <class T>
  void GetComponentsInChildren(std::vector<T*>& out, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    GetComponents<T>(out);
    for (Transform* ch : transform_.children()) ch->gameObject()->GetComponentsInChildren<T>(out, includeInactive);
  }
  // The same walk without a list, for frame paths: f(T*) for each in the same
  // order. f must not add or remove components.
  template <class T, class F>
  void ForEachComponentInChildren(F&& f, bool includeInactive = false) const {
    if (!includeInactive && !activeInHierarchy_) return;
    for (const auto& c : components_)
      if (!c->destroyed_)
        if (T* t = ComponentCast<T>(c.get())) f(t);
    for (Transform* ch : transform_.children()) ch->gameObject()->ForEachComponentInChildren<T>(f, includeInactive);
  }
  template <class T>
  std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
    std::vector<T*> out;
    GetComponentsInChildren<T>(out, includeInactive);
    return out;
  }
  template <class T>
  T* GetComponentInParent() const {
    for (const Transform* t = &transform_; t; t = t->parent())
      if (T* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
  }

  const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
  bool isDestroyed() const { return destroying_; }

 private:
  friend class Scene;
  friend class Transform;
  friend class Component;
  friend class PrefabRegistry;
  GameObject(Scene* scene, std::string name);
  void Attach(std::unique_ptr<Component> c);
  void Activate(Component* c);  // its Awake/OnEnable now or at the end of the build
  void OnHierarchyActiveMaybeChanged(bool wasActive);
  void PropagateActivation(bool active);

  Scene* scene_;
  Transform transform_;
  std::vector<std::unique_ptr<Component>> components_;
  std::string tag_;
  std::string prefabPath_;
  int layer_ = 0;
  bool activeSelf_ = true;
  bool activeInHierarchy_ = true;
  bool destroying_ = false;
  bool markedForDestroy_ = false;
  bool recycle_ = false;     // a recycled prefab's root: kept by the scene when it dies
  bool rebuilding_ = false;  // its builder is running again on it
  uint32_t rebuildChild_ = 0, rebuildComp_ = 0;  // children and components rebuilt so far
};

// Shorthands in the host's style.
void Destroy(GameObject* go);
void Destroy(Component* c);
void DestroyImmediate(GameObject* go);
void DestroyImmediate(Component* c);

template <class T>
T* Component::GetComponent() const {
  return owner_ ? owner_->GetComponent<T>() : nullptr;
}

}  // namespace eng

namespace eng {

template <class T>
void Scene::Collect(GameObject* go, bool includeInactive, std::vector<T*>& out, bool firstOnly) {
  if (go->isDestroyed()) return;
  if (!includeInactive && !go->activeInHierarchy()) return;
  for (const auto& c : go->components()) {
    if (T* t = ComponentCast<T>(c.get())) {
      out.push_back(t);
      if (firstOnly) return;
    }
  }
  for (Transform* ch : go->transform()->children()) {
    Collect<T>(ch->gameObject(), includeInactive, out, firstOnly);
    if (firstOnly && !out.empty()) return;
  }
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* r : roots_) {
    Collect<T>(r, includeInactive, out, true);
    if (!out.empty()) return out.front();
  }
  return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
  std::vector<T*> out;
  for (GameObject* r : roots_) Collect<T>(r, includeInactive, out, false);
  return out;
}

}  // namespace eng
