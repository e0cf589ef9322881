#pragma once
// Singleton bases of the game's managers. SceneSingleton: one per scene.
// Immortal: lives for the whole run once registered. Only the composition root
// makes them (Create); look-ups never do.
#include <functional>
#include <string>

#include "core/type_name.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace farm {

using Action = std::function<void()>;

// A new run in the same process (tests, a host that restarts the game): every
// singleton type seen so far may be created again.
void ResetAllSingletonsForNewRun();

namespace detail {

void RegisterSingletonReset(void (*reset)());

// Shared body of both bases; ErrorText differs.
template <class T, class Base>
class SingletonCore : public eng::Component {
 public:
  // The registered instance (or one already awake in the scene). Never creates:
  // a missing manager is a fault of the composition root and is logged.
  static T* instance() {
    if (T* t = Find()) return t;
    eng::Log::Error(std::string(Base::kErrorText) + TypeName<T>());
    return nullptr;
  }
  // The same look-up for code that may run without the manager; silent and never creates.
  static T* Find() {
    if (m_Instance) return m_Instance;
    EnsureResetRegistered();
    eng::Scene* scene = eng::Scene::active();
    if (scene)
      if (T* found = scene->template FindObjectOfType<T>()) found->Init();
    return m_Instance;
  }
  static bool IsInstance() { return m_Instance != nullptr; }

  // Makes the manager on an object named after its type. Only the game's
  // composition root calls this; refused (with the error line) after quit.
  static T* Create() {
    if (T* t = Find()) return t;
    eng::Scene* scene = eng::Scene::active();
    if (!scene || !canCreate || scene->quitting()) {
      eng::Log::Error(std::string(Base::kErrorText) + TypeName<T>());
      return nullptr;
    }
    eng::GameObject* go = scene->Create(TypeName<T>());
    T* made = go->template AddComponent<T>();
    // Inside a build scope Awake waits for the scope's end; register now so the
    // manager is found at once, and Init's own guard keeps its first-time work single.
    if (!m_Instance) made->Init();
    return m_Instance;
  }

  int InstanceID() const { return instanceID_; }
  eng::Transform* cachedTransform() const { return node_; }
  eng::GameObject* cachedGameObject() const { return object_; }

  // Test and host hook: re-allow creation (a new run in the same process).
  static void ResetForNewRun() {
    canCreate = true;
    m_Instance = nullptr;
  }

 protected:
  static inline T* m_Instance = nullptr;
  static inline bool canCreate = true;

  // Registration; a second instance destroys its whole object at once.
  // Returns true when this component is (now) the registered instance.
  bool Register() {
    EnsureResetRegistered();
    T* self = static_cast<T*>(this);
    if (!m_Instance) {
      node_ = transform();
      object_ = gameObject();
      instanceID_ = GetInstanceID();
      m_Instance = self;
      return true;
    }
    if (m_Instance != self) {
      eng::DestroyImmediate(gameObject());
      return false;
    }
    return true;
  }
  void Unregister() {
    if (m_Instance == static_cast<T*>(this)) m_Instance = nullptr;
  }

 private:
  static void EnsureResetRegistered() {
    static const bool once = (RegisterSingletonReset(&ResetForNewRun), true);
    (void)once;
  }
  int instanceID_ = 0;
  eng::Transform* node_ = nullptr;
  eng::GameObject* object_ = nullptr;
};

}  // namespace detail

template <class T>
class SceneSingleton : public detail::SingletonCore<T, SceneSingleton<T>> {
  using Core = detail::SingletonCore<T, SceneSingleton<T>>;

 public:
  static constexpr const char* kErrorText = "SceneSingleton Instance Init ERROR - ";

  void Awake() override { Init(); }
  virtual void Init() { this->Register(); }
  // Loader hook of the start-up chain: the base reports done at once.
  virtual void Load(Action complete) {
    if (complete) complete();
  }
  void OnDestroy() override { this->Unregister(); }
  void OnApplicationQuit() override {
    Core::canCreate = false;
    this->Unregister();
  }
};

template <class T>
class Immortal : public detail::SingletonCore<T, Immortal<T>> {
  using Core = detail::SingletonCore<T, Immortal<T>>;

 public:
  static constexpr const char* kErrorText = "Immortal Instance Init ERROR - ";

  void Awake() override { Init(); }
  virtual void Load(Action complete) {
    if (complete) complete();
  }
  virtual void OnInit() {}
  void Init() {
    if (this->Register() && !initialised_) {
      initialised_ = true;
      // Root objects survive scene changes; with one scene this is a flag only.
      surviveSceneChange_ = this->transform()->parent() == nullptr;
      OnInit();
    }
  }
  bool survivesSceneChange() const { return surviveSceneChange_; }
  void OnApplicationQuit() override { Core::canCreate = false; }
  // The registration would outlive the object in C++; clear it when the scene is torn down.
  void OnDestroy() override { this->Unregister(); }

 private:
  bool surviveSceneChange_ = false;
  bool initialised_ = false;
};

// Plain lazily made singleton for classes that are not scene components.
template <class T>
class Singleton {
 public:
  static T& instance() {
    static T inst;  // thread-safe initialisation by the language
    return inst;
  }
};

// The maker utility's own copies are the same templates.
namespace QuillmoorUtil {
template <class T>
using SceneSingleton = farm::SceneSingleton<T>;
template <class T>
using Immortal = farm::Immortal<T>;
}  // namespace QuillmoorUtil

}  // namespace farm
