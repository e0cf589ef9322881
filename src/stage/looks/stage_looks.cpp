/*
 * Builds the stage's prefabs and scenery in code from primitive meshes, colliders and components.
 * Fill sets up a registry once, where an entry pairs a prefab's info with a closure over its
 * footprint; RegisterStagePrefabs hands those closures to the engine, and AddStagePrefab adds or
 * replaces entries. When a facility's closure runs on a root, BuildFacilityLook creates a lock
 * state and an unlock state next to each other and wires both into the facility component. Barn
 * bays come in a second step: BarnPrefab leaves an empty object named Bays, which BuildBarnBays
 * fills. Local -z is the front, where doors, pads and signs go.
 */
#include "stage/looks/stage_looks.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "core/game_layers.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/fx/particle_effect.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "stage/facility.h"
#include "stage/facility_door.h"
#include "stage/facility_pen.h"
#include "stage/facility_player_collider.h"
#include "stage/looks/barn_feed.h"
#include "stage/looks/coin_flight.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_door_product_refresh.h"
#include "stage/stage_init_gold.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_info_collider.h"
#include "stage/stage_object_lock.h"

#include "stage/player_facility_contact.h"
#include "stage/facility_barn.h"
#include "stage/player_upgrade_center.h"
#include "stage/storage_feed_level.h"

