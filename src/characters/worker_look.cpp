#include "characters/worker_look.h"

#include "characters/player.h"
#include "characters/player_collider.h"
#include "characters/player_look.h"
#include "characters/worker.h"
#include "core/game_layers.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_motion.h"
#include "stage/looks/sign_text.h"
#include "stage/looks/stage_looks.h"

namespace farm {

namespace {

using eng::GameObject;
using eng::MeshShape;
using eng::Vec3;
using looks::Child;
using looks::Part;

struct WorkerStyle {
  const char* path;
  unsigned shirt, trousers, hat;
  bool keeper;
};

// Keepers wear green with a wide straw hat and a feed scoop; gatherers a bright
// orange vest, a blue cap and a basket on the back: apart at a glance.
const WorkerStyle kStyles[] = {
    {"Prefab\\Worker\\AnimalKeeper", 0x4caf50, 0x2e5d32, 0xe8c872, true},
    {"Prefab\\Worker\\Gatherer", 0xff8f1f, 0x33475b, 0x2f6fd0, false},
};

void BuildModel(GameObject& root, const WorkerStyle& s) {
  GameObject* model = Child(root, "Model");
  eng::MeshRenderer* body = Part(*model, "Body", MeshShape::Capsule(0.3f, 1.1f), s.shirt, Vec3(0, 0.55f, 0));
  GameObject& b = *body->gameObject();
  Part(b, "Trousers", MeshShape::Cylinder(0.305f, 0.3f), s.trousers, Vec3(0, -0.3f, 0));
  Part(b, "Head", MeshShape::Sphere(0.27f), 0xf1c7a1, Vec3(0, 0.78f, 0));
  Part(b, "EyeL", MeshShape::Sphere(0.035f), 0x2b2b2b, Vec3(-0.1f, 0.85f, 0.23f));
  Part(b, "EyeR", MeshShape::Sphere(0.035f), 0x2b2b2b, Vec3(0.1f, 0.85f, 0.23f));
  Part(b, "ArmL", MeshShape::Capsule(0.08f, 0.5f), s.shirt, Vec3(-0.35f, 0.12f, 0.05f), Vec3(0, 0, -12));
  Part(b, "ArmR", MeshShape::Capsule(0.08f, 0.5f), s.shirt, Vec3(0.35f, 0.12f, 0.05f), Vec3(0, 0, 12));
  if (s.keeper) {
    Part(b, "HatBrim", MeshShape::Cylinder(0.5f, 0.04f), s.hat, Vec3(0, 0.98f, 0));
    Part(b, "HatTop", MeshShape::Cylinder(0.22f, 0.2f), s.hat, Vec3(0, 1.08f, 0));
    Part(b, "Bib", MeshShape::Box(Vec3(0.36f, 0.4f, 0.05f)), s.trousers, Vec3(0, 0.05f, 0.28f));
  } else {
    Part(b, "Cap", MeshShape::Sphere(0.28f), s.hat, Vec3(0, 0.9f, -0.02f), Vec3(0), 1);
    Part(b, "Peak", MeshShape::Box(Vec3(0.3f, 0.04f, 0.24f)), s.hat, Vec3(0, 0.86f, 0.3f));
    Part(b, "Stripe", MeshShape::Box(Vec3(0.62f, 0.07f, 0.62f)), 0xf5f5f5, Vec3(0, 0.25f, 0));
    Part(b, "Basket", MeshShape::Box(Vec3(0.5f, 0.4f, 0.3f)), 0xa8773f, Vec3(0, 0.1f, -0.4f));
  }
  Part(b, "FootL", MeshShape::Box(Vec3(0.15f, 0.1f, 0.24f)), 0x5a3d2b, Vec3(-0.13f, -0.52f, 0.05f));
  Part(b, "FootR", MeshShape::Box(Vec3(0.15f, 0.1f, 0.24f)), 0x5a3d2b, Vec3(0.13f, -0.52f, 0.05f));

  eng::AnimatorController states;
  states.defaultState = "Idle";
  for (const char* n : {"Idle", "Idle2", "Wait", "Stand_Pickup"})
    states.states.push_back({n, "", 2.0f, true});
  states.states.push_back({"Run", "", 0.45f, true});
  states.states.push_back({"Run_Pickup", "", 0.45f, true});
  states.states.push_back({"Stun", "", 0.6f, true});
  // Beside its motion, so the motion finds it without a search each frame.
  model->AddComponent<eng::Animator>()->SetController(std::move(states));
  model->AddComponent<eng::ModelMotion>();
}

void BuildWorker(GameObject& root, const WorkerStyle& s) {
  root.set_layer(kLayerPlayer);
  BuildModel(root, s);
  auto* bodyCol = root.AddComponent<eng::CapsuleCollider>();
  bodyCol->set_radius(0.3f);
  bodyCol->set_height(1.2f);
  bodyCol->set_center(Vec3(0, 0.6f, 0));
  auto* agent = root.AddComponent<eng::NavAgent>();
  agent->angularSpeed = 720;
  agent->stoppingDistance = 0;

  GameObject* hand = Child(root, "Rhand", Vec3(0, 0.9f, 0.42f));
  GameObject* back = Child(root, "Back", Vec3(0, 0.55f, -0.45f));
  GameObject* ui = Child(root, "UiPos", Vec3(0, 2.0f, 0));
  GameObject* talk = Child(root, "Speech", Vec3(0, 2.2f, 0));
  auto* speech = talk->AddComponent<SignText>();
  speech->fontSize = 30;
  speech->SetColor(eng::Color::Hex(0x3a2a1a));
  talk->SetActive(false);
  GameObject* stunIcon = Child(root, "StunIcon", Vec3(0, 1.7f, 0));
  for (int i = 0; i < 3; ++i) {
    const float a = static_cast<float>(i) * 120.0f;
    Part(*stunIcon, "Star", MeshShape::Sphere(0.09f), 0xffe14d,
         eng::math::AngleAxis(a, Vec3(0, 1, 0)) * Vec3(0.3f, 0, 0));
  }

  GameObject* hit = Child(root, "HitCollider", Vec3(0, 0.6f, 0.2f));
  auto* zone = hit->AddComponent<eng::SphereCollider>();
  zone->set_isTrigger(true);
  zone->set_radius(0.7f);
  hit->AddComponent<PlayerCollider>();

  PlayerEffect* fx = AddUpgradeEffects(root);
  Worker* w = root.AddComponent<Worker>();
  w->effect = fx;
  w->speech = speech;
  w->Rhand = hand;
  w->Back = back;
  w->uiPos = ui;
  w->stunIcon = stunIcon;
  w->agent = agent;
  w->body = bodyCol;
  w->curve = eng::AnimationCurve({{0, 0, 2, 2}, {0.5f, 0.5f, 0, 0}, {1, 0, -2, -2}});
  stunIcon->SetActive(false);
}

}  // namespace

void RegisterWorkerLooks() {
  for (const WorkerStyle& s : kStyles) {
    if (eng::PrefabRegistry::Has(s.path)) continue;
    const WorkerStyle copy = s;
    eng::PrefabRegistry::Register(s.path, [copy](GameObject& root) { BuildWorker(root, copy); });
  }
}

}  // namespace farm
