#include "factory/factory_store_car.h"

#include <algorithm>
#include <cmath>

#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/user_data_manager.h"
#include "factory/commerce_math.h"
#include "factory/factory_goods.h"
#include "factory/gold_drop.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "platform/time/time.h"
#include "platform/random/random.h"

namespace farm {

namespace {
constexpr float kContactTime = 0.5f;
double Now() { return TimeManager::instance()->GetScaledGameTime(); }
}  // namespace

// ================================================================ the truck

void Transporter::AddProduct(Product* good, float delay, Action finish) {
  eng::Ref<Transporter> self(this);
  eng::Ref<Product> ref(good);
  GameManager::instance()->Delay(delay, [self, ref, finish = std::move(finish)] {
    Transporter* t = self.get();
    Product* p = ref.get();
    if (!t || !p) {
      if (finish) finish();
      return;
    }
    eng::GameObject* bed = t->scale ? t->scale.get() : t->gameObject();
    p->transform()->SetParent(bed->transform(), true);
    t->productList.push_back(ref);
    const int slot = static_cast<int>(t->productList.size()) - 1;
    StackInfoNormal* s = t->stackInfo.get();
    const eng::Vec3 to = s ? bed->transform()->InverseTransformPoint(s->GetSlot(slot)) : eng::Vec3(0, 0.3f * slot, 0);
    p->Throw(to, GameConfigManager::instance()->productToCustumerDuration, finish);
  });
}

eng::Vec3 Transporter::GetGoldStartPoint() const {
  eng::GameObject* g = goldStartPoint.get();
  return g ? g->transform()->position() : transform()->position() + eng::Vec3(0, 1.5f, 0);
}

void Transporter::StartMove(const eng::Vec3& point, float moveSpeed, Action finish) {
  ready = false;
  StartRoutine(Trip(point, moveSpeed, std::move(finish)));
}

void Transporter::PlayClip(const char* name) {
  if (eng::LegacyAnimation* a = gameObject()->GetComponent<eng::LegacyAnimation>())
    if (a->HasClip(name)) a->Play(name);
}

eng::Routine Transporter::Trip(eng::Vec3 point, float moveSpeed, Action finish) {
  eng::LegacyAnimation* anim = gameObject()->GetComponent<eng::LegacyAnimation>();
  PlayClip("Truck_Start");
  const float startLength = anim && anim->HasClip("Truck_Start") ? anim->GetClipLength("Truck_Start") : startClip;
  co_await eng::WaitSeconds(startLength);
  PlayClip("Truck_Move");
  eng::Vec3 start = transform()->position();
  point.y = start.y;
  const eng::Vec3 d = point - start;
  if (d.x * d.x + d.z * d.z > 1e-6f) transform()->setRotation(eng::math::YawRotation(d));
  // A zero speed or a zero-length route must not divide by zero.
  const double len = std::sqrt(static_cast<double>(d.x * d.x + d.z * d.z));
  const double T = std::max(0.05, moveSpeed > 0 ? len / moveSpeed * 0.5 : 0.05);
  eng::Vec3 from = start, to = point;
  for (int leg = 0; leg < 2; ++leg) {
    double t = 0, last = Now();
    while (t < T) {
      co_await eng::NextFrame{};
      const double now = Now();
      t += now - last;
      last = now;
      const float u = static_cast<float>(std::clamp(t / T, 0.0, 1.0));
      transform()->setPosition(from + (to - from) * u);
    }
    if (leg == 0) {
      // Delivered: the load is gone; it backs up to where it came from.
      for (const auto& r : productList)
        if (Product* p = r.get()) eng::Destroy(p->gameObject());
      productList.clear();
      std::swap(from, to);
    }
  }
  PlayClip("Truck_Idle");
  ready = true;
  if (finish) finish();
}

// ================================================================ the counter

void FactoryStoreCar::Load(FacilityFactory* f, int index) {
  FactoryInventory::Load(f, index);
  if (Transporter* t = transporter.get())
    if (eng::GameObject* w = waitPoint.get())
      t->transform()->SetPositionAndRotation(w->transform()->position(), w->transform()->rotation());
}

void FactoryStoreCar::OpenPopup() {
  if (isSell || productAllocList.empty()) return;
  contact = true;
  contactTime = kContactTime;
  SetGauge(contactTime * 0.5f * 360.0f);
}

void FactoryStoreCar::ClosePopup() {
  contact = false;
  contactTime = 0;
  SetGauge(360);
}

void FactoryStoreCar::Update() {
  if (!contact) return;
  contactTime -= eng::Time::deltaTime;
  if (contactTime > 0) {
    SetGauge(contactTime * 0.5f * 360.0f);
    return;
  }
  contact = false;
  SetGauge(360);
  RequestSell();
}

void FactoryStoreCar::RequestSell() {
  Transporter* t = transporter.get();
  if (isSell || productAllocList.empty() || !t || !t->IsReady()) return;
  isSell = true;
  if (eng::GameObject* b = bell.get()) b->transform()->setLocalEulerAngles(eng::Vec3(0, 0, 25));
  Ports::sound().Play(SoundEffect::Bell);
  eng::Ref<FactoryStoreCar> self(this);
  RingBellPose([self] {
    if (FactoryStoreCar* s = self.get()) s->LoadTruck();
  });
}

void FactoryStoreCar::LoadTruck() {
  if (eng::GameObject* b = bell.get()) b->transform()->setLocalEulerAngles(eng::Vec3(0));
  Transporter* t = transporter.get();
  if (!t) {
    isSell = false;
    return;
  }
  std::vector<eng::Ref<Product>> load;
  load.swap(productAllocList);
  currentSlotIndex = 0;
  loading_ = static_cast<int>(load.size());
  // The sale is what went onto the truck: goods still flying to the counter stay saved.
  soldCount_ = 0;
  soldValue_ = 0;
  UserDataManager* udm = UserDataManager::instance();
  for (const auto& r : load)
    if (Product* p = r.get()) {
      ++soldCount_;
      soldValue_ += p->GetPrice();
      udm->UseFactoryProduct(linkFactoryIndex, p->GetIndex(), 1);
    }
  const float gap = GameConfigManager::instance()->productToCarDuration;
  eng::Ref<FactoryStoreCar> self(this);
  for (size_t i = 0; i < load.size(); ++i) {
    t->AddProduct(load[i].get(), gap * static_cast<float>(i), [self] {
      FactoryStoreCar* s = self.get();
      if (s && --s->loading_ == 0) s->StartCar();
    });
  }
  RefreshLabels();
  // The counter is empty now: no pointer should lead the player to it.
  if (static_cast<int>(productAllocList.size()) < showSellUIAmount) Ports::hud().RemoveSaleReady(gameObject());
  if (loading_ == 0) StartCar();
}

void FactoryStoreCar::StartCar() {
  Transporter* t = transporter.get();
  if (soldCount_ > 0 && t) {
    const int drops = commerce::CarDropCount(soldCount_, maxAmount, [](int lo, int hi) { return eng::Random::Range(lo, hi); });
    const std::vector<int> amounts = commerce::SplitAmount(soldValue_, drops);
    eng::GameObject* mp = movePoint.get();
    t->StartMove(mp ? mp->transform()->position() : t->transform()->position(), moveSpeed, nullptr);
    if (GoldThrowManager* m = GoldThrowManager::Find()) {
      ++m->carSales;
      for (int a : amounts) m->ThrowGold(t->GetGoldStartPoint(), RandomGoldPoint(), a);
    }
    UserDataManager::instance()->ClearTransporterInfo(1);
  }
  soldCount_ = 0;
  soldValue_ = 0;
  totalPrice = 0;
  RefreshLabels();
  isSell = false;
}

}  // namespace farm