namespace farm {
namespace looks {

using eng::Color;
using eng::GameObject;
using eng::MeshRenderer;
using eng::MeshShape;
using eng::Vec3;

GameObject* Child(GameObject& parent, const char* name, const Vec3& pos, float yaw) {
  GameObject* go = parent.scene()->Create(name, &parent);
  go->transform()->setLocalPosition(pos);
  if (yaw != 0) go->transform()->setLocalEulerAngles(Vec3(0, yaw, 0));
  return go;
}

namespace {

// Palette.
constexpr unsigned kPad = 0xf7f1e3, kGauge = 0xffb82e, kGaugeBack = 0xb9ae96, kBoard = 0xfffaf0, kPost = 0x8b5a35;
constexpr unsigned kGold = 0xf5c542, kFence = 0xf0e4cc, kDirt = 0xd9b77e, kHay = 0xeccf6a, kWood = 0x9c6b3c;
constexpr unsigned kTextDark = 0x4a3420;

// Puts the blocking box on a child of its own, so the wall layer applies to that child alone and a
// caller can hold the blocker as a separate object, as BuildLock does for lockCollider.
eng::BoxCollider* Solid(GameObject& parent, const char* name, const Vec3& center, const Vec3& size) {
  GameObject* go = Child(parent, name, center);
  go->set_layer(kLayerWall);
  auto* c = go->AddComponent<eng::BoxCollider>();
  c->set_size(size);
  return c;
}

// Unlike Solid, this adds the box to the given object itself and makes it a trigger: it reports
// overlaps without blocking, and contact components on the same object can share it.
eng::BoxCollider* Zone(GameObject& go, const Vec3& center, const Vec3& size) {
  auto* c = go.AddComponent<eng::BoxCollider>();
  c->set_isTrigger(true);
  c->set_center(center);
  c->set_size(size);
  return c;
}

// The fields are only stored here; SignText carries them to the drawn label whenever its Apply
// runs.
SignText* Label(GameObject& go, const std::string& text, float size, unsigned rgb, const Vec3& offset = Vec3(0)) {
  SignText* t = go.AddComponent<SignText>();
  t->text = text;
  t->fontSize = size;
  t->color = Color::Hex(rgb);
  t->worldOffset = offset;
  return t;
}

// A gable roof over a box of `w` x `d`, ridge along x.
void GableRoof(GameObject& parent, float w, float d, float y, unsigned rgb) {
  // Each slab covers half the depth at 35 degrees, so its length is the half depth over the cosine
  // and its centre sits halfway up the slope. For d = 4.9 the slope is about 2.99 and h about
  // 0.86, which puts the ridge near 1.72 above y.
  const float slope = d * 0.5f / std::cos(35.0f * eng::kDeg2Rad);
  const float h = d * 0.25f * std::tan(35.0f * eng::kDeg2Rad);
  Part(parent, "RoofFront", MeshShape::Box(Vec3(w + 0.4f, 0.18f, slope + 0.2f)), rgb, Vec3(0, y + h, -d * 0.25f),
       Vec3(-35, 0, 0));
  Part(parent, "RoofBack", MeshShape::Box(Vec3(w + 0.4f, 0.18f, slope + 0.2f)), rgb, Vec3(0, y + h, d * 0.25f),
       Vec3(35, 0, 0));
  // Gable ends filled in with a flattened box turned on its edge.
  const float side = d * 0.5f / std::sqrt(2.0f);
  // The side is chosen so that the square's diagonal is d / 2. Turned by 45 degrees it reaches d /
  // 4 above y, which is 1.23 for d = 4.9 and so stays under the ridge; its lower half is sunk into
  // the walls.
  Part(parent, "Gable", MeshShape::Box(Vec3(w - 0.05f, side, side)), rgb, Vec3(0, y, 0), Vec3(45, 0, 0));
}

// Runs one curve on all three scale axes, so the target grows evenly. length should match the time
// of the last key, as both callers do.
eng::AnimationClip ScaleClip(const char* name, const char* path, float length, std::vector<eng::Keyframe> keys) {
  eng::AnimationClip clip;
  clip.name = name;
  clip.length = length;
  for (eng::ClipProperty p : {eng::ClipProperty::ScaleX, eng::ClipProperty::ScaleY, eng::ClipProperty::ScaleZ}) {
    eng::ClipTrack t;
    t.path = path;
    t.property = p;
    t.curve = eng::AnimationCurve(keys);
    clip.tracks.push_back(t);
  }
  return clip;
}

// ---- the lock: a faint footprint, a blocker, a sign over a pad ----

struct LockParts {
  GameObject* lockState = nullptr;
  StageObjectLock* lock = nullptr;
};

// Creates LockState with one Lock child that carries the component, and fills in the component's
// references as the parts are made. padAt is local to the root and places pad, sign and
// information zone together. With blocker false, lockCollider is not set here and the caller has
// to bar the way itself.
LockParts BuildLock(GameObject& root, const Vec3& footprint, const Vec3& padAt, bool blocker) {
  LockParts out;
  GameObject* ls = Child(root, "LockState");
  out.lockState = ls;
  GameObject* lockGo = Child(*ls, "Lock");
  StageObjectLock* lock = lockGo->AddComponent<StageObjectLock>();
  out.lock = lock;

  // Where the building will stand: a pale plot with corner pegs.
  MeshRenderer* plot = Part(*lockGo, "Plot", MeshShape::Plane(footprint.x, footprint.z), 0xffffff, Vec3(0, 0.015f, 0),
                            Vec3(0), 0.32f);
  plot->set_castShadows(false);
  for (int i = 0; i < 4; ++i) {
    // Bit 0 of i picks the x side and bit 1 the z side, so four steps visit the four corners: with
    // an 8 x 7 footprint, i = 1 gives (4, -3.5).
    const float sx = (i & 1) ? 0.5f : -0.5f, sz = (i & 2) ? 0.5f : -0.5f;
    Part(*lockGo, "Peg", MeshShape::Box(Vec3(0.18f, 0.5f, 0.18f)), 0xffffff, Vec3(sx * footprint.x, 0.25f, sz * footprint.z));
  }
  if (blocker) {
    eng::BoxCollider* b = Solid(*lockGo, "Blocker", Vec3(0, 1, 0), Vec3(footprint.x, 2, footprint.z));
    lock->lockCollider = b->gameObject();
  }

  // The sign stands beside the pad, its board facing the camera.
  GameObject* sign = Child(*lockGo, "Sign", padAt + Vec3(0, 0, 1.6f));
  lock->sign = sign;
  Part(*sign, "Post", MeshShape::Cylinder(0.08f, 2.0f), kPost, Vec3(0, 1.0f, 0.12f));
  GameObject* board = Child(*sign, "Board", Vec3(0, 2.3f, 0));
  // Leaning back towards the camera above: the face reads from the play view and
  // catches the sky light instead of standing in its own shade.
  board->transform()->setLocalEulerAngles(Vec3(30, 0, 0));
  Part(*board, "Face", MeshShape::Box(Vec3(1.9f, 1.0f, 0.12f)), kBoard, Vec3(0));
  Part(*board, "Rim", MeshShape::Box(Vec3(2.05f, 1.15f, 0.08f)), kGauge, Vec3(0, 0, 0.04f));

  // The board's face ends at z = -0.06, so -0.08 keeps the panels just in front of it. The price,
  // level and animal panels share this spot, so they can only be read when shown one at a time.
  GameObject* price = Child(*board, "PricePanel", Vec3(0, 0, -0.08f));
  Part(*price, "Coin", MeshShape::Cylinder(0.2f, 0.06f), kGold, Vec3(-0.6f, 0, -0.02f), Vec3(90, 0, 0));
  lock->lockPrice = price;
  // The labels start empty; whoever holds the lock writes the text through these pointers.
  lock->textPriceLabel = Label(*price, "", 46, kTextDark, Vec3(0.18f, 0, 0));

  GameObject* lv = Child(*board, "LvPanel", Vec3(0, 0, -0.08f));
  Part(*lv, "Padlock", MeshShape::Box(Vec3(0.34f, 0.3f, 0.1f)), 0x8a8f99, Vec3(-0.6f, -0.05f, -0.02f));
  Part(*lv, "Shackle", MeshShape::Ring(0.09f, 0.15f), 0x8a8f99, Vec3(-0.6f, 0.13f, -0.02f), Vec3(90, 0, 0));
  lock->lockLv = lv;
  lock->textLvLabel = Label(*lv, "", 44, 0x5a5f6a, Vec3(0.18f, 0, 0));

  GameObject* animal = Child(*board, "AnimalPanel", Vec3(0, 0, -0.08f));
  Part(*animal, "Animal", MeshShape::Sphere(0.2f), 0xffffff, Vec3(-0.6f, 0, -0.02f));
  lock->lockAnimal = animal;
  lock->textAnimalLabel = Label(*animal, "", 44, kTextDark, Vec3(0.18f, 0, 0));

  // The pad: a disc, the drained part of the ring, and the gauge on top.
  GameObject* pad = Child(*lockGo, "Pad", padAt);
  // The disc's top is at 0.06, the back ring at 0.065 and the gauge at 0.07. These small steps
  // keep the flat faces from flickering through each other, so keep the order when changing a
  // height.
  MeshRenderer* disc = Part(*pad, "Disc", MeshShape::Cylinder(1.15f, 0.06f), kPad, Vec3(0, 0.03f, 0));
  disc->set_castShadows(false);
  MeshRenderer* back = Part(*pad, "RingBack", MeshShape::Ring(0.72f, 1.0f), kGaugeBack, Vec3(0, 0.065f, 0));
  back->set_castShadows(false);
  MeshRenderer* ring = Part(*pad, "Gauge", MeshShape::Ring(0.72f, 1.0f), kGauge, Vec3(0, 0.07f, 0));
  ring->set_castShadows(false);
  Part(*pad, "Arrow", MeshShape::Cone(0.28f, 0.35f), kGauge, Vec3(0, 0.25f, 0.45f), Vec3(90, 0, 0))->set_castShadows(false);
  Zone(*pad, Vec3(0, 1, 0), Vec3(2.0f, 2, 2.0f));
  StageObjectContact* contact = pad->AddComponent<StageObjectContact>();
  // The contact gets the upper ring only; as that one empties, the equally large back ring shows
  // through beneath it.
  contact->circleGauge = ring;
  lock->contact = contact;

  // The information zone around sign and pad: the sign grows while the player is near.
  GameObject* info = Child(*lockGo, "InfoZone", padAt + Vec3(0, 0, 0.6f));
  // Reaches from 1.5 in front of the pad to 2.7 behind it, which takes in the sign standing 1.6
  // behind.
  Zone(*info, Vec3(0, 1, 0), Vec3(5.0f, 2, 4.2f));
  StageObjectInfoCollider* ic = info->AddComponent<StageObjectInfoCollider>();
  // This is the same board that the two clips below scale, so changes to its size come from more
  // than one place.
  ic->scale = board;

  auto* anim = lockGo->AddComponent<eng::LegacyAnimation>();
  anim->playAutomatically = false;
  // Grows from 0.6 past full size to 1.25 and settles at 1.0. Both clips end at 1.0, so the board
  // is left at its normal size.
  anim->AddClip(ScaleClip("Lock_ScaleUp", "Board", 0.5f, {{0, 0.6f, 0, 0}, {0.3f, 1.25f, 0, 0}, {0.5f, 1.0f, 0, 0}}));
  anim->AddClip(ScaleClip("Lock_SignAction", "Board", 0.6f,
                          {{0, 1.0f, 0, 0}, {0.15f, 1.3f, 0, 0}, {0.35f, 0.9f, 0, 0}, {0.6f, 1.0f, 0, 0}}));
  lock->animation = anim;
  return out;
}

// ---- building looks ----

using BuildFn = std::function<void(GameObject& building, const Vec3& footprint)>;

// One registered prefab: what tools and lookups read in info, and the closure that fills an empty
// root. The footprint is kept in both, in info and captured inside build, so they have to be
// replaced together.
struct Entry {
  PrefabInfo info;
  std::function<void(GameObject& root)> build;
};

// The function-local static is created on first use, so the registry is ready whatever the
// start-up order of other files.
std::vector<Entry>& Registry() {
  static std::vector<Entry> r;
  return r;
}

// Marks a solid part of an unlocked building.
void BodyLook(GameObject& building, const Vec3& center, const Vec3& size) {
  // The marker goes on the collider's own child, next to the box, and not on the building.
  Solid(building, "Body", center, size)->gameObject()->AddComponent<FacilityPlayerCollider>();
}

// Walls stand on y = 0 and the door sticks slightly out of the front face at -d / 2. The roof
// hangs under a child at wall height, which is why GableRoof gets y = 0. The single solid box
// covers the walls but not the roof.
void HouseLook(GameObject& b, float w, float h, float d, unsigned wall, unsigned roof, unsigned trim) {
  Part(b, "Walls", MeshShape::Box(Vec3(w, h, d)), wall, Vec3(0, h * 0.5f, 0));
  GameObject* r = Child(b, "Roof", Vec3(0, h, 0));
  GableRoof(*r, w, d, 0, roof);
  Part(b, "Door", MeshShape::Box(Vec3(w * 0.28f, h * 0.62f, 0.08f)), trim, Vec3(0, h * 0.31f, -d * 0.5f - 0.03f));
  BodyLook(b, Vec3(0, h * 0.5f, 0), Vec3(w, h, d));
}

// Runs five straight stretches around a w x d yard, leaving an opening of width gap in the middle
// of the front side. No collider spans the opening, so that is the way in. Each stretch sets posts
// at both its ends, so corners get two overlapping posts.
void Fence(GameObject& b, float w, float d, unsigned rgb, float gap) {
  const float hw = w * 0.5f, hd = d * 0.5f;
  auto rail = [&](const char* name, const Vec3& a, const Vec3& c) {
    const Vec3 mid = (a + c) * 0.5f;
    const Vec3 delta = c - a;
    const float len = std::sqrt(delta.x * delta.x + delta.z * delta.z);
    // Skips stretches that are practically a point, such as the front halves when gap equals w.
    if (len < 0.05f) return;
    // The rail box is long along its local z, so the yaw is measured from the z axis. The back
    // rail, with delta (8, 0, 0), gets 90 degrees.
    const float yaw = std::atan2(delta.x, delta.z) * eng::kRad2Deg;
    Part(b, name, MeshShape::Box(Vec3(0.08f, 0.1f, len)), rgb, mid + Vec3(0, 0.75f, 0), Vec3(0, yaw, 0));
    Part(b, name, MeshShape::Box(Vec3(0.08f, 0.1f, len)), rgb, mid + Vec3(0, 0.4f, 0), Vec3(0, yaw, 0));
    // Posts stand at most a little wider than 1.4 apart, and a short stretch still gets its two
    // end posts. A length of 8 gives 5 intervals, so 6 posts 1.6 apart.
    const int posts = std::max(1, static_cast<int>(len / 1.4f));
    for (int i = 0; i <= posts; ++i) {
      const Vec3 p = a + delta * (static_cast<float>(i) / posts);
      Part(b, "Post", MeshShape::Box(Vec3(0.16f, 0.95f, 0.16f)), rgb, p + Vec3(0, 0.47f, 0));
    }
    // One box per stretch, turned with it, blocks the player; the drawn rails and posts have no
    // colliders.
    GameObject* s = Child(b, "FenceSolid", mid + Vec3(0, 0.5f, 0), yaw);
    s->set_layer(kLayerWall);
    s->AddComponent<eng::BoxCollider>()->set_size(Vec3(0.2f, 1.0f, len));
    s->AddComponent<FacilityPlayerCollider>();
  };
  rail("Rail", Vec3(-hw, 0, hd), Vec3(hw, 0, hd));
  rail("Rail", Vec3(-hw, 0, -hd), Vec3(-hw, 0, hd));
  rail("Rail", Vec3(hw, 0, -hd), Vec3(hw, 0, hd));
  rail("Rail", Vec3(-hw, 0, -hd), Vec3(-gap * 0.5f, 0, -hd));
  rail("Rail", Vec3(gap * 0.5f, 0, -hd), Vec3(hw, 0, -hd));
}

// The colours that tell one pen from another, plus whether it has a pond; the layout itself is the
// same and scales with the footprint.
struct PenLook {
  unsigned ground, hut, roof, fence;
  bool pond;
};

// Everything is placed as a share of the footprint, so one function serves each pen size. With a
// depth of 7 the hut's walls run from z = 1.05 to 3.15, inside the back fence at 3.5, and the
// front half stays open.
void PenBuilding(GameObject& b, const Vec3& fp, const PenLook& look) {
  MeshRenderer* g = Part(b, "Yard", MeshShape::Plane(fp.x - 0.3f, fp.z - 0.3f), look.ground, Vec3(0, 0.01f, 0));
  g->set_castShadows(false);
  if (look.pond) {
    MeshRenderer* w = Part(b, "Pond", MeshShape::Cylinder(fp.x * 0.22f, 0.05f), 0x5aa9e6, Vec3(fp.x * 0.18f, 0.03f, 0));
    w->set_castShadows(false);
  }
  // The shelter stands at the back, where the camera sees it over the yard.
  GameObject* hut = Child(b, "Hut", Vec3(0, 0, fp.z * 0.3f));
  House(*hut, fp.x * 0.42f, 1.8f, fp.z * 0.3f, look.hut, look.roof, 0x5b3a22);
  Part(b, "Hay", MeshShape::Cylinder(0.35f, 0.6f), kHay, Vec3(-fp.x * 0.3f, 0.3f, -fp.z * 0.05f), Vec3(0, 0, 90));
  Fence(b, fp.x, fp.z, look.fence, 2.2f);
}

// Pen colours by bare name, kept apart from the registry so that BuildPenYard can build a yard
// without the lock and facility around it.
std::vector<std::pair<std::string, PenLook>>& PenLooks() {
  static std::vector<std::pair<std::string, PenLook>> looks;
  return looks;
}

void BarnBuilding(GameObject& b, const Vec3& fp) {
  // The house takes the rear 70 percent of the plot: for a depth of 7 it runs from z = -1.4 to
  // 3.5. The strip in front is left for the bays, which BarnPrefab places at -1.96, so changing
  // these shares means moving the bays too.
  const float w = fp.x, d = fp.z * 0.7f, h = 3.2f;
  GameObject* house = Child(b, "House", Vec3(0, 0, fp.z * 0.15f));
  Part(*house, "Walls", MeshShape::Box(Vec3(w, h, d)), 0xc9503f, Vec3(0, h * 0.5f, 0));
  GameObject* r = Child(*house, "Roof", Vec3(0, h, 0));
  GableRoof(*r, w, d, 0, 0x8a3b32);
  GameObject* door = Child(*house, "BarnDoor", Vec3(0, 1.1f, -d * 0.5f - 0.04f));
  Part(*door, "Leaf", MeshShape::Box(Vec3(1.8f, 2.2f, 0.06f)), 0xa8402f, Vec3(0));
  Part(*door, "Frame", MeshShape::Box(Vec3(2.0f, 2.4f, 0.04f)), 0xf3eadb, Vec3(0, 0, 0.03f));
  Part(*door, "CrossA", MeshShape::Box(Vec3(0.12f, 2.7f, 0.05f)), 0xf3eadb, Vec3(0, 0, -0.04f), Vec3(0, 0, 38));
  Part(*door, "CrossB", MeshShape::Box(Vec3(0.12f, 2.7f, 0.05f)), 0xf3eadb, Vec3(0, 0, -0.04f), Vec3(0, 0, -38));
  Part(*house, "Loft", MeshShape::Box(Vec3(0.8f, 0.7f, 0.05f)), 0xf3eadb, Vec3(0, h + 0.55f, -d * 0.5f + 0.35f));
  Body(*house, Vec3(0, h * 0.5f, 0), Vec3(w, h, d));
}

void UpgradeBuilding(GameObject& b, const Vec3& fp) {
  GameObject* house = Child(b, "House", Vec3(0, 0, fp.z * 0.1f));
  // The walls are 2.6 high and the ridge comes to about 3.8, so an arrow shaft centred at 3.9
  // rises out of the roof.
  House(*house, fp.x, 2.6f, fp.z * 0.7f, 0x4aa3a2, 0x2f6f6e, 0xf3eadb);
  Part(*house, "ArrowShaft", MeshShape::Box(Vec3(0.35f, 0.8f, 0.2f)), 0xf2b705, Vec3(0, 3.9f, 0));
  Part(*house, "ArrowHead", MeshShape::Cone(0.55f, 0.6f), 0xf2b705, Vec3(0, 4.6f, 0));
}

// A facility prefab: the lock in front, the building as the unlocked look.
template <class T>
void BuildFacility(GameObject& root, const Vec3& fp, const BuildFn& building) {
  BuildFacilityLook(root, root.AddComponent<T>(), fp, building);
}

}  // namespace

void BuildFacilityLook(GameObject& root, Facility* f, const Vec3& fp, const BuildingLook& building) {
  // Puts the pad 1.9 in front of the plot and left of the middle, by a quarter of the width but at
  // most 1.6. An 8 x 7 footprint gives (-1.6, 0, -5.4); the sign, 1.6 behind the pad, then still
  // stands 0.3 clear of the plot.
  const Vec3 padAt(-std::min(fp.x * 0.25f, 1.6f), 0, -fp.z * 0.5f - 1.9f);
  LockParts lp = BuildLock(root, fp, padAt, true);
  f->lockState = lp.lockState;
  f->lock = lp.lock;
  // The building hangs under its own object next to LockState, so either look can be switched as a
  // whole. Both are left active here.
  GameObject* us = Child(root, "UnlockState");
  building(*us, fp);
  f->unlockState = us;
}

namespace {

void GoldPile(GameObject& root) {
  root.AddComponent<StageInitGold>();
  auto* zone = root.AddComponent<eng::SphereCollider>();
  zone->set_isTrigger(true);
  zone->set_radius(1.3f);
  zone->set_center(Vec3(0, 0.6f, 0));
  MeshRenderer* glow = Part(root, "Glow", MeshShape::Cylinder(1.2f, 0.03f), 0xfff0a8, Vec3(0, 0.015f, 0), Vec3(0), 0.6f);
  glow->set_castShadows(false);
  // A heap of coins: rings of stacks, higher towards the middle.
  int n = 0;
  const int rings[] = {6, 4, 1};
  const float radius[] = {0.7f, 0.38f, 0.0f};
  // Ring r holds rings[r] stacks of 2 + 2r coins: 6 stacks of 2, 4 of 4 and one of 6, 34 coins in
  // all. The extra r * 0.5 radians turns the rings against each other so their stacks do not line
  // up.
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; i < rings[r]; ++i) {
      const float a = (360.0f / rings[r]) * i * eng::kDeg2Rad + r * 0.5f;
      const int height = 2 + r * 2;
      for (int k = 0; k < height; ++k) {
        GameObject* coin = Child(root, "Coin", Vec3(std::sin(a) * radius[r], 0.05f + k * 0.08f, std::cos(a) * radius[r]));
        MakeCoin(*coin);
        // Each coin carries its own CoinFlight, so the pieces can fly off separately when the pile
        // bursts.
        coin->AddComponent<CoinFlight>();
        ++n;
      }
    }
  }
  (void)n;
}

// Pillars and arch hang directly on the root; the closed leaves, the lock and the opened look are
// separate children that the FacilityDoor refers to. fp.x is the clear width between the pillars.
void Gate(GameObject& root, const Vec3& fp) {
  FacilityDoor* door = root.AddComponent<FacilityDoor>();
  const float gap = fp.x, h = 3.6f;
  // The arch stays whatever the lock: two pillars and a curved top.
  for (float side : {-1.0f, 1.0f}) {
    // A pillar is 1 wide, so the extra 0.5 puts its inner face exactly at the edge of the opening:
    // for a gap of 5 the centre is at 3 and the face at 2.5.
    const float x = side * (gap * 0.5f + 0.5f);
    Part(root, "Pillar", MeshShape::Box(Vec3(1.0f, h, 1.0f)), 0xb0a999, Vec3(x, h * 0.5f, 0));
    Part(root, "Cap", MeshShape::Box(Vec3(1.2f, 0.3f, 1.2f)), 0x8f887a, Vec3(x, h + 0.15f, 0));
    Solid(root, "PillarSolid", Vec3(x, h * 0.5f, 0), Vec3(1.0f, h, 1.0f));
  }
  for (int i = 0; i < 7; ++i) {
    // Seven blocks follow a flattened half circle from -90 to 90 degrees in steps of 30. With a
    // gap of 5, i = 3 sits on top at (0, 4.9) and i = 5 at about (2.6, 4.25); rolling each by -a
    // turns it along the curve.
    const float a = (-90.0f + i * 30.0f) * eng::kDeg2Rad;
    const float x = std::sin(a) * (gap * 0.5f + 0.5f), y = h + std::cos(a) * 1.3f;
    Part(root, "Arch", MeshShape::Box(Vec3(1.1f, 0.6f, 0.9f)), 0xc4bdae, Vec3(x, y, 0), Vec3(0, 0, -a * eng::kRad2Deg));
  }
  GameObject* closed = Child(root, "Door");
  for (float side : {-1.0f, 1.0f}) {
    Part(*closed, "Leaf", MeshShape::Box(Vec3(gap * 0.5f - 0.05f, 2.8f, 0.18f)), 0x8b5a35, Vec3(side * gap * 0.25f, 1.4f, 0));
    Part(*closed, "Band", MeshShape::Box(Vec3(gap * 0.5f - 0.1f, 0.16f, 0.22f)), 0x3b3b3b, Vec3(side * gap * 0.25f, 2.2f, 0));
    Part(*closed, "Band", MeshShape::Box(Vec3(gap * 0.5f - 0.1f, 0.16f, 0.22f)), 0x3b3b3b, Vec3(side * gap * 0.25f, 0.6f, 0));
  }
  // One box spans the full opening while Door is active; it goes with the leaves because it hangs
  // under the same object.
  Solid(*closed, "DoorSolid", Vec3(0, 1.4f, 0), Vec3(gap, 2.8f, 0.4f));
  door->door = closed;
  auto* swing = closed->AddComponent<eng::LegacyAnimation>();
  swing->playAutomatically = false;
  eng::AnimationClip open;
  open.name = "Door_Open";
  open.length = 1.0f;
  eng::ClipTrack t;
  t.property = eng::ClipProperty::ScaleY;
  // Squashes the leaves towards the ground: their foot is at the object's origin, so scaling y to
  // 0.05 brings the top from 2.8 down to 0.14 in one second.
  t.curve = eng::AnimationCurve::EaseInOut(0, 1, 1, 0.05f);
  open.tracks.push_back(t);
  swing->AddClip(open);
  swing->defaultClip = "Door_Open";

  GameObject* fx = Child(root, "OpenEffect", Vec3(0, 2.0f, 0));
  auto* p = fx->AddComponent<eng::ParticleEffect>();
  p->duration = 3.0f;
  p->color = eng::Vec4(1.0f, 0.85f, 0.3f, 1);
  p->count = 40;
  p->speed = 3.0f;
  p->size = 0.25f;
  door->openEffect = fx;

  const Vec3 padAt(0, 0, -2.6f);
  // No blocker is asked for, since DoorSolid already closes the way.
  LockParts lp = BuildLock(root, Vec3(gap, 3, 1.0f), padAt, false);
  door->lockState = lp.lockState;
  door->lock = lp.lock;
  lp.lock->lockCollider = nullptr;
  // Opened: the leaves stand folded against the pillars, a banner over the way.
  GameObject* us = Child(root, "UnlockState");
  // The leaves are turned to run along z behind the opening. With a gap of 5 they stand at x =
  // -2.4 and 2.4 and are 0.18 thick, which leaves 4.62 between them; they have no colliders.
  for (float side : {-1.0f, 1.0f})
    Part(*us, "OpenLeaf", MeshShape::Box(Vec3(0.18f, 2.8f, gap * 0.5f - 0.1f)), 0x8b5a35,
         Vec3(side * (gap * 0.5f - 0.1f), 1.4f, gap * 0.25f + 0.4f));
  Part(*us, "Banner", MeshShape::Box(Vec3(gap, 0.5f, 0.06f)), 0x4f9b4a, Vec3(0, h - 0.2f, -0.5f));
  door->unlockState = us;
}

// A bare trigger without a mesh: 5 wide, 2 high and 1 deep, with its lower edge on the ground.
void Passage(GameObject& root) {
  root.AddComponent<StageDoorProductRefresh>();
  auto* z = root.AddComponent<eng::BoxCollider>();
  z->set_isTrigger(true);
  z->set_center(Vec3(0, 1, 0));
  z->set_size(Vec3(5.0f, 2.0f, 1.0f));
}

void BarnPrefab(GameObject& root, const Vec3& fp) {
  // This must come first, since it adds the FacilityBarn and sets the unlockState that the rest of
  // the function reads.
  BuildFacility<FacilityBarn>(root, fp, [](GameObject& b, const Vec3& f) { BarnBuilding(b, f); });
  // Carriers are served inside this zone in front of the bays.
  auto* zone = root.AddComponent<eng::BoxCollider>();
  zone->set_isTrigger(true);
  // For an 8 x 7 footprint the zone is 9 wide and reaches from z = -3.75 to -1.15, which covers
  // the row of bays at -1.96. It sits on the root and not under UnlockState.
  zone->set_center(Vec3(0, 1, -fp.z * 0.35f));
  zone->set_size(Vec3(fp.x + 1.0f, 2, 2.6f));
  FacilityBarn* barn = root.GetComponent<FacilityBarn>();
  barn->trigger = zone;
  barn->feedPrefab = PrefabRef{kFeedPrefab, {}};
  // BuildBarnBays looks this child up by the name Bays, so the two names have to stay equal.
  GameObject* bays = Child(*root.GetComponent<FacilityBarn>()->unlockState.get(), "Bays", Vec3(0, 0, -fp.z * 0.28f));
  (void)bays;
}

void UpgradePrefab(GameObject& root, const Vec3& fp) {
  BuildFacility<PlayerUpgradeCenter>(root, fp, [](GameObject& b, const Vec3& f) {
    UpgradeBuilding(b, f);
    // The zone is made inside the building callback, so it belongs to the unlocked look and comes
    // and goes with it. For a depth of 5 its centre is at z = -3.4.
    GameObject* zone = Child(b, "UpgradeZone", Vec3(0, 0, -f.z * 0.5f - 0.9f));
    Zone(*zone, Vec3(0, 1, 0), Vec3(2.2f, 2, 1.6f));
    MeshRenderer* mat = Part(*zone, "Mat", MeshShape::Box(Vec3(2.0f, 0.05f, 1.4f)), 0x8fd3d2, Vec3(0, 0.025f, 0));
    mat->set_castShadows(false);
    zone->AddComponent<PlayerFacilityContact>();
  });
}

// Only appends to the local registry; telling the engine is up to the caller. The closure keeps
// its own copies of fn and the footprint, because it runs long after this call has returned.
void Add(const char* name, const char* kind, const Vec3& footprint, std::function<void(GameObject&, const Vec3&)> fn) {
  Entry e;
  e.info.path = eng::PrefabRegistry::Normalize(std::string("Prefab\\Stage\\") + name);
  e.info.kind = kind;
  e.info.footprint = footprint;
  const Vec3 fp = footprint;
  e.build = [fn, fp](GameObject& root) { fn(root, fp); };
  Registry().push_back(std::move(e));
}

void Fill() {
  // An entry in the registry is what marks the work as done, so nothing may be added before the
  // first Fill, or the built-in prefabs would be left out.
  if (!Registry().empty()) return;
  // Turns a palette into a builder. The look is captured by value at both levels, since the
  // closures outlive this function.
  auto pen = [](PenLook look) {
    return [look](GameObject& root, const Vec3& fp) {
      BuildFacility<FacilityPen>(root, fp, [look](GameObject& b, const Vec3& f) { PenBuilding(b, f, look); });
    };
  };
  Add("GoldPile", "gold", Vec3(0), [](GameObject& r, const Vec3&) { GoldPile(r); });
  // A pen's palette is written twice: here for BuildPenYard, and in the Add below for the full
  // prefab. Change both together, or the two yards will differ.
  PenLooks().emplace_back("HenHouse", PenLook{kDirt, 0xf2e2c4, 0xd9534f, kFence, false});
  Add("HenHouse", "pen", Vec3(8, 2, 7), pen({kDirt, 0xf2e2c4, 0xd9534f, kFence, false}));
  PenLooks().emplace_back("CowBarn", PenLook{0x9ccc65, 0xffffff, 0x3b3b3b, kFence, false});
  Add("CowBarn", "pen", Vec3(9, 2, 8), pen({0x9ccc65, 0xffffff, 0x3b3b3b, kFence, false}));
  PenLooks().emplace_back("SheepPen", PenLook{0xa5d6a7, 0xeeeeee, 0x6d8fbf, kFence, false});
  Add("SheepPen", "pen", Vec3(8, 2, 7), pen({0xa5d6a7, 0xeeeeee, 0x6d8fbf, kFence, false}));
  PenLooks().emplace_back("GoatPen", PenLook{0xc5b48a, 0xe8d8b8, 0x8d6e63, kFence, false});
  Add("GoatPen", "pen", Vec3(8, 2, 7), pen({0xc5b48a, 0xe8d8b8, 0x8d6e63, kFence, false}));
  PenLooks().emplace_back("PigPen", PenLook{0xb08968, 0xf8bbd0, 0xc2185b, kFence, false});
  Add("PigPen", "pen", Vec3(8, 2, 7), pen({0xb08968, 0xf8bbd0, 0xc2185b, kFence, false}));
  PenLooks().emplace_back("BullRanch", PenLook{0xd7c49e, 0x795548, 0x4e342e, 0x8d6e63, false});
  Add("BullRanch", "pen", Vec3(10, 2, 9), pen({0xd7c49e, 0x795548, 0x4e342e, 0x8d6e63, false}));
  PenLooks().emplace_back("DuckPond", PenLook{0x9ccc65, 0xfff3b0, 0xf9a825, kFence, true});
  Add("DuckPond", "pen", Vec3(9, 2, 8), pen({0x9ccc65, 0xfff3b0, 0xf9a825, kFence, true}));
  PenLooks().emplace_back("RabbitHutch", PenLook{0xaed581, 0xffe0b2, 0xef6c00, kFence, false});
  Add("RabbitHutch", "pen", Vec3(7, 2, 6), pen({0xaed581, 0xffe0b2, 0xef6c00, kFence, false}));
  PenLooks().emplace_back("LlamaPen", PenLook{0xdcc79f, 0xffccbc, 0x8e24aa, kFence, false});
  Add("LlamaPen", "pen", Vec3(9, 2, 8), pen({0xdcc79f, 0xffccbc, 0x8e24aa, kFence, false}));
  PenLooks().emplace_back("OstrichPen", PenLook{0xe6d3a3, 0xd7ccc8, 0x455a64, kFence, false});
  Add("OstrichPen", "pen", Vec3(9, 2, 8), pen({0xe6d3a3, 0xd7ccc8, 0x455a64, kFence, false}));
  Add("Barn", "barn", Vec3(8, 4, 7), [](GameObject& r, const Vec3& fp) { BarnPrefab(r, fp); });
  Add("UpgradeCenter", "upgrade", Vec3(5, 3, 5), [](GameObject& r, const Vec3& fp) { UpgradePrefab(r, fp); });
  Add("Gate", "gate", Vec3(5, 4, 1), [](GameObject& r, const Vec3& fp) { Gate(r, fp); });
  Add("Passage", "passage", Vec3(0), [](GameObject& r, const Vec3&) { Passage(r); });
}

}  // namespace

