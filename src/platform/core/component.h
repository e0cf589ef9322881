#pragma once
// Behaviour attached to a GameObject, driven by the scene's hooks.
#include <cstdint>
#include <type_traits>

#include "platform/core/object.h"
#include "platform/core/ref.h"
#include "platform/routine/routine.h"

namespace eng {

class GameObject;
class Transform;
class Scene;
class Collider;
struct Collision;

enum HookBits : uint32_t {
  kHookUpdate = 1u << 0,
  kHookLateUpdate = 1u << 1,
  kHookFixedUpdate = 1u << 2,
};

class Component : public Object {
 public:
  Component() = default;
  ~Component() override = default;

  // Hooks, in the order the scene calls them. Hooks of inactive objects and of
  // disabled components do not run (Awake and OnDestroy excepted: Awake runs the
  // first time the object is active, enabled or not).
  virtual void Awake() {}
  virtual void OnEnable() {}
  virtual void Start() {}
  virtual void FixedUpdate() {}
  virtual void Update() {}
  virtual void LateUpdate() {}
  virtual void OnDisable() {}
  virtual void OnDestroy() {}
  virtual void OnTriggerEnter(Collider& /*other*/) {}
  virtual void OnTriggerExit(Collider& /*other*/) {}
  virtual void OnCollisionEnter(const Collision& /*c*/) {}
  virtual void OnApplicationPause(bool /*paused*/) {}
  // Runs for every live component before the scene tears down at quit.
  virtual void OnApplicationQuit() {}

  GameObject* gameObject() const { return owner_; }
  Transform* transform() const;
  Scene* scene() const;
  bool enabled() const { return enabled_; }
  void set_enabled(bool e);
  bool isActiveAndEnabled() const;

  template <class T>
  T* GetComponent() const;

  // Routines belong to this component: deactivating or destroying its object ends them.
  // Starting one on an inactive object is refused (logged) and returns an empty handle.
  RoutineHandle StartRoutine(Routine r);
  void StopRoutine(RoutineHandle h);
  void StopAllRoutines();

  uint32_t hookMask() const { return hookMask_; }
  // Which of its per-frame hooks (HookBits) the scene calls, of those it
  // overrides: a component with nothing to do leaves the update lists and
  // comes back when something wakes it, instead of returning at once every
  // frame. Called again with a hook on, it rejoins its list at the end, so
  // its order against the others in that list changes. Being enabled again
  // turns every hook back on.
  void SetHooksRunning(uint32_t mask);
  void SetHookRunning(uint32_t bit, bool on) { SetHooksRunning(on ? (hooksOn_ | bit) : (hooksOn_ & ~bit)); }
  bool hookRunning(uint32_t bit) const { return (hooksOn_ & bit) != 0; }

 private:
  friend class GameObject;
  friend class Scene;
  friend class RoutineScheduler;
  GameObject* owner_ = nullptr;
  uint32_t hookMask_ = 0;
  uint32_t hooksOn_ = kHookUpdate | kHookLateUpdate | kHookFixedUpdate;
  bool enabled_ = true;
  bool awoken_ = false;
  bool started_ = false;
  bool live_ = false;  // OnEnable has run and OnDisable not since
  bool destroyed_ = false;
  int32_t listSlot_[3] = {-1, -1, -1};
  int32_t startSlot_ = -1;
  int routineCount_ = 0;
};

// Which per-frame hooks T really overrides, so the scene only calls those.
template <class T>
constexpr uint32_t HookMaskOf() {
  uint32_t m = 0;
  if constexpr (!std::is_same_v<decltype(&T::Update), void (Component::*)()>) m |= kHookUpdate;
  if constexpr (!std::is_same_v<decltype(&T::LateUpdate), void (Component::*)()>) m |= kHookLateUpdate;
  if constexpr (!std::is_same_v<decltype(&T::FixedUpdate), void (Component::*)()>) m |= kHookFixedUpdate;
  return m;
}

}  // namespace eng
