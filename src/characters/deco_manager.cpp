/*
 * Builds the farmer's pets and worn decorations from simple shapes and puts a finished one in
 * place. RegisterDecoPrefabs stores one builder per name in the prefab registry. Each builder
 * hangs its shapes under a "Model" child and adds either a Pet or a Deco component to the root.
 * PlaceDeco later reads that component to choose between fixing the object to the player and
 * setting it down beside the player as a pet.
 */
#include "characters/deco_manager.h"

#include <string>

#include "characters/pet.h"
#include "characters/player.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_motion.h"
#include "stage/looks/stage_looks.h"

namespace farm {

using eng::GameObject;
using eng::MeshShape;
using eng::Vec3;
using looks::Child;
using looks::Part;

// An object with a Deco is handled by its attach type and never reaches the pet branch, even if it
// also has a Pet. One with neither component is left where it is.
void PlaceDeco(GameObject* deco, Player* player) {
  if (!deco || !player) return;
  if (Deco* d = deco->GetComponent<Deco>()) {
    switch (d->GetAttachType()) {
      case Deco::AttachType::root:
        deco->transform()->SetParent(player->transform(), false);
        deco->transform()->setLocalPosition(Vec3(0));
        deco->transform()->setLocalRotation(eng::math::Identity());
        break;
      case Deco::AttachType::rhand:
        player->AttachRHand(deco);
        // Only the position is reset for a hand item; unlike the root case, its local rotation
        // stays as AttachRHand left it.
        deco->transform()->setLocalPosition(Vec3(0));
        break;
      case Deco::AttachType::none:
        break;
    }
    return;
  }
  if (Pet* pet = deco->GetComponent<Pet>()) {
    const eng::Transform* pt = player->transform();
    // A pet is not parented to the player: it starts 1.5 units to the player's right in world
    // space, turned against the camera's yaw, and gets its master before its action starts.
    deco->transform()->setPosition(pt->position() + pt->right() * 1.5f);
    deco->transform()->setRotation(eng::math::AngleAxis(Player::CameraYaw() + 180.0f, Vec3(0, 1, 0)));
    pet->SetMaster(player->gameObject());
    pet->StartAction();
  }
}

namespace {

// The animator states a pet (or a follower) plays; the model's motion reads them.
void Animate(GameObject& root, bool follower) {
  // Followers and pets use different state names, and each set's default must be one of its own
  // states. Code that plays a state by name has to match the set chosen here.
  eng::AnimatorController states;
  if (follower) {
    states.defaultState = "Chick_Small_Idle";
    states.states = {{"Chick_Small_Move", "", 0.3f, true}, {"Chick_Small_Idle", "", 1.6f, true}};
  } else {
    states.defaultState = "Idle1";
    states.states = {{"Move", "", 0.4f, true},
                     {"Idle1", "", 2.0f, true},
                     {"Idle2", "", 1.6f, true},
                     {"Idle3", "", 2.4f, true},
                     {"Idle4", "", 1.8f, true}};
  }
  root.AddComponent<eng::Animator>()->SetController(std::move(states));
  root.AddComponent<eng::ModelMotion>();
}

// One row describes one kind of animal. The colours and ear style vary by row, while every measure
// in BuildBeast is a multiple of size, so changing size scales the whole animal evenly.
struct Beast {
  const char* name;
  unsigned body, belly, ear, nose;
  float size;  // body length
  enum Ears { Floppy, Pointed, Pig } ears;
};

const Beast kBeasts[] = {
    {"Puppy", 0xc8894f, 0xf3dcc0, 0x7a4a26, 0x2b2b2b, 0.62f, Beast::Floppy},
    {"Kitten", 0xf0a64a, 0xfff1df, 0xf0a64a, 0xf48fb1, 0.52f, Beast::Pointed},
    {"Piglet", 0xf6a5c0, 0xf9c6d6, 0xe48aa8, 0xe07a9a, 0.56f, Beast::Pig},
};

// A small four-legged friend: a round body, a big head, ears by kind and a tail.
void BuildBeast(GameObject& root, const Beast& b) {
  GameObject* m = Child(root, "Model");
  const float s = b.size;
  const float legH = s * 0.35f;
  // For the puppy, s is 0.62, so the legs are 0.217 tall and the body's centre sits at about
  // 0.391. The body's underside then lies just above the leg tops, and the belly plate reaches
  // slightly below them and closes the gap.
  const float bodyY = legH + s * 0.28f;
  Part(*m, "Body", MeshShape::Box(Vec3(s * 0.6f, s * 0.55f, s)), b.body, Vec3(0, bodyY, 0));
  Part(*m, "Belly", MeshShape::Box(Vec3(s * 0.5f, s * 0.1f, s * 0.8f)), b.belly, Vec3(0, bodyY - s * 0.26f, 0));
  for (float x : {-1.0f, 1.0f})
    for (float z : {-1.0f, 1.0f})
      Part(*m, "Leg", MeshShape::Box(Vec3(s * 0.16f, legH, s * 0.16f)), b.body,
           Vec3(x * s * 0.2f, legH * 0.5f, z * s * 0.33f));
  // The head parts are placed relative to this node, so moving it moves skull, muzzle, eyes and
  // ears together. Forward is +z: the head is at +0.5 s and the tail behind at about -0.5 s.
  GameObject* head = Child(*m, "Head", Vec3(0, bodyY + s * 0.38f, s * 0.5f));
  Part(*head, "Skull", MeshShape::Box(Vec3(s * 0.62f, s * 0.55f, s * 0.55f)), b.body, Vec3(0));
  Part(*head, "Muzzle", MeshShape::Box(Vec3(s * 0.34f, s * 0.24f, s * 0.2f)), b.belly, Vec3(0, -s * 0.1f, s * 0.32f));
  Part(*head, "Nose", MeshShape::Sphere(s * 0.07f), b.nose, Vec3(0, -s * 0.02f, s * 0.43f));
  // x is -1 for one side and 1 for the other, so multiplying an offset or a tilt by it mirrors the
  // part.
  for (float x : {-1.0f, 1.0f}) {
    Part(*head, "Eye", MeshShape::Sphere(s * 0.055f), 0x222222, Vec3(x * s * 0.15f, s * 0.08f, s * 0.28f));
    switch (b.ears) {
      case Beast::Floppy:
        Part(*head, "Ear", MeshShape::Box(Vec3(s * 0.12f, s * 0.36f, s * 0.22f)), b.ear,
             Vec3(x * s * 0.35f, -s * 0.02f, 0), Vec3(0, 0, x * 12));
        break;
      case Beast::Pointed:
        Part(*head, "Ear", MeshShape::Cone(s * 0.12f, s * 0.26f), b.ear, Vec3(x * s * 0.19f, s * 0.36f, 0));
        break;
      case Beast::Pig:
        Part(*head, "Ear", MeshShape::Cone(s * 0.1f, s * 0.18f), b.ear, Vec3(x * s * 0.2f, s * 0.33f, 0),
             Vec3(-25, 0, 0));
        break;
    }
  }
  if (b.ears == Beast::Pig)
    Part(*m, "Tail", MeshShape::Ring(s * 0.04f, s * 0.1f), b.ear, Vec3(0, bodyY + s * 0.1f, -s * 0.52f),
         Vec3(90, 0, 0));
  else
    Part(*m, "Tail", MeshShape::Capsule(s * 0.06f, s * 0.45f), b.ear, Vec3(0, bodyY + s * 0.25f, -s * 0.55f),
         Vec3(-40, 0, 0));
  // This dark disc acts as the ground shadow. It hangs on the root beside Model and casts no
  // shadow of its own.
  Part(root, "Shadow", MeshShape::Cylinder(s * 0.5f, 0.02f), 0x000000, Vec3(0, 0.02f, 0), Vec3(0), 0.25f)
      ->set_castShadows(false);
  Animate(root, false);
  // The Pet component is what sends this object down PlaceDeco's pet branch.
  root.AddComponent<Pet>();
}

// A bird: body, head with beak and comb; used for the hen and her chicks.
void BuildBird(GameObject& root, float s, unsigned body, bool comb) {
  GameObject* m = Child(root, "Model");
  const float legH = s * 0.3f;
  // Sizes follow from s as with the beasts: the hen at 0.7 has legs of 0.21 and a body centre at
  // 0.455, a chick at 0.42 has 0.126 and 0.273.
  const float bodyY = legH + s * 0.35f;
  Part(*m, "Body", MeshShape::Sphere(s * 0.42f), body, Vec3(0, bodyY, 0));
  Part(*m, "Head", MeshShape::Sphere(s * 0.25f), body, Vec3(0, bodyY + s * 0.42f, s * 0.22f));
  Part(*m, "Beak", MeshShape::Cone(s * 0.07f, s * 0.16f), 0xf2a33a, Vec3(0, bodyY + s * 0.4f, s * 0.5f),
       Vec3(90, 0, 0));
  for (float x : {-1.0f, 1.0f}) {
    Part(*m, "Eye", MeshShape::Sphere(s * 0.045f), 0x222222, Vec3(x * s * 0.12f, bodyY + s * 0.48f, s * 0.4f));
    Part(*m, "Leg", MeshShape::Box(Vec3(s * 0.06f, legH, s * 0.06f)), 0xf2a33a, Vec3(x * s * 0.13f, legH * 0.5f, 0));
    Part(*m, "Wing", MeshShape::Box(Vec3(s * 0.08f, s * 0.35f, s * 0.5f)), body, Vec3(x * s * 0.4f, bodyY, -s * 0.02f));
  }
  // Only the grown hen gets a comb and tail; the chicks pass false.
  if (comb) {
    Part(*m, "Comb", MeshShape::Box(Vec3(s * 0.08f, s * 0.2f, s * 0.26f)), 0xe53935,
         Vec3(0, bodyY + s * 0.7f, s * 0.2f));
    Part(*m, "Tail", MeshShape::Box(Vec3(s * 0.14f, s * 0.4f, s * 0.16f)), body, Vec3(0, bodyY + s * 0.3f, -s * 0.42f),
         Vec3(-20, 0, 0));
  }
}

constexpr int kChicks = 3;

void BuildMotherHen(GameObject& root) {
  BuildBird(root, 0.7f, 0xfafafa, true);
  Animate(root, false);
  Pet* pet = root.AddComponent<Pet>();
  pet->childDistance = 0.7f;
  for (int i = 0; i < kChicks; ++i) {
    // The chicks start in a line behind the hen at z -0.8, -1.6 and -2.4. They are pushed to the
    // pet's child list in the same order, nearest first.
    GameObject* chick = Child(root, "Chick", Vec3(0, 0, -0.8f * static_cast<float>(i + 1)));
    BuildBird(*chick, 0.42f, 0xffe066, false);
    // A chick gets the follower states and a PetChild, not a Pet, so the hen remains the one pet
    // of the prefab.
    Animate(*chick, true);
    pet->child.push_back(chick->AddComponent<PetChild>());
  }
}

// ---- worn decorations ----

void BuildStrawHat(GameObject& root) {
  // Sits on the head, over whatever the costume wears.
  GameObject* m = Child(root, "Model", Vec3(0, 1.78f, 0));
  Part(*m, "Brim", MeshShape::Cylinder(0.56f, 0.04f), 0xe8c36a, Vec3(0));
  Part(*m, "Crown", MeshShape::Cylinder(0.27f, 0.24f), 0xe8c36a, Vec3(0, 0.13f, 0));
  // The ribbon is slightly wider than the crown, 0.275 against 0.27, so it shows around it instead
  // of being hidden inside.
  Part(*m, "Ribbon", MeshShape::Cylinder(0.275f, 0.07f), 0xd84a3a, Vec3(0, 0.06f, 0));
  // PlaceDeco zeroes the root's local position for this type, so the height of 1.78 has to be on
  // Model, not on the root.
  root.AddComponent<Deco>()->attachType = Deco::AttachType::root;
}

void BuildSunflower(GameObject& root) {
  // A tall flower standing up from the farmer's shoulder.
  GameObject* m = Child(root, "Model", Vec3(-0.32f, 0.9f, -0.2f));
  // A stem of 1.3 centred at 0.65 starts at Model's origin and ends at 1.3, just under the flower
  // head at 1.35.
  Part(*m, "Stem", MeshShape::Cylinder(0.035f, 1.3f), 0x4caf50, Vec3(0, 0.65f, 0));
  Part(*m, "Leaf", MeshShape::Box(Vec3(0.28f, 0.03f, 0.12f)), 0x66bb6a, Vec3(0.12f, 0.55f, 0), Vec3(0, 0, 25));
  GameObject* head = Child(*m, "Head", Vec3(0, 1.35f, 0.02f));
  // The petals are a flat disc that would face straight up; 80 degrees about x turns its face
  // forward, still tipped a little upward.
  head->transform()->setLocalEulerAngles(Vec3(80, 0, 0));
  Part(*head, "Petals", MeshShape::Cylinder(0.34f, 0.04f), 0xffd600, Vec3(0));
  Part(*head, "Seeds", MeshShape::Cylinder(0.17f, 0.07f), 0x6d4c41, Vec3(0, 0.02f, 0));
  root.AddComponent<Deco>()->attachType = Deco::AttachType::root;
}

void BuildWateringCan(GameObject& root) {
  GameObject* m = Child(root, "Model");
  Part(*m, "Can", MeshShape::Cylinder(0.16f, 0.28f), 0x4fa3e0, Vec3(0, -0.12f, 0.12f));
  Part(*m, "Spout", MeshShape::Cylinder(0.035f, 0.36f), 0x4fa3e0, Vec3(0, -0.04f, 0.38f), Vec3(55, 0, 0));
  // The rose shares the spout's 55 degree tilt and sits at its upper end: half the spout's length,
  // 0.18, along that tilt leads from (-0.04, 0.38) to about (0.06, 0.53) in y and z. Move or tilt
  // both together.
  Part(*m, "Rose", MeshShape::Cylinder(0.07f, 0.04f), 0x2f7fc0, Vec3(0, 0.08f, 0.53f), Vec3(55, 0, 0));
  Part(*m, "Handle", MeshShape::Ring(0.08f, 0.11f), 0x2f7fc0, Vec3(0, 0.05f, 0.0f), Vec3(0, 90, 0));
  // For this type PlaceDeco sets the root at the hand's attach point, so the offsets above are
  // measured from the hand.
  root.AddComponent<Deco>()->attachType = Deco::AttachType::rhand;
}

void Add(const std::string& name, eng::PrefabRegistry::Builder build) {
  const std::string path = "Prefab\\Deco\\" + name;
  // A name already registered keeps its first builder, so calling RegisterDecoPrefabs again
  // changes nothing.
  if (!eng::PrefabRegistry::Has(path)) eng::PrefabRegistry::Register(path, std::move(build));
}

}  // namespace

void RegisterDecoPrefabs() {
  for (const Beast& b : kBeasts) {
    // The builder runs after this loop has moved on, so it carries its own copy of the row.
    const Beast copy = b;
    Add(b.name, [copy](GameObject& root) { BuildBeast(root, copy); });
  }
  Add("MotherHen", BuildMotherHen);
  Add("StrawHat", BuildStrawHat);
  Add("Sunflower", BuildSunflower);
  Add("WateringCan", BuildWateringCan);
}

}  // namespace farm
