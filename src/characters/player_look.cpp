#include "characters/player_look.h"

#include <string>

#include "characters/player.h"
#include "characters/player_collider.h"
#include "core/game_layers.h"
#include "stage/game_play_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_motion.h"
#include "presentation/camera_controller.h"

namespace farm {

using eng::Color;
using eng::GameObject;
using eng::MeshRenderer;
using eng::MeshShape;
using eng::Vec3;

namespace {

MeshRenderer* Part(GameObject& parent, const char* name, const MeshShape& shape, unsigned rgb, const Vec3& pos,
                   const Vec3& euler = Vec3(0), float alpha = 1) {
  GameObject* go = parent.scene()->Create(name, &parent);
  go->transform()->setLocalPosition(pos);
  go->transform()->setLocalEulerAngles(euler);
  return go->AddComponent<MeshRenderer>(shape, Color::Hex(rgb, alpha));
}

GameObject* Child(GameObject& parent, const char* name, const Vec3& pos = Vec3(0)) {
  GameObject* go = parent.scene()->Create(name, &parent);
  go->transform()->setLocalPosition(pos);
  return go;
}

struct Outfit {
  const char* name;
  unsigned shirt, trousers, hat, hatBand;
  bool tallHat;
};

const Outfit kOutfits[] = {
    {"Farmer", 0x3d78c9, 0x2f4f7a, 0xf2d36b, 0xc9503f, false},
    {"Cowboy", 0xb5523b, 0x4a3a2a, 0x8a5a35, 0x3b2a1c, false},
    {"Chef", 0xf4f1ea, 0x3b3b3b, 0xffffff, 0xe0e0e0, true},
    {"Beekeeper", 0xf7f3e3, 0xf2c230, 0xf7f3e3, 0x333333, true},
    {"Scarecrow", 0x8d6e3f, 0x5b4a2e, 0xc8a04a, 0x7a2f2f, false},
    {"SpaceFarmer", 0xd9dee8, 0x5a6b8c, 0x9fd8ff, 0xff6f3c, true},
};

// A friendly low-poly farmer: body capsule, head, hat; the animator's states
// drive the procedural motion of the parts.
void BuildCostume(GameObject& root, const Outfit& o) {
  MeshRenderer* body = Part(root, "Body", MeshShape::Capsule(0.33f, 1.2f), o.shirt, Vec3(0, 0.6f, 0));
  GameObject& b = *body->gameObject();
  Part(b, "Belt", MeshShape::Cylinder(0.335f, 0.12f), o.trousers, Vec3(0, -0.15f, 0));
  Part(b, "Head", MeshShape::Sphere(0.3f), 0xf1c7a1, Vec3(0, 0.85f, 0));
  Part(b, "Nose", MeshShape::Sphere(0.07f), 0xe8a882, Vec3(0, 0.85f, 0.29f));
  Part(b, "EyeL", MeshShape::Sphere(0.04f), 0x2b2b2b, Vec3(-0.11f, 0.93f, 0.26f));
  Part(b, "EyeR", MeshShape::Sphere(0.04f), 0x2b2b2b, Vec3(0.11f, 0.93f, 0.26f));
  if (o.tallHat) {
    Part(b, "Hat", MeshShape::Cylinder(0.27f, 0.36f), o.hat, Vec3(0, 1.2f, 0));
    Part(b, "HatTop", MeshShape::Sphere(0.3f), o.hat, Vec3(0, 1.38f, 0));
  } else {
    Part(b, "Hat", MeshShape::Cylinder(0.42f, 0.05f), o.hat, Vec3(0, 1.08f, 0));
    Part(b, "HatTop", MeshShape::Cylinder(0.22f, 0.22f), o.hat, Vec3(0, 1.19f, 0));
    Part(b, "HatBand", MeshShape::Cylinder(0.225f, 0.05f), o.hatBand, Vec3(0, 1.12f, 0));
  }
  Part(b, "ArmL", MeshShape::Capsule(0.09f, 0.55f), o.shirt, Vec3(-0.38f, 0.15f, 0.05f), Vec3(0, 0, -12));
  Part(b, "ArmR", MeshShape::Capsule(0.09f, 0.55f), o.shirt, Vec3(0.38f, 0.15f, 0.05f), Vec3(0, 0, 12));
  Part(b, "FootL", MeshShape::Box(Vec3(0.16f, 0.1f, 0.26f)), 0x5a3d2b, Vec3(-0.14f, -0.56f, 0.05f));
  Part(b, "FootR", MeshShape::Box(Vec3(0.16f, 0.1f, 0.26f)), 0x5a3d2b, Vec3(0.14f, -0.56f, 0.05f));
  auto* points = root.AddComponent<Character>();
  points->RHand = Child(b, "RHand", Vec3(0.45f, -0.15f, 0.1f));
  points->LThumb = Child(b, "LThumb", Vec3(-0.45f, -0.15f, 0.1f));

  eng::AnimatorController states;
  states.defaultState = "Stand";
  states.states = {{"Stand", "", 2.0f, true},  {"Run", "", 0.45f, true},   {"Idle0", "", 2.0f, true},
                   {"Idle1", "", 2.0f, true},  {"Idle2", "", 2.0f, true},  {"Idle3", "", 2.0f, true},
                   {"Attack", "", 0.6f, true}, {"Sell", "", 1.0f, false},  {"Intro", "", 3.5f, false}};
  states.parameters = {{"StateMove", eng::AnimatorParamType::Bool, false},
                       {"StageHandUp", eng::AnimatorParamType::Bool, false}};
  states.transitions = {{"*", "Run", {{"StateMove", true}}, -1.0f}, {"Run", "Stand", {{"StateMove", false}}, -1.0f}};
  root.AddComponent<eng::Animator>()->SetController(std::move(states));
  root.AddComponent<eng::ModelMotion>();
}

}  // namespace

PlayerEffect* AddUpgradeEffects(GameObject& go) {
  // A green ring for carrying, a blue one for speed.
  auto* fx = go.AddComponent<PlayerEffect>();
  for (int k = 0; k < 2; ++k) {
    GameObject* e = Child(go, k == 0 ? "UpgradeCarryEffect" : "UpgradeSpeedEffect", Vec3(0, 0.05f, 0));
    Part(*e, "Ring", MeshShape::Cylinder(0.9f, 0.04f), k == 0 ? 0x5ee07a : 0x4fb3ff, Vec3(0), Vec3(0), 0.6f)
        ->set_castShadows(false);
    Part(*e, "Arrow", MeshShape::Cone(0.22f, 0.4f), k == 0 ? 0x5ee07a : 0x4fb3ff, Vec3(0, 2.5f, 0))->set_castShadows(false);
    (k == 0 ? fx->upgradeCarryEffect : fx->upgradeSpeedEffect) = e;
    e->SetActive(false);
  }
  return fx;
}

void RegisterCharacterLooks() {
  for (const Outfit& o : kOutfits) {
    const std::string path = std::string("Prefab\\Player\\") + o.name;
    if (eng::PrefabRegistry::Has(path)) continue;
    const Outfit copy = o;
    eng::PrefabRegistry::Register(path, [copy](GameObject& root) { BuildCostume(root, copy); });
  }
}

Player* CreatePlayer(eng::Scene& scene, eng::Transform* parent) {
  RegisterCharacterLooks();
  eng::Scene::BuildScope build(scene);
  GameObject* go = scene.Create("Player", parent);
  go->set_layer(kLayerPlayer);

  GameObject* model = eng::PrefabRegistry::Instantiate(scene, "Prefab\\Player\\Farmer", go->transform());
  if (model) model->set_name("Farmer");

  auto* mover = go->AddComponent<eng::CharacterController>();
  mover->set_radius(0.35f);
  mover->set_height(1.3f);
  mover->set_center(Vec3(0, 0.66f, 0));

  // Feed is held up in front, products ride on the back.
  GameObject* hand = Child(*go, "Rhand", Vec3(0.0f, 0.95f, 0.45f));
  GameObject* back = Child(*go, "Back", Vec3(0, 0.55f, -0.42f));

  auto alert = [&](const char* name) {
    GameObject* a = Child(*go, name, Vec3(0, 2.2f, 0));
    Part(*a, "Plate", MeshShape::Box(Vec3(0.7f, 0.3f, 0.05f)), 0xe53935, Vec3(0));
    Part(*a, "Bar", MeshShape::Box(Vec3(0.5f, 0.08f, 0.06f)), 0xffffff, Vec3(0));
    a->SetActive(false);
    return a;
  };
  GameObject* feedAlert = alert("FeedMax");
  GameObject* productAlert = alert("ProductMax");

  GameObject* arrow = Child(*go, "GuideArrow", Vec3(0, 0.05f, 0));
  Part(*arrow, "Head", MeshShape::Cone(0.25f, 0.5f), 0xffd54f, Vec3(0, 0, 1.3f), Vec3(90, 0, 0))->set_castShadows(false);
  Part(*arrow, "Tail", MeshShape::Box(Vec3(0.14f, 0.03f, 0.5f)), 0xffd54f, Vec3(0, 0, 0.85f))->set_castShadows(false);
  arrow->SetActive(false);

  GameObject* shadow = Child(*go, "Shadow", Vec3(0, 0.02f, 0));
  Part(*shadow, "Blob", MeshShape::Cylinder(0.45f, 0.02f), 0x000000, Vec3(0), Vec3(0), 0.3f)->set_castShadows(false);

  // The child zone that meets buckets, loose products and product stacks.
  GameObject* hit = Child(*go, "HitCollider", Vec3(0, 0.6f, 0.2f));
  auto* zone = hit->AddComponent<eng::SphereCollider>();
  zone->set_isTrigger(true);
  zone->set_radius(0.7f);
  auto* forward = hit->AddComponent<PlayerCollider>();

  PlayerEffect* fx = AddUpgradeEffects(*go);
  Player* p = go->AddComponent<Player>();
  p->effect = fx;
  p->Rhand = hand;
  p->Back = back;
  p->feedMaxAlert = feedAlert;
  p->productMaxAlert = productAlert;
  p->guideArrow = arrow;
  p->shadow = shadow;
  p->character = model;
  p->controller = mover;
  p->hitCollider = forward;
  // A hop that lands exactly on the stack.
  p->curve = eng::AnimationCurve({{0, 0, 2, 2}, {0.5f, 0.5f, 0, 0}, {1, 0, -2, -2}});
  if (GamePlayManager* gpm = GamePlayManager::instance()) gpm->myPlayerObject = go;
  return p;
}

CameraController* CreateGameCamera(eng::Scene& scene, Player* player) {
  CameraController* cc = nullptr;
  {
    eng::Scene::BuildScope build(scene);
    GameObject* go = scene.Create("Main Camera");
    go->set_tag("MainCamera");
    auto* cam = go->AddComponent<eng::Camera>();
    cam->fieldOfView = 42;
    cc = go->AddComponent<CameraController>();
    if (player) cc->target = player->gameObject();
  }
  // Awake has run: the view is aimed; start right behind the farmer.
  if (cc && !scene.building()) cc->SetInitPos();
  return cc;
}

}  // namespace farm
