#pragma once
// The scene: owns every GameObject, drives the hooks and the engine's systems.
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <vector>

#include "platform/routine/routine.h"

namespace eng {

class GameObject;
class Component;
class Transform;

// An engine service living in the scene (physics, navigation, rendering, UI):
// the frame loop calls these at fixed points of the frame order.
class SceneSystem {
 public:
  virtual ~SceneSystem() = default;
  virtual void FrameBegin() {}               // after input, before fixed steps
  virtual void FixedStep(float /*dt*/) {}    // after components' FixedUpdate
  virtual void AfterLateUpdate() {}          // layout
  virtual void Render() {}
  virtual void FrameEnd() {}                 // after end-of-frame destruction
};

class Scene {
 public:
  Scene();
  ~Scene();
  Scene(const Scene&) = delete;
  Scene& operator=(const Scene&) = delete;

  // The scene the game runs in; hosts and tests set it.
  static Scene* active() { return active_; }
  static void SetActive(Scene* s) { active_ = s; }

  GameObject* Create(const std::string& name, Transform* parent = nullptr);
  GameObject* Create(const std::string& name, GameObject* parent);

  // Marks for destruction at the end of the frame (children die with the parent).
  void Destroy(GameObject* go);
  void Destroy(Component* c);
  // Destroys at once: hooks run now, handles read null now; memory is released at a
  // safe point, so an object may destroy itself inside its own hook.
  void DestroyImmediate(GameObject* go);
  void DestroyImmediate(Component* c);

  const std::vector<GameObject*>& roots() const { return roots_; }
  GameObject* Find(const std::string& name) const;  // active objects, scene order

  template <class T>
  T* FindObjectOfType(bool includeInactive = false) const;
  template <class T>
  std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

  // Deferred activation: objects built inside a scope get Awake/OnEnable when the
  // outermost scope closes, so builders can finish the whole tree first.
  void BeginBuild() { ++buildDepth_; }
  void EndBuild();
  struct BuildScope {
    Scene& s;
    explicit BuildScope(Scene& sc) : s(sc) { s.BeginBuild(); }
    ~BuildScope() { s.EndBuild(); }
  };

  // Systems, owned by the scene, called in the order added.
  template <class T>
  T* AddSystem(std::unique_ptr<T> sys) {
    T* raw = sys.get();
    systems_.push_back({std::type_index(typeid(T)), std::move(sys)});
    return raw;
  }
  template <class T>
  T* GetSystem() const {
    for (const auto& s : systems_)
      if (s.type == std::type_index(typeid(T))) return static_cast<T*>(s.sys.get());
    return nullptr;
  }

  RoutineScheduler& routines() { return routines_; }

  // Frame phases, called by the engine loop in this order.
  void RunFrameBegin();
  void RunFixedUpdate(float dt);
  void RunUpdate();
  void RunRoutines();
  void RunLateUpdate();
  void RunRender();
  void RunEndOfFrame();

  // Host notices.
  void BroadcastPause(bool paused);
  void Quit();  // OnApplicationQuit on every component, then everything is destroyed
  bool quitting() const { return quitting_; }

  size_t objectCount() const { return objectCount_; }
  size_t updateCount() const;

  // Internal: used by GameObject / Component / Transform.
  void AddRoot(GameObject* go);
  void RemoveRoot(GameObject* go);
  int RootIndex(const GameObject* go) const;
  void SetRootIndex(GameObject* go, int i);
  void ActivateComponent(Component* c);   // Awake (once) and, if enabled, OnEnable
  void EnableComponent(Component* c);
  void DisableComponent(Component* c);
  // A live component joins or leaves the update lists as its running hooks say.
  void ListComponent(Component* c);
  bool building() const { return buildDepth_ > 0; }
  // Recycled prefabs (PrefabRegistry): a kept instance of `path` made live again
  // under `parent`, named from path[nameAt...], for its builder to run on; null
  // when none is kept. FinishRebuild drops what the builder did not make again.
  GameObject* TakeRecycled(const std::string& path, size_t nameAt, Transform* parent);
  void FinishRebuild(GameObject* root);
  size_t recycledCount() const;
  void QueuePendingAwake(Component* c) { pendingAwake_.push_back(c); }

 private:
  template <class T>
  static void Collect(GameObject* go, bool includeInactive, std::vector<T*>& out, bool firstOnly);
  void RunStarts();
  void RunList(int which, float dt);
  void CompactList(int which);
  void DestroyTree(GameObject* go);
  void FreeGraveyard();
  void Revive(GameObject* go, Transform* parent);
  void Attach(GameObject* go, Transform* parent);
  void DeleteTree(GameObject* root, bool counted);
  bool Keep(GameObject* root);

  static inline Scene* active_ = nullptr;
  std::vector<GameObject*> roots_;
  std::vector<Component*> lists_[3];
  bool listDirty_[3] = {false, false, false};
  int iterating_[3] = {0, 0, 0};
  std::vector<Component*> pendingStart_;
  std::vector<Component*> pendingAwake_;
  std::vector<GameObject*> destroyQueue_;
  std::vector<Component*> destroyCompQueue_;
  std::vector<GameObject*> graveyard_;
  std::vector<GameObject*> freeing_;  // FreeGraveyard's buffers, kept: objects die every frame
  std::vector<GameObject*> subtree_;
  std::vector<GameObject*> sweep_;  // DestroyImmediate's, kept likewise
  std::vector<std::unique_ptr<Component>> compGraveyard_;
  struct RecyclePool {
    std::string path;
    std::vector<GameObject*> kept;  // dead trees, detached, handles invalid
  };
  std::vector<RecyclePool> pools_;
  struct SystemEntry {
    std::type_index type;
    std::unique_ptr<SceneSystem> sys;
  };
  std::vector<SystemEntry> systems_;
  RoutineScheduler routines_;
  size_t objectCount_ = 0;
  int buildDepth_ = 0;
  bool quitting_ = false;
};

}  // namespace eng