// The common way to make a visible piece: a child with its local position and rotation and one
// renderer. It adds no collider, so anything that should block needs Solid or Body as well.
MeshRenderer* Part(GameObject& parent, const char* name, const MeshShape& shape, unsigned rgb, const Vec3& pos,
                   const Vec3& euler, float alpha) {
  GameObject* go = parent.scene()->Create(name, &parent);
  go->transform()->setLocalPosition(pos);
  if (euler != Vec3(0)) go->transform()->setLocalEulerAngles(euler);
  return go->AddComponent<MeshRenderer>(shape, Color::Hex(rgb, alpha));
}

// Builds only the yard under the given object, without lock or facility. name is the bare pen
// name, such as HenHouse, and must match exactly; for an unknown one nothing is built and the
// result is false.
bool BuildPenYard(GameObject& unlocked, const std::string& name, const Vec3& footprint) {
  Fill();
  for (const auto& [n, look] : PenLooks())
    if (n == name) {
      PenBuilding(unlocked, footprint, look);
      return true;
    }
  return false;
}

// Passes on the builders as they are at this moment, so replacements made earlier through
// AddStagePrefab are included.
void RegisterStagePrefabs() {
  Fill();
  for (const Entry& e : Registry()) eng::PrefabRegistry::Register(e.info.path, e.build);
}

