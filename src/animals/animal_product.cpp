#include "animals/animal_product.h"

#include <algorithm>
#include <cmath>

#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "animals/feed_bucket.h"
#include "core/animation_curve_manager.h"
#include "core/game_config_manager.h"
#include "core/game_layers.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "stage/game_play_manager.h"
#include "stage/stage.h"
#include "stage/looks/sign_text.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {

double Now() { return TimeManager::instance()->GetScaledGameTime(); }

}  // namespace

// ---------------------------------------------------------------- product

void AnimalProduct::Awake() {
  if (!rb) rb = GetComponent<eng::Rigidbody>();
  initScale = transform()->localScale();
}

void AnimalProduct::SetInfo(AnimalHouse* pen, Stage* s, int itemIndex) {
  house = pen;
  stage = s;
  index = itemIndex;
}

void AnimalProduct::SetCollider(bool enable) {
  gameObject()->ForEachComponentInChildren<eng::Collider>([&](eng::Collider* c) { c->set_enabled(enable); }, true);
  if (eng::Rigidbody* b = rb.get()) b->set_isKinematic(!enable);
  if (enable) WakeHooks();
}

void AnimalProduct::SetShadow(bool on) {
  if (eng::GameObject* s = shadow.get()) s->SetActive(on);
  if (on) WakeHooks();
}

void AnimalProduct::WakeHooks() { SetHookRunning(eng::kHookFixedUpdate | eng::kHookLateUpdate, true); }

void AnimalProduct::Throw(float startRotate, Action, Action onPickup) {
  Ports::sound().Play(SoundEffect::Pop);
  pickupCallback = std::move(onPickup);
  const float r1 = eng::Random::Range(0.9f, 1.1f), r2 = eng::Random::Range(0.9f, 1.1f);
  throwForce = eng::math::AngleAxis(startRotate, eng::Vec3(0, 1, 0)) * eng::Vec3(2 * r1, 3 * r2, 0);
  if (eng::Rigidbody* b = rb.get()) {
    b->set_useGravity(false);  // its own fall in FixedUpdate
    b->set_isKinematic(false);
    b->AddForce(throwForce, eng::ForceMode::VelocityChange);
  }
  throwed = true;
  WakeHooks();
}

void AnimalProduct::FixedUpdate() {
  eng::Rigidbody* b = rb.get();
  if (!b || b->isKinematic()) {  // nothing falls until it is thrown again
    SetHookRunning(eng::kHookFixedUpdate, false);
    return;
  }
  eng::Vec3 v = b->velocity();
  v.y -= kGravity * eng::Time::fixedDeltaTime;
  b->set_velocity(v);
}

void AnimalProduct::LateUpdate() {
  if (restAt_ >= 0 && eng::Time::time >= restAt_) {
    restAt_ = -1;
    SetIdle();
  }
  bool idle = restAt_ < 0;
  if (!stacked) {  // stacked: at rest on the pallet, shadow off
    eng::Rigidbody* b = rb.get();
    if (b) velocityY = b->velocity().y;
    idle = idle && (!b || b->isKinematic());  // a kinematic body's velocity stays as it is
    if (eng::GameObject* s = shadow.get(); s && s->activeSelf()) {
      const eng::Vec3 p = transform()->position();
      s->transform()->SetPositionAndRotation(eng::Vec3(p.x, 0.1f, p.z), eng::math::Identity());
      idle = false;
    }
  }
  if (idle) SetHookRunning(eng::kHookLateUpdate, false);
}

void AnimalProduct::OnCollisionEnter(const eng::Collision& c) {
  if (c.layer != kLayerFloor || pickuped || stacked) return;
  if (bounceCount <= 0) {
    SetIdle();
    return;
  }
  SetPickupReady();
  eng::Rigidbody* b = rb.get();
  if (b) {
    b->set_angularVelocity(eng::Vec3(0));
    const float k = static_cast<float>(bounceCount);
    b->AddForce(eng::Vec3(k * 0.1f * throwForce.x, k * -0.2f * velocityY, k * 0.1f * throwForce.z),
                eng::ForceMode::VelocityChange);
  }
  --bounceCount;
  if (bounceCount == 2) {
    restAt_ = eng::Time::time + kRestDelay;  // seen in LateUpdate: no timer to allocate
    WakeHooks();
  }
}

void AnimalProduct::SetPickupReady() {
  if (pickuped || pickupReady) return;
  pickupReady = true;
  Ports::worker().RequestProduce(stage.get(), this);
}

void AnimalProduct::SetIdle() {
  if (pickuped || stacked || !throwed) return;
  throwed = false;
  if (eng::Rigidbody* b = rb.get()) {
    b->set_velocity(eng::Vec3(0));
    b->set_angularVelocity(eng::Vec3(0));
    b->set_isKinematic(true);
  }
  stacked = true;
  SetShadow(false);
  if (GamePlayManager* gpm = GamePlayManager::Find()) gpm->RemoveAnimalProduct(gameObject());
  if (AnimalHouse* h = house.get()) h->AddStack(this);
  Ports::tutorial().SetAnimalProduct(this);
}

