#include "factory/factory_goods.h"

#include <algorithm>

#include "core/animation_curve_manager.h"
#include "core/game_config_manager.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "stage/stage.h"

namespace farm {

eng::Vec3 StackInfoNormal::GetSlot(int index) const { return transform()->position() + layout.GetSlot(index); }

eng::Vec3 StackInfoNormal::GetLocalSlot(int index) const {
  const eng::Transform* p = transform()->parent();
  const eng::Vec3 w = GetSlot(index);
  return p ? p->InverseTransformPoint(w) : w;
}

int Product::GetPrice() const {
  const TableItemInfo* row = TableDataManager::instance()->GetItemInfo(productIndex);
  return row ? std::max(0, row->Price) : 0;
}

CarryFlight Product::FlightTo(const eng::Vec3& point, float time) const {
  return CarryFlight(transform()->localPosition(), point, time, &AnimationCurveManager::instance()->factoryToInventoryHeight);
}

void StoredMaterial::ThrowToHouse() {
  // It has no pen to go back to.
  eng::Destroy(gameObject());
}

namespace goods {

unsigned ItemColour(int itemIndex) {
  static const unsigned kColours[] = {0xf4d35e, 0xee964b, 0xf95738, 0x9bc53d, 0x5bc0eb,
                                      0xc3423f, 0x8e7dbe, 0xf6e8ea, 0x3bb273, 0xe1bc29};
  return kColours[static_cast<unsigned>(itemIndex) % 10];
}

namespace {

const std::string& GoodPath() {
  static const std::string p = "Prefab\\Factory\\Good";
  return p;
}

void BuildGood(eng::GameObject& go) {
  go.AddComponent<eng::MeshRenderer>(eng::MeshShape::Box(eng::Vec3(0.34f, 0.26f, 0.34f)), eng::Color::Hex(0xffffff));
  eng::GameObject* band = go.scene()->Create("Band", &go);
  band->AddComponent<eng::MeshRenderer>(eng::MeshShape::Box(eng::Vec3(0.36f, 0.07f, 0.36f)), eng::Color::Hex(0xffffff));
  go.AddComponent<Product>();
}

}  // namespace

// Made and sold all through play: recycled.
void RegisterGoodPrefabs() { eng::PrefabRegistry::Register(GoodPath(), BuildGood, true); }

Product* MakeGood(eng::GameObject& parent, int itemIndex, const eng::Vec3& pos) {
  eng::GameObject* go = eng::PrefabRegistry::Instantiate(*parent.scene(), GoodPath(), parent.transform());
  if (!go) return nullptr;
  go->transform()->setLocalPosition(pos);
  go->GetComponent<eng::MeshRenderer>()->material().set_color(eng::Color::Hex(ItemColour(itemIndex)));
  Product* p = go->GetComponent<Product>();
  p->SetInfo(itemIndex);
  return p;
}

StoredMaterial* MakeMaterial(eng::GameObject& parent, int itemIndex, Stage* stage, const eng::Vec3& pos) {
  eng::GameObject* go = parent.scene()->Create("Material", &parent);
  go->transform()->setLocalPosition(pos);
  go->AddComponent<eng::MeshRenderer>(eng::MeshShape::Sphere(0.17f), eng::Color::Hex(ItemColour(itemIndex)));
  StoredMaterial* m = go->AddComponent<StoredMaterial>();
  m->itemIndex = itemIndex;
  m->stage = stage;
  return m;
}

void CollidersOff(eng::GameObject& go) {
  go.ForEachComponentInChildren<eng::Collider>([](eng::Collider* c) { c->set_enabled(false); }, true);
}

}  // namespace goods
void FactoryConveyor::StartMove(Product* item, Action finish) {
  if (!item || movePoint.empty()) {
    if (finish) finish();
    return;
  }
  ++moving_;
  StartRoutine(Move(eng::Ref<Product>(item), std::move(finish)));
}

eng::Routine FactoryConveyor::Move(eng::Ref<Product> item, Action finish) {
  eng::Ref<FactoryConveyor> self(this);
  if (Product* p = item.get())
    if (eng::GameObject* first = movePoint.front().get()) {
      p->transform()->setPosition(first->transform()->position());
      p->transform()->setRotation(first->transform()->rotation());
    }
  size_t next = 0;
  double last = TimeManager::instance()->GetScaledGameTime();
  while (Product* p = item.get()) {
    eng::GameObject* target = next < movePoint.size() ? movePoint[next].get() : nullptr;
    const eng::Vec3 at = p->transform()->position();
    if (target) {
      eng::Vec3 d = target->transform()->position() - at;
      d.y = 0;
      if (glm::length(d) < kReach) {
        ++next;
        continue;
      }
    } else {
      break;
    }
    co_await eng::NextFrame{};
    const double now = TimeManager::instance()->GetScaledGameTime();
    const float dt = static_cast<float>(now - last);
    last = now;
    p = item.get();
    target = movePoint[next].get();
    if (!p || !target) break;
    eng::Vec3 d = target->transform()->position() - p->transform()->position();
    d.y = 0;
    const float len = glm::length(d);
    // Never past the point: a long frame must not carry it beyond the turn.
    if (len > 1e-5f) p->transform()->setPosition(p->transform()->position() + d / len * std::min(len, dt * moveSpeed));
    p->transform()->setRotation(glm::slerp(p->transform()->rotation(), target->transform()->rotation(), 0.1f));
  }
  if (FactoryConveyor* c = self.get()) --c->moving_;
  if (item && finish) finish();
}

}  // namespace farm
