#pragma once
// A scene with a physics world and a frame loop, plus a component that logs the
// contacts its object hears.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"
#include "support/scene_loop_test.h"

namespace physics_test {

using namespace eng;

inline std::vector<std::string>& Log() {
  static std::vector<std::string> log;
  return log;
}

// Logs "<object>+<other object>" on enter and "<object>-<other object>" on exit.
class ContactLog : public Component {
 public:
  void OnTriggerEnter(Collider& other) override { Log().push_back(gameObject()->name() + "+" + other.gameObject()->name()); }
  void OnTriggerExit(Collider& other) override { Log().push_back(gameObject()->name() + "-" + other.gameObject()->name()); }
  void OnCollisionEnter(const Collision& c) override {
    collisions.push_back(c);
    Log().push_back(gameObject()->name() + "*" + c.gameObject->name());
  }
  std::vector<Collision> collisions;
};

// Layers these tests name for themselves; the engine names only its fixed slots.
inline constexpr int kFloor = Layers::kFirstFree;
inline constexpr int kWall = Layers::kFirstFree + 1;
inline constexpr int kPlayer = Layers::kFirstFree + 2;
inline void NameTestLayers() {
  Layers::SetLayerName(kFloor, "Floor");
  Layers::SetLayerName(kWall, "Wall");
  Layers::SetLayerName(kPlayer, "Player");
}

struct PhysicsFixture : farm::test::SceneLoopTest {
  PhysicsWorld* phys = nullptr;

  void SetUp() override {
    SceneLoopTest::SetUp();
    phys = scene.AddSystem(std::make_unique<PhysicsWorld>());
    NameTestLayers();
    Log().clear();
  }

  // n frames of 1/60 s.
  void Frame(int n = 1) { Frames(n); }

  GameObject* Make(const std::string& name, const Vec3& pos, GameObject* parent = nullptr) {
    GameObject* go = scene.Create(name, parent);
    go->transform()->setPosition(pos);
    return go;
  }
  BoxCollider* Box(const std::string& name, const Vec3& pos, const Vec3& size, bool trigger, bool log = true,
                   GameObject* parent = nullptr) {
    GameObject* go = Make(name, pos, parent);
    if (log) go->AddComponent<ContactLog>();
    auto* b = go->AddComponent<BoxCollider>();
    b->set_size(size);
    b->set_isTrigger(trigger);
    return b;
  }
  SphereCollider* Ball(const std::string& name, const Vec3& pos, float r, bool trigger, bool log = true,
                       GameObject* parent = nullptr) {
    GameObject* go = Make(name, pos, parent);
    if (log) go->AddComponent<ContactLog>();
    auto* s = go->AddComponent<SphereCollider>();
    s->set_radius(r);
    s->set_isTrigger(trigger);
    return s;
  }
  static std::vector<std::string> Take() {
    std::vector<std::string> out;
    out.swap(Log());
    return out;
  }
};

using Lines = std::vector<std::string>;

}  // namespace physics_test