bool AnimalProduct::Pickup() {
  if (pickuped || stacked) return false;
  eng::Rigidbody* b = rb.get();
  const float vy = b ? b->velocity().y : 0.0f;
  if (!pickupReady && vy >= 0) return false;
  pickuped = true;
  throwed = false;
  gameObject()->ForEachComponentInChildren<eng::Collider>([&](eng::Collider* c) { c->set_enabled(false); }, true);
  if (b) b->set_isKinematic(true);
  Ports::worker().RemoveProduce(stage.get(), this);
  if (GamePlayManager* gpm = GamePlayManager::Find()) gpm->RemoveAnimalProduct(gameObject());
  if (pickupCallback) pickupCallback();
  SetShadow(false);
  pickupPos = transform()->position();
  if (AnimalManager* m = AnimalManager::Find()) ++m->productsTaken;
  return true;
}

void AnimalProduct::SetThrowStopCallback(eng::RoutineHandle co, eng::Component* runner) {
  throwCo = co;
  throwRunner = runner;
}

void AnimalProduct::CanceThrow() {
  eng::Component* runner = throwRunner.get();
  const eng::RoutineHandle co = throwCo;
  throwRunner = nullptr;
  throwCo = {};
  if (runner && co) runner->StopRoutine(co);
}

void AnimalProduct::ResetScale() { transform()->setLocalScale(initScale); }

void AnimalProduct::ThrowTarget(const eng::Vec3& point, int count, const eng::AnimationCurve* curve, Action finish) {
  StartRoutine(ThrowTargetRun(point, count, curve ? *curve : eng::AnimationCurve(), curve != nullptr, std::move(finish)));
}

eng::Routine AnimalProduct::ThrowTargetRun(eng::Vec3 point, int count, eng::AnimationCurve curve, bool hasCurve,
                                           Action finish) {
  const GameConfigManager* cfg = GameConfigManager::Find();
  const float interval = cfg ? cfg->materialToFactoryInterval : 0.1f;
  const double T = std::max(1e-4f, cfg ? cfg->materialToFactoryDuration : 0.3f);
  const float height = cfg ? cfg->materialToFactoryHeight : 2.0f;
  if (count > 0) co_await eng::WaitSeconds(interval * static_cast<float>(count));
  const eng::Vec3 start = transform()->position();
  double t = 0, last = Now();
  while (t < T) {
    const float u = static_cast<float>(t / T);
    eng::Vec3 p = eng::math::Lerp(start, point, u);
    if (hasCurve) p.y += curve.Evaluate(u) * height;
    transform()->setPosition(p);
    co_await eng::NextFrame{};
    const double now = Now();
    t += now - last;
    last = now;
  }
  Stage* s = stage.get();
  eng::Destroy(gameObject());
  Ports::worker().RemoveProduce(s, this);
  if (finish) finish();
}

void AnimalProduct::ThrowToHouse() {
  if (StageManager* sm = StageManager::Find()) transform()->SetParent(sm->transform(), true);
  StartRoutine(ThrowHomeRun());
}

eng::Routine AnimalProduct::ThrowHomeRun() {
  const GameConfigManager* cfg = GameConfigManager::Find();
  const double T = std::max(1e-4f, cfg ? cfg->materialToFactoryDuration : 0.3f);
  const float height = cfg ? cfg->materialToFactoryHeight : 2.0f;
  const AnimationCurveManager* curves = AnimationCurveManager::Find();
  const eng::Vec3 start = transform()->position();
  double t = 0, last = Now();
  while (t < T) {
    const float u = static_cast<float>(t / T);
    eng::Vec3 p = eng::math::Lerp(start, pickupPos, u);
    if (curves) p.y += curves->storageToFactoryHeight.Evaluate(u) * height;
    transform()->setPosition(p);
    co_await eng::NextFrame{};
    const double now = Now();
    t += now - last;
    last = now;
  }
  transform()->setPosition(pickupPos);
  pickupReady = false;
  pickuped = false;
  SetShadow(true);
  gameObject()->ForEachComponentInChildren<eng::Collider>([&](eng::Collider* c) { c->set_enabled(true); }, true);
  if (eng::Rigidbody* b = rb.get()) b->set_isKinematic(false);
  WakeHooks();
  SetPickupReady();
}

// ---------------------------------------------------------------- stack