void Body(GameObject& building, const Vec3& center, const Vec3& size) { BodyLook(building, center, size); }
void House(GameObject& b, float w, float h, float d, unsigned wall, unsigned roof, unsigned trim) {
  HouseLook(b, w, h, d, wall, roof, trim);
}

// Can be called before or after RegisterStagePrefabs, because it registers the builder with the
// engine itself. Names are compared as normalized paths.
void AddStagePrefab(const char* name, const char* kind, const Vec3& footprint, const BuildingPrefab& build) {
  // Has to run before the search: it makes the built-in entries available for replacing and keeps
  // an added one from being taken for a filled registry.
  Fill();
  const std::string path = eng::PrefabRegistry::Normalize(std::string("Prefab\\Stage\\") + name);
  for (Entry& e : Registry())
    if (e.info.path == path) {
      // The later builder wins, so a part can take over a building it owns.
      e.info.kind = kind;
      e.info.footprint = footprint;
      const Vec3 fp = footprint;
      // The info and the closure are replaced together, so the footprint shown to lookups is the
      // one the builder gets.
      e.build = [build, fp](GameObject& root) { build(root, fp); };
      eng::PrefabRegistry::Register(e.info.path, e.build);
      return;
    }
  Add(name, kind, footprint, build);
  eng::PrefabRegistry::Register(Registry().back().info.path, Registry().back().build);
}

