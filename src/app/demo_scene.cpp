#include "app/demo_scene.h"

#include <cmath>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/time/time.h"

namespace farm {

using namespace eng;

namespace {

struct Box2 {
  Vec2 centre, half;  // footprint on the ground
};

// Walks by the joystick. Without the physics module's character mover it pushes
// itself out of the boxes' footprints by hand.
class DemoFarmer : public Component {
 public:
  std::vector<Box2> solids;
  MeshRenderer* body = nullptr;
  float speed = 5.0f;
  float radius = 0.4f;
  float phase = 0;

  void Update() override {
    Vec2 axes = Input::joystick();
    Vec3 move(axes.x, 0, axes.y);
    float amount = glm::length(move);
    Transform* t = transform();
    Vec3 p = t->position() + move * speed * Time::deltaTime;
    for (const Box2& b : solids) {
      Vec2 q(p.x, p.z);
      Vec2 nearest = glm::clamp(q, b.centre - b.half, b.centre + b.half);
      Vec2 d = q - nearest;
      float len = glm::length(d);
      if (len < radius && len > 1e-5f) q = nearest + d / len * radius;
      p.x = q.x;
      p.z = q.y;
    }
    t->setPosition(p);
    if (amount > 0.01f) t->setRotation(math::RotateTowards(t->rotation(), math::YawRotation(move), 720.0f * Time::deltaTime));
    // Walk bob.
    phase += Time::deltaTime * (amount > 0.01f ? 14.0f : 0.0f);
    if (body) body->transform()->setLocalPosition(Vec3(0, 0.6f + std::fabs(std::sin(phase)) * 0.12f * amount, 0));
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

// Fills a ring gauge over and over, as a pad does while gold is paid.
class GaugeFill : public Component {
 public:
  MeshRenderer* ring = nullptr;
  void Update() override {
    if (ring) ring->material().SetFloat(Material::kArc, static_cast<float>(std::fmod(Time::time / 3.0, 1.0)));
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
  Scene::BuildScope build(s);
  std::vector<Box2> solids;
  auto solid = [&](const char* name, const Vec3& size, unsigned rgb, const Vec3& pos, float yaw = 0) {
    Part(s, nullptr, name, MeshShape::Box(size), rgb, pos + Vec3(0, size.y * 0.5f, 0), Vec3(0, yaw, 0));
    bool turned = std::fmod(std::fabs(yaw), 180.0f) > 45.0f;
    Vec2 half = turned ? Vec2(size.z, size.x) * 0.5f : Vec2(size.x, size.z) * 0.5f;
    solids.push_back({Vec2(pos.x, pos.z), half});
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
    Part(s, nullptr, "Trunk", MeshShape::Cylinder(0.22f, 1.6f), 0x8b5a35, p + Vec3(0, 0.8f, 0));
    Part(s, nullptr, "Leaves", MeshShape::Sphere(1.3f), 0x4f9b4a, p + Vec3(0, 2.4f, 0));
    solids.push_back({Vec2(p.x, p.z), Vec2(0.25f)});
  }

  // A fence along the back.
  for (int i = 0; i < 9; ++i) Part(s, nullptr, "Post", MeshShape::Box(Vec3(0.18f, 0.9f, 0.18f)), 0xf0e4cc, Vec3(-8 + i * 2.0f, 0.45f, 19));
  Part(s, nullptr, "Rail", MeshShape::Box(Vec3(16.2f, 0.12f, 0.1f)), 0xf0e4cc, Vec3(0, 0.65f, 19));

  // A paying pad with its gauge.
  Part(s, nullptr, "Pad", MeshShape::Box(Vec3(1.8f, 0.06f, 1.8f)), 0xf7f1e3, Vec3(0, 0.03f, 7))->set_castShadows(false);
  MeshRenderer* ring = Part(s, nullptr, "Gauge", MeshShape::Ring(0.62f, 0.82f), 0xffb82e, Vec3(0, 0.07f, 7));
  GameObject* pad = s.Create("PadGauge");
  pad->AddComponent<GaugeFill>()->ring = ring;

  // The farmer: body, head, straw hat.
  GameObject* farmer = s.Create("Farmer");
  farmer->transform()->setPosition(Vec3(0, 0, 0));
  MeshRenderer* body = Part(s, farmer, "Body", MeshShape::Capsule(0.33f, 1.2f), 0x3d78c9, Vec3(0, 0.6f, 0));
  Part(s, body->gameObject(), "Head", MeshShape::Sphere(0.3f), 0xf1c7a1, Vec3(0, 0.85f, 0));
  Part(s, body->gameObject(), "Hat", MeshShape::Cylinder(0.36f, 0.05f), 0xf2d36b, Vec3(0, 1.08f, 0));
  Part(s, body->gameObject(), "HatTop", MeshShape::Cylinder(0.2f, 0.2f), 0xe9c65a, Vec3(0, 1.18f, 0));
  Part(s, body->gameObject(), "Nose", MeshShape::Sphere(0.07f), 0xe8a882, Vec3(0, 0.85f, 0.29f));
  auto* mover = farmer->AddComponent<DemoFarmer>();
  mover->solids = solids;
  mover->body = body;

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