eng::Vec3 AnimalProductStack::Slot(int i) const {
  const int perLayer = std::max(1, row * column);
  const int k = i % perLayer;
  const float x = columnGap * static_cast<float>(k % column) - columnGap * static_cast<float>(column - 1) / 2.0f;
  const float z = -rowGap * static_cast<float>(k / column);
  return eng::Vec3(x, stackGap * static_cast<float>(i / perLayer), z);
}

void AnimalProductStack::Stack(ProductItem* item, bool immediately) {
  auto* product = dynamic_cast<AnimalProduct*>(item);
  if (!product) return;
  product->gameObject()->ForEachComponentInChildren<eng::Collider>([](eng::Collider* c) { c->set_enabled(false); },
                                                                   true);
  product->transform()->SetParent(transform(), true);
  stackList.emplace_back(product);
  product->stacked = true;
  product->pickuped = false;
  product->SetShadow(false);
  const int i = GetStackAmount() - 1;
  const eng::Vec3 slot = Slot(i);
  if (immediately) {
    product->transform()->setLocalPosition(slot);
    product->transform()->setLocalRotation(eng::math::Identity());
    if (GetStackAmount() >= maxAmount) ShowMaxAlert(true, slot.y + 1);
    return;
  }
  const eng::Vec3 scale = product->transform()->localScale();
  eng::Ref<AnimalProduct> ref(product);
  eng::RoutineHandle co = StartRoutine(Throw(ref, slot, true, scale, scale, eng::math::Identity(), slot.y + 1));
  if (!co) {
    product->transform()->setLocalPosition(slot);
    return;
  }
  product->SetThrowStopCallback(co, this);
}

eng::Routine AnimalProductStack::Throw(eng::Ref<AnimalProduct> obj, eng::Vec3 target, bool isLocal,
                                       eng::Vec3 startScale, eng::Vec3 endScale, eng::Quat rot, float alertHeight) {
  AnimalProduct* p = obj.get();
  if (!p) co_return;
  const eng::Vec3 world = p->transform()->position();
  const eng::Vec3 flat(target.x - world.x, 0, target.z - world.z);
  // A zero distance must not divide by zero: it lands at once.
  const double T = std::max(1e-4, std::min(static_cast<double>(glm::length(flat)) / 30.0, 0.6));
  const eng::Vec3 start = isLocal ? p->transform()->localPosition() : world;
  const AnimationCurveManager* curves = AnimationCurveManager::Find();
  double t = 0, last = Now();
  while (true) {
    p = obj.get();
    if (!p) co_return;
    const float u = static_cast<float>(t / T);
    const float s = eng::math::Clamp01(u);
    eng::Vec3 pos = start + (target - start) * s;
    if (t < T && curves) pos.y += 2 * curves->goldToPlayer.Evaluate(u);
    eng::Transform* tr = p->transform();
    if (isLocal) tr->setLocalPosition(pos);
    else tr->setPosition(pos);
    tr->setLocalRotation(eng::math::Slerp(tr->localRotation(), rot, s));
    tr->setLocalScale(startScale + (endScale - startScale) * s);
    if (t >= T) break;
    co_await eng::NextFrame{};
    const double now = Now();
    t += now - last;
    last = now;
  }
  p->SetThrowStopCallback({}, nullptr);
  // The routine is this stack's: it is alive here.
  if (GetStackAmount() >= maxAmount) ShowMaxAlert(true, alertHeight);
}

ProductItem* AnimalProductStack::GetItem() {
  while (!stackList.empty() && !stackList.back()) stackList.pop_back();
  if (stackList.empty()) return nullptr;
  AnimalProduct* p = stackList.back().get();
  stackList.pop_back();
  p->CanceThrow();
  ShowMaxAlert(false, 0);
  p->ResetScale();
  // Taken: it belongs to the taker now, and may lie loose again if sent home.
  p->stacked = false;
  p->pickuped = true;
  p->WakeHooks();
  if (AnimalManager* m = AnimalManager::Find()) ++m->productsTaken;
  return p;
}

void AnimalProductStack::SetMaxAmount(int amount) {
  maxAmount = amount;
  const int n = GetStackAmount();
  ShowMaxAlert(n >= amount, n > 0 ? Slot(n - 1).y + 1 : 1);
}

void AnimalProductStack::Clear() {
  for (const auto& r : stackList)
    if (AnimalProduct* p = r.get()) eng::Destroy(p->gameObject());
  stackList.clear();
  ShowMaxAlert(false, 0);
}

void AnimalProductStack::ShowMaxAlert(bool on, float height) {
  eng::GameObject* a = maxAlert.get();
  if (!a) return;
  if (on) {
    eng::Vec3 p = a->transform()->localPosition();
    p.y = height;
    a->transform()->setLocalPosition(p);
    if (SignText* t = a->GetComponentInChildren<SignText>(true)) t->Set(AnimalManager::Text(FeedBucket::kMaxTextId, "MAX"));
  }
  a->SetActive(on);
}

}  // namespace farm