const std::vector<PrefabInfo>& StagePrefabs() {
  static std::vector<PrefabInfo> infos;
  Fill();
  // The list is copied afresh when its length differs from the registry's, as after a new name is
  // added. That invalidates pointers handed out by FindStagePrefab, so do not keep them across an
  // AddStagePrefab call.
  if (infos.size() != Registry().size()) {
    infos.clear();
    for (const Entry& e : Registry()) infos.push_back(e.info);
  }
  return infos;
}

const PrefabInfo* FindStagePrefab(const std::string& path) {
  const std::string p = eng::PrefabRegistry::Normalize(path);
  for (const PrefabInfo& i : StagePrefabs())
    if (i.path == p) return &i;
  return nullptr;
}

// Builds one piece of scenery at a local position under parent, standing on y = 0. An rgb of 0
// means the look's own colour, so pure black cannot be asked for; hay and flowers ignore rgb. A
// look that matches no branch becomes a solid box of the given size.
GameObject* BuildScenery(eng::Scene& scene, GameObject* parent, const std::string& look, const Vec3& pos, const Vec3& size,
                         float yaw, unsigned rgb) {
  GameObject* root = scene.Create(look.empty() ? "Block" : look, parent);
  root->transform()->setLocalPosition(pos);
  if (yaw != 0) root->transform()->setLocalEulerAngles(Vec3(0, yaw, 0));
  auto solid = [&](const Vec3& center, const Vec3& s) { Solid(*root, "Solid", center, s); };
  if (look == "tree") {
    // Small sizes are raised to a radius of 0.6 and a height of 2, so a tree stays recognisable
    // even with a zero size.
    const float r = std::max(0.6f, size.x * 0.5f), h = std::max(2.0f, size.y);
    Part(*root, "Trunk", MeshShape::Cylinder(r * 0.2f, h * 0.45f), 0x8b5a35, Vec3(0, h * 0.22f, 0));
    Part(*root, "Leaves", MeshShape::Sphere(r), rgb ? rgb : 0x4f9b4a, Vec3(0, h * 0.45f + r * 0.7f, 0));
    Part(*root, "Leaves", MeshShape::Sphere(r * 0.7f), 0x5fae57, Vec3(r * 0.35f, h * 0.45f + r * 1.3f, -r * 0.2f));
    // Only the trunk area blocks: for size (2, 3, 2) the box is 0.5 wide and 1.5 high, so the
    // player can walk under the leaves.
    solid(Vec3(0, h * 0.25f, 0), Vec3(r * 0.5f, h * 0.5f, r * 0.5f));
  } else if (look == "rock") {
    // The sphere takes its radius from size.x and is then stretched to the other two sizes: (2, 1,
    // 3) gives a radius of 1 and a scale of (1, 0.5, 1.5). The lower bound of 0.1 avoids a
    // division by zero. Its centre at 0.3 of the height sinks it a little into the ground.
    Part(*root, "Rock", MeshShape::Sphere(size.x * 0.5f), rgb ? rgb : 0x9e9e9e, Vec3(0, size.y * 0.3f, 0))
        ->set_scale(Vec3(1, size.y / std::max(0.1f, size.x), size.z / std::max(0.1f, size.x)));
    solid(Vec3(0, size.y * 0.4f, 0), Vec3(size.x * 0.8f, size.y * 0.8f, size.z * 0.8f));
  } else if (look == "hay") {
    // Turned by 90 degrees the cylinder lies along x, with size.x as its length and size.y as its
    // thickness; size.z is not used.
    Part(*root, "Bale", MeshShape::Cylinder(size.y * 0.5f, size.x), kHay, Vec3(0, size.y * 0.5f, 0), Vec3(0, 0, 90));
    solid(Vec3(0, size.y * 0.5f, 0), Vec3(size.x, size.y, size.y));
  } else if (look == "crate") {
    Part(*root, "Crate", MeshShape::Box(size), rgb ? rgb : 0xb9834b, Vec3(0, size.y * 0.5f, 0));
    solid(Vec3(0, size.y * 0.5f, 0), size);
  } else if (look == "fence") {
    // size.x is the length along local x.
    const int posts = std::max(1, static_cast<int>(size.x / 1.5f));
    // The loop runs to posts inclusive, so there is one more post than intervals: a length of 6
    // gives 4 intervals and 5 posts 1.5 apart.
    for (int i = 0; i <= posts; ++i)
      Part(*root, "Post", MeshShape::Box(Vec3(0.18f, 1.0f, 0.18f)), rgb ? rgb : kFence,
           Vec3(-size.x * 0.5f + size.x * i / posts, 0.5f, 0));
    Part(*root, "Rail", MeshShape::Box(Vec3(size.x, 0.12f, 0.09f)), rgb ? rgb : kFence, Vec3(0, 0.8f, 0));
    Part(*root, "Rail", MeshShape::Box(Vec3(size.x, 0.12f, 0.09f)), rgb ? rgb : kFence, Vec3(0, 0.45f, 0));
    solid(Vec3(0, 0.6f, 0), Vec3(size.x, 1.2f, 0.3f));
  } else if (look == "path") {
    // Lies just above the ground to keep the two surfaces from flickering, and has no collider, so
    // it can be walked on.
    MeshRenderer* p = Part(*root, "Path", MeshShape::Plane(size.x, size.z), rgb ? rgb : 0xe2c48d, Vec3(0, 0.008f, 0));
    p->set_castShadows(false);
  } else if (look == "flowers") {
    const unsigned cs[] = {0xff7aa2, 0xfff176, 0xffffff, 0xba68c8};
    // Two rows of three: i % 3 picks the column and the integer division i / 3 the row. For i = 4
    // that is the middle of the rear row, in the first colour again.
    for (int i = 0; i < 6; ++i)
      Part(*root, "Flower", MeshShape::Sphere(0.12f), cs[i % 4],
           Vec3((i % 3 - 1) * size.x * 0.3f, 0.12f, (i / 3 - 0.5f) * size.z * 0.4f));
  } else {
    Part(*root, "Block", MeshShape::Box(size), rgb ? rgb : 0x8b5a35, Vec3(0, size.y * 0.5f, 0));
    solid(Vec3(0, size.y * 0.5f, 0), size);
  }
  return root;
}

