#include "app/demo_scene.h"

#include <cmath>
#include <memory>

#include "platform/core/game_object.h"
#include "platform/anim/animator.h"
#include "platform/fx/particle_effect.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_motion.h"
#include "platform/time/time.h"

namespace farm {

using namespace eng;

namespace {

// Walks by the joystick and slides along the solid boxes.
class DemoFarmer : public Component {
 public:
  CharacterController* mover = nullptr;
  Animator* anim = nullptr;
  float speed = 5.0f;

  void Update() override {
    Vec2 axes = Input::joystick();
    Vec3 move(axes.x, 0, axes.y);
    float amount = glm::length(move);
    Transform* t = transform();
    if (mover) mover->Move(move * speed * Time::deltaTime);
    if (amount > 0.01f) t->setRotation(math::RotateTowards(t->rotation(), math::YawRotation(move), 720.0f * Time::deltaTime));
    const char* state = amount > 0.01f ? "Walk" : "Idle";
    if (anim && !anim->IsInState(state)) anim->Play(state);
  }
};

class FollowCamera : public Component {
 public:
  Ref<GameObject> target;
  Vec3 offset{0, 13.0f, -11.0f};
  Vec3 lookAhead{0, 0.8f, 2.0f};

  void LateUpdate() override {
    if (!target) return;
    Vec3 goal = target->transform()->position() + offset;
    Transform* t = transform();
    float k = 1.0f - std::exp(-6.0f * Time::deltaTime);
    t->setPosition(t->position() + (goal - t->position()) * k);
    t->LookAt(t->position() - offset + lookAhead);
  }
};

// Fills a ring gauge over and over, as a pad does while gold is paid, with a
// burst each time it is full.
class GaugeFill : public Component {
 public:
  MeshRenderer* ring = nullptr;
  ParticleEffect* burst = nullptr;
  float last = 0;
  void Update() override {
    float arc = static_cast<float>(std::fmod(Time::time / 3.0, 1.0));
    if (arc < last && burst) burst->Play();
    last = arc;
    if (ring) ring->material().SetFloat(Material::kArc, arc);
  }
};

// Walks a slow figure of eight through the joystick, like a thumb would.
class DemoAutoplay : public Component {
 public:
  void Update() override {
    float a = static_cast<float>(Time::time) * 0.6f;
    Input::SetJoystickOverride(true, Vec2(std::sin(a), std::sin(2 * a) * 0.8f) * 0.85f);
  }
  void OnDisable() override { Input::SetJoystickOverride(false); }
};

MeshRenderer* Part(Scene& s, GameObject* parent, const char* name, const MeshShape& shape, unsigned rgb, const Vec3& pos,
                   const Vec3& euler = Vec3(0)) {
  GameObject* go = s.Create(name, parent);
  go->transform()->setLocalPosition(pos);
  go->transform()->setLocalEulerAngles(euler);
  return go->AddComponent<MeshRenderer>(shape, Color::Hex(rgb));
}

}  // namespace

void BuildDemoScene(Scene& s, bool autoplay) {
  if (!PhysicsWorld::Of(&s)) s.AddSystem(std::make_unique<PhysicsWorld>());
  Scene::BuildScope build(s);
  auto solid = [&](const char* name, const Vec3& size, unsigned rgb, const Vec3& pos, float yaw = 0) {
    MeshRenderer* r = Part(s, nullptr, name, MeshShape::Box(size), rgb, pos + Vec3(0, size.y * 0.5f, 0), Vec3(0, yaw, 0));
    r->gameObject()->AddComponent<BoxCollider>()->set_size(size);
  };

  MeshRenderer* ground = Part(s, nullptr, "Ground", MeshShape::Plane(80, 80), 0x86c25a, Vec3(0));
  ground->set_castShadows(false);
  MeshRenderer* path = Part(s, nullptr, "Path", MeshShape::Plane(3, 40), 0xe2c48d, Vec3(0, 0.005f, 4));
  path->set_castShadows(false);

  // Barn with a gable roof.
  solid("Barn", Vec3(5, 3, 4), 0xc9503f, Vec3(-5, 0, 9));
  Part(s, nullptr, "BarnRoof", MeshShape::Box(Vec3(5.3f, 2.5f, 2.5f)), 0x8a3b32, Vec3(-5, 3, 9), Vec3(45, 0, 0));
  Part(s, nullptr, "BarnDoor", MeshShape::Box(Vec3(1.6f, 2.0f, 0.1f)), 0xf3eadb, Vec3(-5, 1.0f, 6.96f));

  solid("Crate", Vec3(1.2f, 1.2f, 1.2f), 0xb9834b, Vec3(3, 0, 5), 15);
  solid("Crate", Vec3(1.0f, 1.0f, 1.0f), 0xa8743f, Vec3(4.3f, 0, 6.2f), -10);
  solid("Trough", Vec3(3.0f, 0.6f, 1.0f), 0x9c6b3c, Vec3(5, 0, 11));

  // Hay bales lie on their side.
  for (int i = 0; i < 3; ++i) {
    Part(s, nullptr, "Hay", MeshShape::Cylinder(0.6f, 1.3f), 0xeccf6a, Vec3(-1.2f + i * 1.35f, 0.6f, 13), Vec3(0, 0, 90));
  }

  // Trees around the field.
  const Vec3 trees[] = {{-10, 0, 2}, {-9, 0, 15}, {9, 0, 16}, {11, 0, 3}, {-11, 0, -6}, {10, 0, -8}};
  for (const Vec3& p : trees) {
    MeshRenderer* trunk = Part(s, nullptr, "Trunk", MeshShape::Cylinder(0.22f, 1.6f), 0x8b5a35, p + Vec3(0, 0.8f, 0));
    trunk->gameObject()->AddComponent<BoxCollider>()->set_size(Vec3(0.44f, 1.6f, 0.44f));
    Part(s, nullptr, "Leaves", MeshShape::Sphere(1.3f), 0x4f9b4a, p + Vec3(0, 2.4f, 0));
  }

  // A fence along the back.
  for (int i = 0; i < 9; ++i) Part(s, nullptr, "Post", MeshShape::Box(Vec3(0.18f, 0.9f, 0.18f)), 0xf0e4cc, Vec3(-8 + i * 2.0f, 0.45f, 19));
  Part(s, nullptr, "Rail", MeshShape::Box(Vec3(16.2f, 0.12f, 0.1f)), 0xf0e4cc, Vec3(0, 0.65f, 19));

  // A paying pad with its gauge.
  Part(s, nullptr, "Pad", MeshShape::Box(Vec3(1.8f, 0.06f, 1.8f)), 0xf7f1e3, Vec3(0, 0.03f, 7))->set_castShadows(false);
  MeshRenderer* ring = Part(s, nullptr, "Gauge", MeshShape::Ring(0.62f, 0.82f), 0xffb82e, Vec3(0, 0.07f, 7));
  GameObject* pad = s.Create("PadGauge");
  pad->transform()->setPosition(Vec3(0, 0.3f, 7));
  auto* burst = pad->AddComponent<ParticleEffect>();
  burst->playOnAwake = false;
  burst->color = Vec4(1.0f, 0.8f, 0.2f, 1.0f);
  burst->count = 16;
  burst->duration = 0.9f;
  burst->speed = 3.5f;
  burst->gravity = 7.0f;
  burst->size = 0.2f;
  burst->seed = 7;
  auto* gauge = pad->AddComponent<GaugeFill>();
  gauge->ring = ring;
  gauge->burst = burst;

  // The farmer: body, head, straw hat.
  GameObject* farmer = s.Create("Farmer");
  farmer->transform()->setPosition(Vec3(0, 0, 0));
  MeshRenderer* body = Part(s, farmer, "Body", MeshShape::Capsule(0.33f, 1.2f), 0x3d78c9, Vec3(0, 0.6f, 0));
  Part(s, body->gameObject(), "Head", MeshShape::Sphere(0.3f), 0xf1c7a1, Vec3(0, 0.85f, 0));
  Part(s, body->gameObject(), "Hat", MeshShape::Cylinder(0.36f, 0.05f), 0xf2d36b, Vec3(0, 1.08f, 0));
  Part(s, body->gameObject(), "HatTop", MeshShape::Cylinder(0.2f, 0.2f), 0xe9c65a, Vec3(0, 1.18f, 0));
  Part(s, body->gameObject(), "Nose", MeshShape::Sphere(0.07f), 0xe8a882, Vec3(0, 0.85f, 0.29f));
  auto* controller = farmer->AddComponent<CharacterController>();
  controller->set_radius(0.35f);
  controller->set_height(1.2f);
  controller->set_center(Vec3(0, 0.62f, 0));
  AnimatorController states;
  states.states = {{"Idle", "", 2.0f, true}, {"Walk", "", 0.45f, true}};
  auto* anim = farmer->AddComponent<Animator>();
  anim->SetController(states);
  farmer->AddComponent<ModelMotion>();  // the walk bob
  auto* walker = farmer->AddComponent<DemoFarmer>();
  walker->mover = controller;
  walker->anim = anim;

  GameObject* camGo = s.Create("Main Camera");
  camGo->set_tag("MainCamera");
  auto* cam = camGo->AddComponent<Camera>();
  cam->fieldOfView = 42;
  auto* follow = camGo->AddComponent<FollowCamera>();
  follow->target = farmer;
  camGo->transform()->setPosition(farmer->transform()->position() + follow->offset);
  camGo->transform()->LookAt(farmer->transform()->position() + follow->lookAhead);

  if (autoplay) s.Create("Autoplay")->AddComponent<DemoAutoplay>();
}

}  // namespace farm
