#include "factory/factory_prefabs.h"

#include "factory/facility_factory.h"
#include "factory/factory_figures.h"
#include "factory/factory_goods.h"
#include "factory/factory_storage.h"
#include "factory/factory_store.h"
#include "factory/factory_store_car.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "stage/looks/sign_text.h"
#include "stage/looks/stage_looks.h"
#include "stage/player_facility_contact.h"

namespace farm {

namespace {

using eng::GameObject;
using eng::MeshShape;
using eng::Vec3;
using looks::Body;
using looks::Child;
using looks::Part;

// Where the storage and the counter stand, in front of the hall (local -z is the front).
const Vec3 kStorageAt(-4.4f, 0, -5.0f);
const Vec3 kCounterAt(3.4f, 0, -5.2f);

SignText* Label(GameObject& go, float size, unsigned rgb, const Vec3& offset = Vec3(0)) {
  SignText* t = go.AddComponent<SignText>();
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

void Hall(GameObject& b, const Vec3& fp, FacilityFactory& f, bool engineers) {
  const float w = fp.x, d = fp.z * 0.72f, h = 3.4f;
  GameObject* hall = Child(b, "Hall", Vec3(0, 0, fp.z * 0.14f));
  Part(*hall, "Walls", MeshShape::Box(Vec3(w, h, d)), 0x7a8fa6, Vec3(0, h * 0.5f, 0));
  for (int i = 0; i < 3; ++i) {
    const float x = -w * 0.33f + i * w * 0.33f;
    Part(*hall, "Saw", MeshShape::Box(Vec3(w * 0.33f, 0.16f, d * 0.62f)), 0x4f5d73, Vec3(x, h + 0.55f, -d * 0.12f),
         Vec3(-40, 0, 0));
    Part(*hall, "Glass", MeshShape::Box(Vec3(w * 0.31f, 0.9f, 0.06f)), 0xbfe3f5, Vec3(x, h + 0.45f, d * 0.1f));
  }
  Part(*hall, "Shutter", MeshShape::Box(Vec3(2.4f, 2.2f, 0.08f)), 0xd6dde6, Vec3(-w * 0.2f, 1.1f, -d * 0.5f - 0.04f));
  Part(*hall, "Stripe", MeshShape::Box(Vec3(w + 0.02f, 0.25f, d + 0.02f)), 0xf2b705, Vec3(0, h - 0.3f, 0));
  Body(*hall, Vec3(0, h * 0.5f, 0), Vec3(w, h, d));
  f.factoryParts.push_back(hall);

  // Further parts as the factory grows: a silo, a chimney, an annex.
  GameObject* silo = Child(b, "Silo", Vec3(-w * 0.5f + 0.6f, 0, fp.z * 0.42f));
  Part(*silo, "Tank", MeshShape::Cylinder(0.7f, 4.6f), 0xd0d6dd, Vec3(0, 2.3f, 0));
  Part(*silo, "Cap", MeshShape::Sphere(0.7f), 0xc9503f, Vec3(0, 4.6f, 0));
  f.factoryParts.push_back(silo);
  GameObject* chimney = Child(b, "Chimney", Vec3(w * 0.36f, 0, fp.z * 0.14f + d * 0.25f));
  Part(*chimney, "Stack", MeshShape::Cylinder(0.35f, 2.6f), 0x5c6470, Vec3(0, h + 1.1f, 0));
  Part(*chimney, "Top", MeshShape::Cylinder(0.42f, 0.2f), 0xc9503f, Vec3(0, h + 2.45f, 0));
  f.factoryParts.push_back(chimney);
  GameObject* annex = Child(b, "Annex", Vec3(w * 0.5f - 1.2f, 0, fp.z * 0.5f - 0.4f));
  Part(*annex, "Box", MeshShape::Box(Vec3(2.2f, 2.2f, 0.9f)), 0x9aa9b8, Vec3(0, 1.1f, 0));
  f.factoryParts.push_back(annex);

  // The moving line along the front: a belt over rollers that turn while a recipe runs.
  const float z = fp.z * 0.14f - d * 0.5f - 0.45f;
  Part(b, "Belt", MeshShape::Box(Vec3(w * 0.7f, 0.08f, 0.6f)), 0x333a44, Vec3(0, 0.8f, z));
  for (int i = 0; i < 6; ++i) {
    GameObject* roller = Child(b, "Roller", Vec3(-w * 0.3f + i * w * 0.12f, 0.7f, z));
    Part(*roller, "Drum", MeshShape::Cylinder(0.12f, 0.64f), 0xb0bec5, Vec3(0), Vec3(90, 0, 0));
    Part(*roller, "Mark", MeshShape::Box(Vec3(0.05f, 0.26f, 0.66f)), 0xf2b705, Vec3(0));
    f.movingParts.push_back(roller);
  }
  for (float x : {-w * 0.38f, w * 0.05f}) {
    GameObject* gear = Child(b, "Gear", Vec3(x, 2.2f, z + 0.38f));
    Part(*gear, "Wheel", MeshShape::Cylinder(0.4f, 0.08f), 0xf2b705, Vec3(0), Vec3(0, 0, 90));
    Part(*gear, "Spoke", MeshShape::Box(Vec3(0.1f, 0.9f, 0.12f)), 0x4f5d73, Vec3(0));
    f.movingParts.push_back(gear);
  }
  // The timer gauge over the shutter: it fills as the first run counts down.
  GameObject* gauge = Child(b, "TimerGauge", Vec3(-1.3f, 2.75f, z + 0.36f));
  Part(*gauge, "Back", MeshShape::Box(Vec3(2.6f, 0.28f, 0.05f)), 0x2b2f36, Vec3(1.3f, 0, 0.02f));
  GameObject* fill = Child(*gauge, "Fill");
  Part(*fill, "Bar", MeshShape::Box(Vec3(2.5f, 0.2f, 0.05f)), 0x6ccf5f, Vec3(1.25f, 0, 0));
  f.timerGauge = fill;

  // Standing here opens the factory's panel (recipes, upgrades).
  GameObject* panel = Child(b, "PanelZone", Vec3(0.2f, 0, -3.3f));
  Zone(*panel, Vec3(0, 1, 0), Vec3(1.2f, 2, 1.0f));
  Part(*panel, "Mat", MeshShape::Box(Vec3(1.1f, 0.04f, 0.9f)), 0x8fb3d9, Vec3(0, 0.02f, 0))->set_castShadows(false);
  Part(*panel, "Cog", MeshShape::Cylinder(0.25f, 0.03f), 0x4f5d73, Vec3(0, 0.05f, 0))->set_castShadows(false);
  auto* contact = panel->AddComponent<PlayerFacilityContact>();
  eng::Ref<FacilityFactory> self(&f);
  contact->SetCallback(
      [self] {
        if (FacilityFactory* ff = self.get()) ff->OpenPopup();
      },
      [self] {
        if (FacilityFactory* ff = self.get()) ff->ClosePopup();
      });

  // The people at the line, in front of the belt and clear of the panel's mat:
  // the first always, one more per hired manager.
  GameObject* crew = Child(b, "Crew", Vec3(0, 0, z - 0.6f));
  auto* activation = crew->AddComponent<FactoryActivation>();
  const float xs[] = {-w * 0.28f, -w * 0.13f, w * 0.2f};
  for (int i = 0; i < 3; ++i) {
    LineFigure* fig = figures::MakeFigure(*crew, !engineers, i);
    fig->transform()->setLocalPosition(Vec3(xs[i], 0, 0));
    fig->gameObject()->SetActive(i == 0);
    activation->figures.push_back(fig);
  }
  f.activation = activation;

  GameObject* enter = Child(b, "MaterialEnter", Vec3(-w * 0.3f, 1.0f, z));
  f.materialEnterPos = enter;
  GameObject* done = Child(b, "ProductComplete", Vec3(w * 0.32f, 1.0f, z));
  f.productCompletePos = done;

  // The delivery hall sends its goods down the belt and a chute to the truck's counter.
  if (engineers) {
    const float x = w * 0.35f;
    const float counterZ = kCounterAt.z + 0.5f;
    Part(b, "Chute", MeshShape::Box(Vec3(0.6f, 0.08f, z - counterZ + 0.3f)), 0x333a44, Vec3(x, 0.8f, (z + counterZ) * 0.5f));
    GameObject* line = Child(b, "Conveyor");
    auto* belt = line->AddComponent<FactoryConveyor>();
    for (const Vec3& at : {Vec3(0, 1.0f, z), Vec3(x, 1.0f, z), Vec3(x, 1.0f, counterZ)})
      belt->movePoint.push_back(Child(*line, "Point", at));
    f.conveyor = belt;
  }
}

void Storage(GameObject& b, FacilityFactory& f) {
  GameObject* s = Child(b, "Storage", kStorageAt);
  FactoryStorage* st = s->AddComponent<FactoryStorage>();
  Zone(*s, Vec3(2.6f, 1, -0.2f), Vec3(7.2f, 2, 2.4f));
  GameObject* board = Child(*s, "AmountBoard", Vec3(-1.3f, 0, 0.4f));
  Part(*board, "Post", MeshShape::Cylinder(0.06f, 1.6f), 0x8b5a35, Vec3(0, 0.8f, 0));
  Part(*board, "Face", MeshShape::Box(Vec3(1.0f, 0.5f, 0.06f)), 0xfffaf0, Vec3(0, 1.7f, 0));
  st->textAmount = Label(*board, 30, 0x4a3420, Vec3(0, 1.7f, -0.05f));
  // Drop markers: arrows over the zone while the farmer carries products.
  for (int i = 0; i < 2; ++i) {
    GameObject* m = Child(*s, "DropMarker", Vec3(0.6f + i * 4.0f, 2.6f, -0.2f));
    Part(*m, "Arrow", MeshShape::Box(Vec3(0.3f, 0.5f, 0.3f)), 0x4fc3f7, Vec3(0, 0.25f, 0));
    Part(*m, "Tip", MeshShape::Sphere(0.28f), 0x4fc3f7, Vec3(0, -0.15f, 0));
    Part(*m, "Ring", MeshShape::Ring(0.6f, 0.8f), 0x4fc3f7, Vec3(0, -2.55f, 0))->set_castShadows(false);
    m->SetActive(false);
    st->rangeUI.push_back(m);
  }
  f.storage = st;
}

template <class Counter>
Counter* CounterLook(GameObject& b, FacilityFactory& f, bool car) {
  GameObject* c = Child(b, "Counter", kCounterAt);
  Counter* inv = c->AddComponent<Counter>();
  Part(*c, "Desk", MeshShape::Box(Vec3(2.4f, 0.9f, 0.8f)), 0xe8e2d4, Vec3(0, 0.45f, 0));
  Part(*c, "Top", MeshShape::Box(Vec3(2.5f, 0.08f, 0.9f)), car ? 0x3d78c9 : 0xe24b4b, Vec3(0, 0.94f, 0));
  // The awning sits back over the desk's rear edge, so the pile stays in view from above.
  Part(*c, "Awning", MeshShape::Box(Vec3(2.9f, 0.08f, 0.6f)), car ? 0x3d78c9 : 0xe24b4b, Vec3(0, 2.4f, 0.55f));
  Part(*c, "Valance", MeshShape::Box(Vec3(2.9f, 0.3f, 0.05f)), 0xffffff, Vec3(0, 2.25f, 0.25f));
  for (float x : {-1.3f, 1.3f}) Part(*c, "Pole", MeshShape::Cylinder(0.05f, 2.4f), 0xffffff, Vec3(x, 1.2f, 0.45f));
  GameObject* pile = Child(*c, "Goods", Vec3(-0.25f, 1.1f, 0.2f));
  StackInfoNormal* stack = pile->AddComponent<StackInfoNormal>();
  stack->layout = {.rows = 2, .columns = 5, .rowGap = 0.38f, .columnGap = 0.4f, .layerGap = 0.28f, .layers = 8};
  inv->stackInfo = stack;
  GameObject* bell = Child(*c, "Bell", Vec3(1.0f, 1.0f, -0.2f));
  Part(*bell, "Dome", MeshShape::Sphere(0.14f), 0xf5c542, Vec3(0, 0.1f, 0));
  inv->bell = bell;
  GameObject* alert = Child(*c, "SellAlert", Vec3(0, 3.0f, 0));
  Part(*alert, "Bubble", MeshShape::Sphere(0.32f), 0x6ccf5f, Vec3(0));
  Part(*alert, "Coin", MeshShape::Cylinder(0.18f, 0.05f), 0xf5c542, Vec3(0, 0, -0.3f), Vec3(90, 0, 0));
  alert->SetActive(false);
  inv->sellAlert = alert;
  inv->textGoldAmount = Label(*alert, 34, 0xf5c542, Vec3(0, 0.6f, 0));
  inv->textAmount = Label(*c, 30, 0xc9503f, Vec3(0, 1.6f, 0));

  // The farmer's stand-still zone in front, its ring draining as the bell nears.
  GameObject* zone = Child(*c, "SellZone", Vec3(0, 0, -1.35f));
  Zone(*zone, Vec3(0, 1, 0), Vec3(1.4f, 2, 1.3f));
  Part(*zone, "Mat", MeshShape::Box(Vec3(1.4f, 0.04f, 1.2f)), 0xf7f1e3, Vec3(0, 0.02f, 0))->set_castShadows(false);
  GameObject* ring = Child(*zone, "Gauge", Vec3(0, 0.05f, 0));
  Part(*ring, "Ring", MeshShape::Ring(0.4f, 0.55f), 0xffb82e, Vec3(0))->set_castShadows(false);
  inv->circleGauge = ring;
  inv->sellPoint = zone;
  auto* contact = zone->AddComponent<PlayerFacilityContact>();
  eng::Ref<FactoryInventory> self(inv);
  contact->SetCallback(
      [self] {
        if (FactoryInventory* i = self.get()) i->OpenPopup();
      },
      [self] {
        if (FactoryInventory* i = self.get()) i->ClosePopup();
      });
  GameObject* area = Child(*c, "GoldThrowArea", Vec3(0, 0, -3.6f));
  area->transform()->setLocalScale(Vec3(2.6f, 1, 1.2f));
  inv->goldThrowArea = area;
  f.inventory = inv;
  return inv;
}

void People(GameObject& b, FacilityFactory& f) {
  FactoryStorePeople* store = CounterLook<FactoryStorePeople>(b, f, false);
  GameObject* c = store->gameObject();
  GameObject* wait = Child(*c, "CustomerWait", Vec3(2.8f, 0, 0.0f), 90);
  store->customerWaitPos = wait;
  store->customerBuyPos = Child(*c, "CustomerBuy", Vec3(1.85f, 0, 0.0f));
  store->customerExitPos1 = Child(*c, "CustomerExit1", Vec3(2.6f, 0, -3.4f));
  store->customerExitPos2 = Child(*c, "CustomerExit2", Vec3(9.0f, 0, -4.0f));
}

eng::ClipTrack Track(const char* path, eng::ClipProperty p, std::vector<eng::Keyframe> keys) {
  eng::ClipTrack t;
  t.path = path;
  t.property = p;
  t.curve = eng::AnimationCurve(std::move(keys));
  return t;
}

// The truck's clips: idling it shivers a little, starting the cab rocks back, driving it bobs.
void TruckClips(GameObject& truck) {
  auto* anim = truck.AddComponent<eng::LegacyAnimation>();
  eng::AnimationClip idle{"Truck_Idle", 0.5f, eng::WrapMode::Loop, {}};
  idle.tracks.push_back(Track("Cab", eng::ClipProperty::ScaleY, {{0, 1}, {0.25f, 1.02f}, {0.5f, 1}}));
  eng::AnimationClip start{"Truck_Start", 0.6f, eng::WrapMode::Once, {}};
  start.tracks.push_back(Track("Cab", eng::ClipProperty::RotationX, {{0, 0}, {0.2f, -6}, {0.4f, 3}, {0.6f, 0}}));
  eng::AnimationClip move{"Truck_Move", 0.3f, eng::WrapMode::Loop, {}};
  move.tracks.push_back(Track("Bed", eng::ClipProperty::PositionY, {{0, 0.5f}, {0.15f, 0.56f}, {0.3f, 0.5f}}));
  anim->AddClip(idle);
  anim->AddClip(start);
  anim->AddClip(move);
  anim->defaultClip = "Truck_Idle";
}

void Car(GameObject& b, FacilityFactory& f) {
  FactoryStoreCar* store = CounterLook<FactoryStoreCar>(b, f, true);
  GameObject* c = store->gameObject();
  store->waitPoint = Child(*c, "TruckWait", Vec3(3.0f, 0, 0.2f));
  store->movePoint = Child(*c, "TruckGoal", Vec3(3.0f, 0, -12.0f));
  GameObject* truck = Child(b, "Truck", kCounterAt + Vec3(3.0f, 0, 0.2f));
  Transporter* t = truck->AddComponent<Transporter>();
  GameObject* cab = Child(*truck, "Cab", Vec3(0, 0.15f, 1.0f));
  Part(*cab, "Body", MeshShape::Box(Vec3(1.1f, 1.2f, 1.2f)), 0x3d78c9, Vec3(0, 0.6f, 0));
  Part(*cab, "Window", MeshShape::Box(Vec3(0.9f, 0.4f, 0.05f)), 0xbfe3f5, Vec3(0, 0.85f, 0.61f));
  GameObject* bed = Child(*truck, "Bed", Vec3(0, 0.5f, -0.5f));
  Part(*bed, "Floor", MeshShape::Box(Vec3(1.2f, 0.4f, 1.9f)), 0xe8e2d4, Vec3(0));
  GameObject* load = Child(*bed, "Load", Vec3(0, 0.3f, 0.2f));
  StackInfoNormal* stack = load->AddComponent<StackInfoNormal>();
  stack->layout = {.rows = 4, .columns = 3, .rowGap = 0.38f, .columnGap = 0.36f, .layerGap = 0.27f, .layers = 6};
  t->stackInfo = stack;
  t->scale = bed;
  t->goldStartPoint = Child(*truck, "GoldStart", Vec3(0, 1.6f, -1.2f));
  for (float x : {-0.6f, 0.6f})
    for (float zz : {-1.0f, 0.9f})
      Part(*truck, "Wheel", MeshShape::Cylinder(0.25f, 0.15f), 0x2b2b2b, Vec3(x, 0.25f, zz), Vec3(0, 0, 90));
  TruckClips(*truck);
  store->transporter = t;
}

}  // namespace

void RegisterFactoryPrefabs() {
  drops::RegisterGoldPrefabs();
  people::RegisterCustomerPrefabs();
  goods::RegisterGoodPrefabs();
  for (bool delivery : {false, true}) {
    looks::AddStagePrefab(delivery ? "DeliveryFactory" : "Factory", "factory", Vec3(9, 4, 8),
                          [delivery](GameObject& root, const Vec3& fp) {
                            FacilityFactory* f = root.AddComponent<FacilityFactory>();
                            looks::BuildFacilityLook(root, f, fp, [f, delivery](GameObject& b, const Vec3& size) {
                              Hall(b, size, *f, delivery);
                              Storage(b, *f);
                              if (delivery) Car(b, *f);
                              else People(b, *f);
                            });
                          });
  }
}

}  // namespace farm