// Fills the Bays object of an unlocked barn look with a centred row of bays. Without the
// component, the unlock state or the Bays child it returns and builds nothing. Bays are added to
// what is already there, so call it once per barn.
void BuildBarnBays(GameObject& barn, int bays, int feedPoints) {
  FacilityBarn* f = barn.GetComponent<FacilityBarn>();
  if (!f || !f->unlockState) return;
  eng::Transform* parent = f->unlockState->transform()->Find("Bays");
  if (!parent) return;
  const float spacing = 1.9f;
  const int cols = std::max(1, std::min(feedPoints, 4));
  for (int i = 0; i < bays; ++i) {
    // Centres the row around x = 0: three bays stand at -1.9, 0 and 1.9, two at -0.95 and 0.95.
    // With floors 1.7 wide this leaves 0.2 between neighbours.
    const float x = (i - (bays - 1) * 0.5f) * spacing;
    GameObject* bay = Child(*parent->gameObject(), "Bay", Vec3(x, 0, 0));
    StorageFeedLevel* level = bay->AddComponent<StorageFeedLevel>();
    GameObject* hidden = Child(*bay, "Hidden");
    GameObject* wait = Child(*bay, "Wait");
    GameObject* work = Child(*bay, "Working");
    Part(*work, "Floor", MeshShape::Box(Vec3(1.7f, 0.12f, 1.6f)), kWood, Vec3(0, 0.06f, 0));
    Part(*work, "Back", MeshShape::Box(Vec3(1.7f, 0.8f, 0.1f)), 0xa8743f, Vec3(0, 0.4f, 0.8f));
    GameObject* points = Child(*work, "FeedPoints", Vec3(0, 0.15f, 0));
    for (int k = 0; k < feedPoints; ++k) {
      // Points fill two rows of cols, then start a new layer 0.3 higher. With 10 points cols is 4,
      // so k = 5 is the second point of the rear row and k = 9 the second point of the next
      // layer's front row. The max in the x step avoids a division by zero when there is one
      // column.
      const int layer = k / (cols * 2), inLayer = k % (cols * 2);
      Child(*points, "Point",
            Vec3(-0.6f + (inLayer % cols) * (1.2f / std::max(1, cols - 1)), layer * 0.3f, -0.35f + (inLayer / cols) * 0.7f));
    }
    // The buy sign of a bay: a small plot, a pad and a price board.
    Part(*wait, "Plot", MeshShape::Plane(1.7f, 1.6f), 0xffffff, Vec3(0, 0.015f, 0), Vec3(0), 0.35f)->set_castShadows(false);
    GameObject* signGo = Child(*wait, "Sign", Vec3(0, 0, -1.6f));
    StorageLevelUnlock* sign = signGo->AddComponent<StorageLevelUnlock>();
    GameObject* pad = Child(*signGo, "Pad");
    Part(*pad, "Disc", MeshShape::Cylinder(0.7f, 0.05f), kPad, Vec3(0, 0.025f, 0))->set_castShadows(false);
    Part(*pad, "RingBack", MeshShape::Ring(0.45f, 0.62f), kGaugeBack, Vec3(0, 0.055f, 0))->set_castShadows(false);
    MeshRenderer* ring = Part(*pad, "Gauge", MeshShape::Ring(0.45f, 0.62f), kGauge, Vec3(0, 0.06f, 0));
    ring->set_castShadows(false);
    // At 1.2 wide the zone is narrower than the bay spacing of 1.9, so a player standing between
    // two pads is not in both.
    Zone(*pad, Vec3(0, 1, 0), Vec3(1.2f, 2, 1.2f));
    StageObjectContact* contact = pad->AddComponent<StageObjectContact>();
    contact->circleGauge = ring;
    sign->contact = contact;
    GameObject* board = Child(*signGo, "Board", Vec3(0, 1.4f, 0.75f));
    Part(*board, "Face", MeshShape::Box(Vec3(1.3f, 0.6f, 0.08f)), kBoard, Vec3(0));
    GameObject* price = Child(*board, "PricePanel", Vec3(0, 0, -0.06f));
    sign->unlockPriceInfo = price;
    sign->textPriceLabel = Label(*price, "", 34, kTextDark);
    GameObject* lv = Child(*board, "LvPanel", Vec3(0, 0, -0.06f));
    sign->lockLvInfo = lv;
    sign->textLvLabel = Label(*lv, "", 32, 0x5a5f6a);
    // The three looks of a bay are all built and left active here; the level gets them by
    // reference, so they must be set before CollectLevels runs.
    level->lockState = hidden;
    level->unlockWaitState = wait;
    level->unlockState = work;
    level->unlockInfo = sign;
    level->feedPointBase = points;
  }
  // Comes last, once the bays exist with their references filled in.
  f->CollectLevels();
}

}  // namespace looks
}  // namespace farm
