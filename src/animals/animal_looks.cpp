#include "animals/animal_looks.h"

#include <algorithm>
#include <string>

#include "animals/animal.h"
#include "animals/animal_buy_board.h"
#include "animals/animal_house.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "animals/stage_animal_move_area.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/model_motion.h"
#include "stage/looks/barn_feed.h"
#include "stage/looks/sign_text.h"
#include "stage/looks/stage_looks.h"
#include "stage/stage_object_contact.h"

namespace farm {

using eng::GameObject;
using eng::MeshRenderer;
using eng::MeshShape;
using eng::Vec3;
using looks::Child;
using looks::Part;

namespace {

// ---------------------------------------------------------------- animals

struct Kind {
  const char* name;
  unsigned body, head, legs, accent;
  Vec3 size;      // body box
  float headSize;
  int legCount;   // 2 birds, 4 the rest
  enum Extra { None, Comb, Horns, Wool, Snout, Spots, Ears, LongNeck, Bill } extra;
};

const Kind kKinds[] = {
    {"Hen", 0xfafafa, 0xfafafa, 0xf2a33a, 0xe53935, Vec3(0.42f, 0.4f, 0.5f), 0.17f, 2, Kind::Comb},
    {"Cow", 0xffffff, 0xffffff, 0x3b3b3b, 0x2b2b2b, Vec3(0.7f, 0.6f, 1.2f), 0.28f, 4, Kind::Spots},
    {"Sheep", 0xf3f0e8, 0x3b3b3b, 0x3b3b3b, 0xffffff, Vec3(0.65f, 0.55f, 0.9f), 0.22f, 4, Kind::Wool},
    {"Goat", 0xd9c7a3, 0xd9c7a3, 0x6d5a45, 0x8d8d8d, Vec3(0.5f, 0.5f, 0.85f), 0.22f, 4, Kind::Horns},
    {"Pig", 0xf6a5c0, 0xf6a5c0, 0xe48aa8, 0xe07a9a, Vec3(0.62f, 0.5f, 0.95f), 0.26f, 4, Kind::Snout},
    {"Bull", 0x6d4c41, 0x5d4037, 0x3e2723, 0xf5f5dc, Vec3(0.8f, 0.7f, 1.3f), 0.32f, 4, Kind::Horns},
    {"Duck", 0xffffff, 0x2e7d32, 0xf9a825, 0xf9a825, Vec3(0.4f, 0.35f, 0.55f), 0.16f, 2, Kind::Bill},
    {"Rabbit", 0xe0d6cc, 0xe0d6cc, 0xd7ccc8, 0xf8bbd0, Vec3(0.35f, 0.35f, 0.5f), 0.18f, 4, Kind::Ears},
    {"Llama", 0xf5e6c8, 0xf5e6c8, 0xd7c49e, 0x8e24aa, Vec3(0.55f, 0.6f, 0.95f), 0.2f, 4, Kind::LongNeck},
    {"Ostrich", 0x3b3b3b, 0xd7a98c, 0xd7a98c, 0xffffff, Vec3(0.6f, 0.55f, 0.75f), 0.14f, 2, Kind::LongNeck},
};

void AnimalModel(GameObject& root, const Kind& k) {
  GameObject* model = Child(root, "Model");
  const float legH = k.legCount == 2 ? 0.28f : 0.35f;
  const float bodyY = legH + k.size.y * 0.5f;
  Part(*model, "Body", MeshShape::Box(k.size), k.body, Vec3(0, bodyY, 0));
  float headY = bodyY + k.size.y * 0.45f;
  float headZ = k.size.z * 0.5f + k.headSize * 0.6f;
  if (k.extra == Kind::LongNeck) {
    Part(*model, "Neck", MeshShape::Box(Vec3(0.16f, 0.75f, 0.16f)), k.head, Vec3(0, bodyY + 0.45f, k.size.z * 0.4f));
    headY = bodyY + 0.85f;
    headZ = k.size.z * 0.45f;
  }
  GameObject* head = Child(*model, "Head", Vec3(0, headY, headZ));
  Part(*head, "Skull", MeshShape::Box(Vec3(k.headSize * 1.6f, k.headSize * 1.5f, k.headSize * 1.6f)), k.head, Vec3(0));
  for (float s : {-1.0f, 1.0f})
    Part(*head, "Eye", MeshShape::Sphere(0.035f), 0x222222, Vec3(s * k.headSize * 0.55f, k.headSize * 0.25f, k.headSize * 0.8f));
  switch (k.extra) {
    case Kind::Comb:
      Part(*head, "Comb", MeshShape::Box(Vec3(0.05f, 0.12f, 0.18f)), k.accent, Vec3(0, k.headSize * 0.95f, 0));
      Part(*head, "Beak", MeshShape::Cone(0.05f, 0.12f), 0xf2a33a, Vec3(0, 0, k.headSize * 0.95f), Vec3(90, 0, 0));
      Part(*model, "Tail", MeshShape::Box(Vec3(0.1f, 0.25f, 0.12f)), k.body, Vec3(0, bodyY + 0.18f, -k.size.z * 0.5f));
      break;
    case Kind::Bill:
      Part(*head, "Bill", MeshShape::Box(Vec3(0.16f, 0.05f, 0.16f)), k.accent, Vec3(0, -0.04f, k.headSize * 0.95f));
      break;
    case Kind::Horns:
      for (float s : {-1.0f, 1.0f})
        Part(*head, "Horn", MeshShape::Cone(0.05f, 0.22f), k.accent, Vec3(s * k.headSize * 0.6f, k.headSize * 0.95f, 0),
             Vec3(0, 0, -s * 25));
      break;
    case Kind::Wool:
      for (int i = 0; i < 6; ++i)
        Part(*model, "Wool", MeshShape::Sphere(0.22f), k.body,
             Vec3((i % 2 ? 0.18f : -0.18f), bodyY + 0.22f, -0.3f + 0.3f * static_cast<float>(i / 2)));
      break;
    case Kind::Snout:
      Part(*head, "Snout", MeshShape::Cylinder(0.1f, 0.08f), k.accent, Vec3(0, -0.04f, k.headSize * 0.85f), Vec3(90, 0, 0));
      for (float s : {-1.0f, 1.0f})
        Part(*head, "Ear", MeshShape::Box(Vec3(0.12f, 0.04f, 0.1f)), k.accent, Vec3(s * k.headSize * 0.7f, k.headSize * 0.8f, 0));
      break;
    case Kind::Spots:
      Part(*model, "Spot", MeshShape::Box(Vec3(k.size.x + 0.02f, 0.28f, 0.3f)), k.accent, Vec3(0, bodyY + 0.05f, 0.15f));
      Part(*model, "Spot", MeshShape::Box(Vec3(k.size.x + 0.02f, 0.22f, 0.22f)), k.accent, Vec3(0, bodyY + 0.1f, -0.35f));
      Part(*head, "Muzzle", MeshShape::Box(Vec3(0.3f, 0.16f, 0.1f)), 0xf6a5c0, Vec3(0, -0.12f, k.headSize * 0.85f));
      for (float s : {-1.0f, 1.0f})
        Part(*head, "Horn", MeshShape::Cone(0.04f, 0.14f), 0xe8dcc0, Vec3(s * k.headSize * 0.5f, k.headSize * 0.95f, 0));
      break;
    case Kind::Ears:
      for (float s : {-1.0f, 1.0f})
        Part(*head, "Ear", MeshShape::Box(Vec3(0.07f, 0.32f, 0.05f)), k.body, Vec3(s * 0.07f, k.headSize + 0.16f, 0));
      Part(*model, "Tail", MeshShape::Sphere(0.08f), 0xffffff, Vec3(0, bodyY, -k.size.z * 0.5f));
      break;
    case Kind::LongNeck:
      Part(*head, "Muzzle", MeshShape::Box(Vec3(0.14f, 0.12f, 0.12f)), k.accent == 0xffffff ? 0xf2a33a : k.legs,
           Vec3(0, -0.03f, k.headSize * 0.9f));
      break;
    case Kind::None:
      break;
  }
  const int n = k.legCount;
  for (int i = 0; i < n; ++i) {
    const float x = (i % 2 ? 1.0f : -1.0f) * k.size.x * 0.3f;
    const float z = n == 2 ? 0.0f : (i < 2 ? 1.0f : -1.0f) * k.size.z * 0.35f;
    Part(*model, "Leg", MeshShape::Box(Vec3(0.1f, legH, 0.1f)), k.legs, Vec3(x, legH * 0.5f, z));
  }

  eng::AnimatorController states;
  states.defaultState = "Idle_A";
  states.states = {{"Idle_A", "", 2.0f, true}, {"Walk", "", 0.5f, true}, {"Eat", "", 0.5f, false},
                   {"Attack", "", 1.0f, false}, {"Fear", "", 0.4f, true}};
  model->AddComponent<eng::Animator>()->SetController(std::move(states));
  model->AddComponent<eng::ModelMotion>()->amplitude = std::max(0.6f, k.size.z);
}

void StateIcon(GameObject& parent, Animal& a) {
  GameObject* icon = Child(parent, "StateIcon", Vec3(0, 1.6f, 0));
  GameObject* hungry = Child(*icon, "Hungry");
  Part(*hungry, "Bubble", MeshShape::Sphere(0.28f), 0xffffff, Vec3(0))->set_castShadows(false);
  Part(*hungry, "Grain", MeshShape::Box(Vec3(0.24f, 0.16f, 0.06f)), 0xe0a030, Vec3(0, 0.02f, -0.26f))->set_castShadows(false);
  Part(*hungry, "Dot", MeshShape::Sphere(0.07f), 0xe53935, Vec3(0.2f, 0.22f, -0.2f))->set_castShadows(false);
  GameObject* stun = Child(*icon, "Stun");
  for (int i = 0; i < 3; ++i)
    Part(*stun, "Star", MeshShape::Sphere(0.1f), 0xffd54f, Vec3(-0.25f + 0.25f * i, 0.05f * (i % 2), 0))->set_castShadows(false);
  a.stateUI = icon;
  a.uiPos = Child(parent, "UiPos", Vec3(0, 1.6f, 0));
}

template <class T>
void AnimalPrefab(GameObject& root, const Kind& k) {
  T* a = root.AddComponent<T>();
  AnimalModel(root, k);
  auto* body = root.AddComponent<eng::Rigidbody>();
  body->set_isKinematic(true);
  body->set_useGravity(false);
  auto* col = root.AddComponent<eng::SphereCollider>();
  col->set_radius(std::max(k.size.x, k.size.z) * 0.45f);
  col->set_center(Vec3(0, 0.5f, 0));
  // The link back from the feed zone. Nothing reacts to the zone touching
  // things, so it has no collider: a crowded pen's trigger pass was mostly
  // these zones meeting each other.
  Child(root, "FeedCollider")->AddComponent<FeedCollider>();
  GameObject* shadow = Child(root, "Shadow");
  MeshRenderer* s = Part(*shadow, "Blob", MeshShape::Cylinder(std::max(k.size.x, k.size.z) * 0.55f, 0.01f), 0x000000,
                         Vec3(0), Vec3(0), 0.25f);
  s->set_castShadows(false);
  a->shadow = shadow;
  StateIcon(root, *a);
}

// ---------------------------------------------------------------- products

struct ProductLook {
  const char* name;
  unsigned a, b;
  enum Shape { Egg, Bottle, Puff, Nugget, BigEgg, Feather } shape;
};

const ProductLook kProducts[] = {
    {"Egg", 0xf0d2a8, 0, ProductLook::Egg},         {"Milk", 0xffffff, 0x3d78c9, ProductLook::Bottle},
    {"Wool", 0xf5f5f5, 0, ProductLook::Puff},       {"GoatMilk", 0xfffde7, 0x8d6e63, ProductLook::Bottle},
    {"Truffle", 0x4e342e, 0x6d4c41, ProductLook::Nugget}, {"Manure", 0x6d4c41, 0x5d4037, ProductLook::Nugget},
    {"DuckFeather", 0xffffff, 0x2e7d32, ProductLook::Feather}, {"RabbitFur", 0xd7ccc8, 0, ProductLook::Puff},
    {"LlamaWool", 0xf5e6c8, 0, ProductLook::Puff},  {"OstrichEgg", 0xf5efe0, 0, ProductLook::BigEgg},
};

void ProductModel(GameObject& root, const ProductLook& p) {
  switch (p.shape) {
    case ProductLook::Egg:
      // An upright oval, warm-tinted so it reads against the white hens.
      Part(root, "Egg", MeshShape::Sphere(0.13f), p.a, Vec3(0, 0.17f, 0))->set_scale(Vec3(1, 1.3f, 1));
      break;
    case ProductLook::BigEgg:
      Part(root, "Egg", MeshShape::Sphere(0.2f), p.a, Vec3(0, 0.2f, 0));
      break;
    case ProductLook::Bottle:
      Part(root, "Bottle", MeshShape::Cylinder(0.11f, 0.3f), p.a, Vec3(0, 0.15f, 0));
      Part(root, "Cap", MeshShape::Cylinder(0.06f, 0.08f), p.b, Vec3(0, 0.34f, 0));
      Part(root, "Label", MeshShape::Cylinder(0.115f, 0.08f), p.b, Vec3(0, 0.15f, 0));
      break;
    case ProductLook::Puff:
      Part(root, "Puff", MeshShape::Sphere(0.16f), p.a, Vec3(0, 0.16f, 0));
      Part(root, "Puff", MeshShape::Sphere(0.12f), p.a, Vec3(0.1f, 0.22f, 0.05f));
      Part(root, "Puff", MeshShape::Sphere(0.12f), p.a, Vec3(-0.1f, 0.2f, -0.05f));
      break;
    case ProductLook::Nugget:
      Part(root, "Lump", MeshShape::Box(Vec3(0.26f, 0.18f, 0.22f)), p.a, Vec3(0, 0.09f, 0), Vec3(0, 20, 10));
      Part(root, "Lump", MeshShape::Sphere(0.1f), p.b, Vec3(0.05f, 0.2f, 0));
      break;
    case ProductLook::Feather:
      Part(root, "Vane", MeshShape::Box(Vec3(0.12f, 0.04f, 0.36f)), p.a, Vec3(0, 0.05f, 0));
      Part(root, "Tip", MeshShape::Box(Vec3(0.13f, 0.045f, 0.1f)), p.b, Vec3(0, 0.05f, 0.14f));
      break;
  }
  auto* body = root.AddComponent<eng::Rigidbody>();
  body->set_isKinematic(true);
  body->set_useGravity(false);
  auto* col = root.AddComponent<eng::SphereCollider>();
  col->set_radius(0.15f);
  col->set_center(Vec3(0, 0.15f, 0));
  AnimalProduct* ap = root.AddComponent<AnimalProduct>();
  GameObject* shadow = Child(root, "Shadow");
  Part(*shadow, "Blob", MeshShape::Cylinder(0.16f, 0.01f), 0x000000, Vec3(0), Vec3(0), 0.25f)->set_castShadows(false);
  ap->shadow = shadow;
}

void FeedModel(GameObject& root) {
  Part(root, "Sack", MeshShape::Box(Vec3(0.42f, 0.24f, 0.3f)), 0xd9b77a, Vec3(0, 0.12f, 0));
  Part(root, "Neck", MeshShape::Cylinder(0.07f, 0.08f), 0xc49a5a, Vec3(0, 0.27f, 0));
  Part(root, "Tie", MeshShape::Cylinder(0.08f, 0.03f), 0x8a5a35, Vec3(0, 0.25f, 0));
  Part(root, "Grain", MeshShape::Sphere(0.05f), 0xf2d36b, Vec3(0.05f, 0.33f, 0));
  Part(root, "Stripe", MeshShape::Box(Vec3(0.43f, 0.05f, 0.31f)), 0x7fa650, Vec3(0, 0.12f, 0));
  auto* feed = root.AddComponent<AnimalFeed>();
  auto* zone = root.AddComponent<eng::SphereCollider>();
  zone->set_isTrigger(true);
  zone->set_radius(0.3f);
  zone->set_enabled(false);
  feed->triggerCollider = zone;
}

// ---------------------------------------------------------------- pens

SignText* Label(GameObject& go, const std::string& text, float size, unsigned rgb, const Vec3& offset = Vec3(0)) {
  SignText* t = go.AddComponent<SignText>();
  t->text = text;
  t->fontSize = size;
  t->color = eng::Color::Hex(rgb);
  t->worldOffset = offset;
  return t;
}

eng::BoxCollider* Zone(GameObject& go, const Vec3& center, const Vec3& size) {
  auto* c = go.AddComponent<eng::BoxCollider>();
  c->set_isTrigger(true);
  c->set_center(center);
  c->set_size(size);
  return c;
}

AnimalBuyBoard* Board(GameObject& parent, const Vec3& at) {
  GameObject* root = Child(parent, "AnimalBuyBoard", at);
  AnimalBuyBoard* b = root->AddComponent<AnimalBuyBoard>();
  // The pad.
  GameObject* pad = Child(*root, "Pad");
  Part(*pad, "Disc", MeshShape::Cylinder(1.0f, 0.06f), 0xf7f1e3, Vec3(0, 0.03f, 0))->set_castShadows(false);
  Part(*pad, "RingBack", MeshShape::Ring(0.62f, 0.88f), 0xb9ae96, Vec3(0, 0.065f, 0))->set_castShadows(false);
  MeshRenderer* ring = Part(*pad, "Gauge", MeshShape::Ring(0.62f, 0.88f), 0x7cc35a, Vec3(0, 0.07f, 0));
  ring->set_castShadows(false);
  Zone(*pad, Vec3(0, 1, 0), Vec3(1.8f, 2, 1.8f));
  StageObjectContact* contact = pad->AddComponent<StageObjectContact>();
  contact->circleGauge = ring;
  b->contact = contact;
  // The sign behind the pad: the animal's head, owned/allowed, the price.
  GameObject* sign = Child(*root, "Sign", Vec3(0, 0, 1.3f));
  b->sign = sign;
  Part(*sign, "Post", MeshShape::Cylinder(0.07f, 1.6f), 0x8b5a35, Vec3(0, 0.8f, 0.1f));
  GameObject* face = Child(*sign, "Face", Vec3(0, 1.9f, 0));
  // Leaning back towards the camera above, so the count and the price, one over
  // the other, stay apart on screen.
  face->transform()->setLocalEulerAngles(Vec3(35, 0, 0));
  Part(*face, "Board", MeshShape::Box(Vec3(1.6f, 1.0f, 0.1f)), 0xe8f5e0, Vec3(0));
  Part(*face, "Rim", MeshShape::Box(Vec3(1.72f, 1.12f, 0.06f)), 0x7cc35a, Vec3(0, 0, 0.04f));
  b->animalImage = Child(*face, "AnimalImage", Vec3(-0.45f, 0.05f, -0.12f));
  GameObject* unlocked = Child(*face, "Unlocked", Vec3(0, 0, -0.1f));
  b->textAmount = Label(*Child(*unlocked, "Amount", Vec3(0.3f, 0.22f, 0)), "", 40, 0x3e5f2a);
  GameObject* price = Child(*unlocked, "Price", Vec3(0.2f, -0.22f, 0));
  Part(*price, "Coin", MeshShape::Cylinder(0.12f, 0.04f), 0xf5c542, Vec3(-0.34f, 0, 0), Vec3(90, 0, 0));
  b->textPrice = Label(*price, "", 40, 0x4a3420, Vec3(0.16f, 0, 0));
  b->unlockState = unlocked;
  GameObject* locked = Child(*face, "Locked", Vec3(0, 0, -0.1f));
  Part(*locked, "Padlock", MeshShape::Box(Vec3(0.26f, 0.22f, 0.08f)), 0x8a8f99, Vec3(0.1f, -0.05f, 0));
  b->textLv = Label(*Child(*locked, "Lv", Vec3(0.35f, 0.2f, 0)), "", 40, 0x5a5f6a);
  b->lockState = locked;
  GameObject* full = Child(*face, "Max", Vec3(0.3f, -0.2f, -0.1f));
  Part(*full, "Tag", MeshShape::Box(Vec3(0.6f, 0.26f, 0.04f)), 0xe53935, Vec3(0));
  Label(*full, "MAX", 36, 0xffffff);
  b->maxAmountText = full;
  return b;
}

FeedBucket* Bucket(GameObject& parent, const Vec3& at) {
  GameObject* root = Child(parent, "FeedBucket", at);
  // A trough on legs, open at the top so the pile shows.
  Part(*root, "Floor", MeshShape::Box(Vec3(1.7f, 0.08f, 0.6f)), 0x8b5a35, Vec3(0, 0.3f, 0));
  Part(*root, "SideF", MeshShape::Box(Vec3(1.8f, 0.3f, 0.08f)), 0x9c6b3c, Vec3(0, 0.45f, -0.32f));
  Part(*root, "SideB", MeshShape::Box(Vec3(1.8f, 0.3f, 0.08f)), 0x9c6b3c, Vec3(0, 0.45f, 0.32f));
  for (float s : {-1.0f, 1.0f}) {
    Part(*root, "End", MeshShape::Box(Vec3(0.08f, 0.3f, 0.6f)), 0x9c6b3c, Vec3(s * 0.88f, 0.45f, 0));
    Part(*root, "Leg", MeshShape::Box(Vec3(0.1f, 0.3f, 0.1f)), 0x6d4a2a, Vec3(s * 0.75f, 0.15f, 0));
  }
  FeedBucket* b = root->AddComponent<FeedBucket>();
  b->stackInfo.origin = Vec3(0, 0.36f, 0);
  Zone(*root, Vec3(0, 1, 0), Vec3(2.4f, 2, 3.4f));
  // Eating on the yard side, waiting a step behind them.
  GameObject* eat = Child(*root, "SlotEat");
  for (int i = 0; i < 3; ++i) Child(*eat, "Eat", Vec3(-0.6f + 0.6f * i, 0, 0.75f));
  GameObject* wait = Child(*root, "SlotWait");
  for (int i = 0; i < 4; ++i) Child(*wait, "Wait", Vec3(-0.9f + 0.6f * i, 0, 1.6f + 0.3f * (i % 2)));
  b->slotEat = eat;
  b->slotWait = wait;
  b->textAmount = Label(*Child(*root, "Max", Vec3(0, 1.1f, 0)), "", 40, 0xe53935);
  return b;
}

}  // namespace

namespace looks {

void DrawAnimalPicture(GameObject& image, const std::string& kindName) {
  if (!image.transform()->children().empty()) return;
  for (const Kind& k : kKinds) {
    if (kindName != k.name) continue;
    Part(image, "Head", MeshShape::Box(Vec3(0.36f, 0.32f, 0.1f)), k.head, Vec3(0));
    Part(image, "Mark", MeshShape::Box(Vec3(0.16f, 0.09f, 0.04f)), k.accent, Vec3(0, 0.2f, -0.05f));
    for (float s : {-1.0f, 1.0f})
      Part(image, "Eye", MeshShape::Sphere(0.035f), 0x222222, Vec3(s * 0.09f, 0.04f, -0.06f));
    return;
  }
}

void BuildPenContents(AnimalHouse& house, const std::vector<int>& kinds) {
  GameObject* us = house.unlockState.get();
  if (!us || !house.boards.empty()) return;
  const Vec3 fp = house.footprint;
  const float hx = fp.x * 0.5f, hz = fp.z * 0.5f;
  const int n = std::max<int>(1, static_cast<int>(kinds.size()));
  for (size_t i = 0; i < kinds.size(); ++i)
    house.boards.emplace_back(Board(*us, Vec3(hx - 1.0f - 2.3f * static_cast<float>(i), 0, -hz - 1.6f)));
  for (int i = 0; i < n; ++i) {
    GameObject* lv = Child(*us, "Level", Vec3(0));
    AnimalHouseLevel* level = lv->AddComponent<AnimalHouseLevel>();
    GameObject* areaGo = Child(*lv, "MoveArea");
    StageAnimalMoveArea* area = areaGo->AddComponent<StageAnimalMoveArea>();
    GameObject* cube = Child(*areaGo, "Cube", Vec3(0, 0, -hz * 0.35f));
    // Each level opens more of the yard.
    const float grow = static_cast<float>(i) / static_cast<float>(n);
    cube->transform()->setLocalScale(Vec3((fp.x - 1.4f) * (0.8f + 0.2f * grow), 1, fp.z * 0.45f));
    area->cube = cube;
    level->moveArea = area;
    if (i > 0) Part(*lv, "Flowers", MeshShape::Cylinder(0.3f, 0.1f), 0xf48fb1, Vec3(-hx + 0.6f, 0.05f, -hz + 0.6f));
    house.level.emplace_back(level);
    house.bucket.emplace_back(Bucket(*us, Vec3(hx * 0.45f - 2.0f * static_cast<float>(i), 0, -hz + 0.75f)));
  }
  GameObject* stackGo = Child(*us, "ProductStack", Vec3(-hx + 0.6f, 0, -hz - 1.3f));
  AnimalProductStack* stack = stackGo->AddComponent<AnimalProductStack>();
  Part(*stackGo, "Pallet", MeshShape::Box(Vec3(1.3f, 0.1f, 1.3f)), 0xc8a165, Vec3(0, 0.05f, -0.25f))->set_castShadows(false);
  Zone(*stackGo, Vec3(0, 1, -0.25f), Vec3(2.0f, 2, 2.0f));
  GameObject* alert = Child(*stackGo, "MaxAlert", Vec3(0, 1, -0.25f));
  Part(*alert, "Tag", MeshShape::Box(Vec3(0.8f, 0.34f, 0.06f)), 0xe53935, Vec3(0));
  Label(*alert, "MAX", 36, 0xffffff);
  alert->SetActive(false);
  stack->maxAlert = alert;
  house.stack = stack;
  house.animalCreatePos = Child(*us, "AnimalCreatePos", Vec3(0, 1, -hz - 0.5f));
  GameObject* spawns = Child(house.gameObject() ? *house.gameObject() : *us, "WildAnimalSpawnPos");
  for (float s : {-1.0f, 1.0f}) {
    GameObject* a = Child(*spawns, "Area", Vec3(s * (hx + 2.5f), 0, 0));
    a->transform()->setLocalScale(Vec3(2, 1, fp.z));
  }
  house.wildAnimalSpawnPos = spawns;
}

}  // namespace looks

void RegisterAnimalPrefabs() {
  for (const Kind& k : kKinds) {
    const std::string path = std::string("Prefab\\Animal\\") + k.name;
    const std::string name = k.name;
    const Kind copy = k;
    eng::PrefabRegistry::Register(path, [copy, name](GameObject& root) {
      if (name == "Hen") AnimalPrefab<Hen>(root, copy);
      else if (name == "Cow") AnimalPrefab<Cow>(root, copy);
      else if (name == "Goat") AnimalPrefab<Goat>(root, copy);
      else if (name == "Pig") AnimalPrefab<Pig>(root, copy);
      else AnimalPrefab<Animal>(root, copy);
    });
  }
  for (const ProductLook& p : kProducts) {
    const ProductLook copy = p;
    eng::PrefabRegistry::Register(std::string("Prefab\\Item\\") + p.name, [copy](GameObject& root) { ProductModel(root, copy); }, true);
  }
  eng::PrefabRegistry::Register(looks::kFeedPrefab, FeedModel, true);  // laid and used up all through play
  const std::vector<looks::PrefabInfo> prefabs = looks::StagePrefabs();
  for (const looks::PrefabInfo& info : prefabs) {
    if (info.kind != "pen") continue;
    const std::string name = info.path.substr(info.path.find_last_of("\\/") + 1);
    looks::AddStagePrefab(name.c_str(), "pen", info.footprint, [name](GameObject& root, const Vec3& fp) {
      AnimalHouse* house = root.AddComponent<AnimalHouse>();
      house->footprint = fp;
      looks::BuildFacilityLook(root, house, fp, [name](GameObject& b, const Vec3& f) { looks::BuildPenYard(b, name, f); });
    });
  }
}

}  // namespace farm
