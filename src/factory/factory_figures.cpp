#include "factory/factory_figures.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/random/random.h"
#include "platform/render/mesh.h"
#include "platform/render/model_motion.h"
#include "platform/time/time.h"
#include "stage/looks/stage_looks.h"

namespace farm {

namespace {
void Show(const eng::Ref<eng::GameObject>& go, bool on) {
  if (eng::GameObject* g = go.get())
    if (g->activeSelf() != on) g->SetActive(on);
}
}  // namespace

void LineFigure::PlayWork() {
  working = true;
  if (eng::Animator* a = animator.get()) a->Play(WorkState());
}

void LineFigure::PlayIdle() {
  working = false;
  idleTime_ = 0;
  if (eng::Animator* a = animator.get()) a->Play("Idle" + std::to_string(eng::Random::Range(0, 3)));
}

void LineFigure::Update() {
  if (working) return;
  idleTime_ += eng::Time::deltaTime;
  if (idleTime_ >= kIdleRefresh) PlayIdle();
}

void Chef::Awake() {
  Show(handPan, false);
  Show(tablePan, true);
  Show(cooking, false);
}

void Chef::PlayWork() {
  Show(handPan, true);
  Show(tablePan, false);
  Show(cooking, true);
  LineFigure::PlayWork();
}

void Chef::PlayIdle() {
  Show(handPan, false);
  Show(tablePan, true);
  Show(cooking, false);
  LineFigure::PlayIdle();
}

void FactoryActivation::SetManagers(int managers) {
  const int want = 1 + std::max(0, managers);
  for (size_t i = 0; i < figures.size(); ++i)
    if (LineFigure* f = figures[i].get()) {
      const bool on = static_cast<int>(i) < want;
      if (f->gameObject()->activeSelf() == on) continue;
      f->gameObject()->SetActive(on);
      // A figure that joins takes up what the others are doing.
      if (on) active_ ? f->PlayWork() : f->PlayIdle();
    }
}

void FactoryActivation::Active(bool enable) {
  active_ = enable;
  for (const auto& r : figures)
    if (LineFigure* f = r.get(); f && f->gameObject()->activeInHierarchy()) enable ? f->PlayWork() : f->PlayIdle();
}

int FactoryActivation::shown() const {
  int n = 0;
  for (const auto& r : figures)
    if (LineFigure* f = r.get(); f && f->gameObject()->activeSelf()) ++n;
  return n;
}

namespace figures {

LineFigure* MakeFigure(eng::GameObject& parent, bool chef, int look) {
  using eng::MeshShape;
  using eng::Vec3;
  static const unsigned kSkin[] = {0xf1c27d, 0xe0ac69, 0xc68642};
  const unsigned skin = kSkin[std::clamp(look, 0, 2)];
  eng::GameObject* go = looks::Child(parent, chef ? "Chef" : "Engineer");
  const unsigned coat = chef ? 0xf7f7f2 : 0xf28c28;
  looks::Part(*go, "Legs", MeshShape::Box(Vec3(0.34f, 0.5f, 0.22f)), chef ? 0x3b3b46 : 0x2f4f7f, Vec3(0, 0.25f, 0));
  looks::Part(*go, "Body", MeshShape::Box(Vec3(0.46f, 0.52f, 0.3f)), coat, Vec3(0, 0.76f, 0));
  looks::Part(*go, "Head", MeshShape::Sphere(0.2f), skin, Vec3(0, 1.2f, 0));
  eng::GameObject* handPan = nullptr;
  eng::GameObject* tablePan = nullptr;
  eng::GameObject* cooking = nullptr;
  if (chef) {
    // The tall white hat and an apron make the cook.
    looks::Part(*go, "Hat", MeshShape::Cylinder(0.17f, 0.32f), 0xffffff, Vec3(0, 1.5f, 0));
    looks::Part(*go, "HatTop", MeshShape::Sphere(0.2f), 0xffffff, Vec3(0, 1.68f, 0));
    looks::Part(*go, "Apron", MeshShape::Box(Vec3(0.36f, 0.44f, 0.04f)), 0xd94f4f, Vec3(0, 0.72f, -0.17f));
    handPan = looks::Child(*go, "HandPan", Vec3(0.3f, 0.9f, -0.3f));
    looks::Part(*handPan, "Pan", MeshShape::Cylinder(0.18f, 0.05f), 0x2b2b2b, Vec3(0));
    looks::Part(*handPan, "Handle", MeshShape::Box(Vec3(0.05f, 0.04f, 0.3f)), 0x2b2b2b, Vec3(0, 0, 0.2f));
    cooking = looks::Child(*handPan, "Cooking", Vec3(0, 0.06f, 0));
    looks::Part(*cooking, "Food", MeshShape::Sphere(0.1f), 0xf5c542, Vec3(0));
    tablePan = looks::Child(*go, "TablePan", Vec3(0.45f, 0.82f, -0.35f));
    looks::Part(*tablePan, "Pan", MeshShape::Cylinder(0.18f, 0.05f), 0x2b2b2b, Vec3(0));
  } else {
    // A yellow hard hat and a wrench.
    looks::Part(*go, "Helmet", MeshShape::Sphere(0.23f), 0xf5d90a, Vec3(0, 1.28f, 0));
    looks::Part(*go, "Brim", MeshShape::Cylinder(0.26f, 0.03f), 0xf5d90a, Vec3(0, 1.24f, 0));
    looks::Part(*go, "Wrench", MeshShape::Box(Vec3(0.06f, 0.4f, 0.06f)), 0x9aa5b1, Vec3(0.3f, 0.8f, -0.2f), Vec3(30, 0, 0));
  }
  static const auto kStates = [] {
    auto states = std::make_shared<eng::AnimatorController>();
    states->defaultState = "Idle0";
    for (const char* name : {"Idle0", "Idle1", "Idle2"}) states->states.push_back({name, "", 2.0f, true});
    for (const char* name : {"Cooking", "Fertilizer"}) states->states.push_back({name, "", 0.8f, true});
    return std::shared_ptr<const eng::AnimatorController>(states);
  }();
  eng::Animator* anim = go->AddComponent<eng::Animator>();
  anim->SetController(kStates);
  go->AddComponent<eng::ModelMotion>();
  LineFigure* f = nullptr;
  if (chef) {
    Chef* c = go->AddComponent<Chef>();
    c->handPan = handPan;
    c->tablePan = tablePan;
    c->cooking = cooking;
    f = c;
  } else {
    f = go->AddComponent<Engineer>();
  }
  f->animator = anim;
  return f;
}

}  // namespace figures
}  // namespace farm
