#include "factory/gold_drop.h"

#include <algorithm>
#include <cmath>

#include "core/animation_curve_manager.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/table_enums.h"
#include "data/user_data_manager.h"
#include "factory/commerce_math.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/physics/collider.h"
#include "platform/random/random.h"
#include "platform/render/mesh_renderer.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {

constexpr float kGravity = -30.0f;
constexpr int kTutorialGetGold = 10;
constexpr unsigned kCoin = 0xf5c542, kSack = 0xc8a165, kGem = 0x4fc3f7;

double Now() { return TimeManager::instance()->GetScaledGameTime(); }

// Collections counted, and the latest whose first piece has arrived.
uint32_t gCollections = 0, gShownCollection = 0;

// The prefab paths as strings once: made all through play.
const std::string& DropPath() {
  static const std::string p = drops::kDropPrefab;
  return p;
}
const std::string& PiecePath() {
  static const std::string p = drops::kPiecePrefab;
  return p;
}

eng::Vec3 RotateY(const eng::Vec3& v, float degrees) {
  const float r = degrees * eng::kDeg2Rad, c = std::cos(r), s = std::sin(r);
  return eng::Vec3(v.x * c + v.z * s, v.y, -v.x * s + v.z * c);
}

eng::GameObject* DropRoot() {
  StageManager* sm = StageManager::Find();
  return sm ? sm->gameObject() : nullptr;
}

}  // namespace

// ---------------------------------------------------------------- pieces

void StageDropItem::Throw(float startRotate, int throwIndex, int totalCount, eng::Ref<eng::GameObject> target,
                          Action finish) {
  const float a = 360.0f / static_cast<float>(std::max(1, totalCount));
  const float angle = startRotate + eng::Random::Range(a * throwIndex + 0.2f * a, a * (throwIndex + 1) - 0.2f * a);
  const eng::Vec3 v = RotateY(eng::Vec3(throwVelocityX * eng::Random::Range(0.9f, 1.1f),
                                        throwVelocityY * eng::Random::Range(0.9f, 1.1f), 0),
                              angle);
  StartRoutine(Fly(v, std::move(target), std::move(finish)));
}

eng::Routine StageDropItem::Fly(eng::Vec3 v, eng::Ref<eng::GameObject> target, Action finish) {
  // The burst, under the piece's own gravity.
  double last = Now(), t = 0;
  while (true) {
    co_await eng::NextFrame{};
    const double now = Now(), dt = now - last;
    last = now;
    t += dt;
    v.y += static_cast<float>(dt) * kGravity;
    transform()->setPosition(transform()->position() + v * static_cast<float>(dt));
    if (t >= throwTime || (v.y < 0 && transform()->position().y < 0.1f)) break;
  }
  // Then into the target, re-reading where it is every step.
  const eng::Vec3 start = transform()->position();
  const eng::AnimationCurve& curve = AnimationCurveManager::instance()->goldToPlayer;
  constexpr double kMove = 0.5;
  t = 0;
  while (t < kMove) {
    co_await eng::NextFrame{};
    const double now = Now();
    t += now - last;
    last = now;
    eng::GameObject* tg = target.get();
    if (!tg) break;
    const eng::Vec3 to = tg->transform()->position() + eng::Vec3(0, 1, 0);
    const float u = static_cast<float>(std::clamp(t / kMove, 0.0, 1.0));
    eng::Vec3 p = start + (to - start) * u;
    p.y += 2 * curve.Evaluate(static_cast<float>(t / kMove));
    transform()->setPosition(p);
  }
  if (finish) finish();
  eng::Destroy(gameObject());
}

// ---------------------------------------------------------------- the drop

void GoldDummy::Awake() {
  MakePieces();
  if (eng::BoxCollider* c = collider.get()) c->set_enabled(false);
  if (GoldThrowManager* m = GoldThrowManager::Find()) m->Track(this, this);
}

void GoldDummy::MakePieces() {
  if (itemList.empty() && !collected_) {
    for (int i = 0; i < createCount; ++i) {
      eng::GameObject* go = eng::PrefabRegistry::Instantiate(*gameObject()->scene(), PiecePath(), transform());
      if (!go) break;
      go->transform()->setLocalPosition(eng::Vec3(0, 0.45f + 0.15f * i, 0));
      itemList.push_back(go->GetComponent<StageDropItem>());
    }
  }
}

void GoldDummy::OnDestroy() {}

void GoldDummy::SetAmount(int type, int value) {
  MakePieces();
  priceType = type;
  amount = std::max(0, value);
  shown_ = commerce::PiecesShown(amount, static_cast<int>(itemList.size()));
  for (size_t i = 0; i < itemList.size(); ++i)
    if (StageDropItem* p = itemList[i].get()) {
      p->gameObject()->SetActive(static_cast<int>(i) < shown_);
      if (type == static_cast<int>(PriceType::Gem))
        if (auto* r = p->gameObject()->GetComponent<eng::MeshRenderer>()) r->material().set_color(eng::Color::Hex(kGem));
    }
}

void GoldDummy::Throw(const eng::Vec3& target) {
  const eng::Vec3 from = transform()->position();
  eng::Vec3 flat(target.x - from.x, 0, target.z - from.z);
  const float d = std::sqrt(flat.x * flat.x + flat.z * flat.z);
  const eng::Vec3 u = d > 0.00001f ? flat / d : eng::Vec3(0);
  const commerce::ThrowTimes times = commerce::AimedThrow(from.y, target.y);
  const double total = times.total();
  eng::Vec3 v = u * static_cast<float>(d / total);
  v.y = static_cast<float>(-kGravity * times.rise);
  StartRoutine(Land(v, total));
}

void GoldDummy::Throw(float startRotate) {
  const eng::Vec3 v = RotateY(eng::Vec3(0, throwVelocityY * eng::Random::Range(0.9f, 1.1f),
                                        throwVelocityX * eng::Random::Range(0.9f, 1.1f)),
                              startRotate);
  StartRoutine(Land(v, throwTime));
}

eng::Routine GoldDummy::Land(eng::Vec3 v, double duration) {
  double last = Now(), t = 0;
  while (t < duration) {
    co_await eng::NextFrame{};
    const double now = Now(), dt = now - last;
    last = now;
    t += dt;
    // Integrated exactly for a constant pull, so the landing point does not drift with the frame time.
    const eng::Vec3 p = transform()->position() + v * static_cast<float>(dt) +
                        eng::Vec3(0, 0.5f * kGravity * static_cast<float>(dt * dt), 0);
    v.y += kGravity * static_cast<float>(dt);
    transform()->setPosition(p);
  }
  eng::Vec3 p = transform()->position();
  if (p.y > 0.5f) p.y = 0.1f;
  if (p.y < 0) p.y = 0;
  transform()->setPosition(p);
  landed_ = true;
  Ports::sound().Play(SoundEffect::Thud);
  Ports::tutorial().SetTutorialGetGoldReady(gameObject());
  if (eng::BoxCollider* c = collider.get()) c->set_enabled(true);
  // A small bounce where it landed.
  constexpr double kBounce = 0.25;
  const float ground = p.y;
  t = 0;
  while (t < kBounce) {
    co_await eng::NextFrame{};
    const double now = Now();
    t += now - last;
    last = now;
    const float u = static_cast<float>(std::min(1.0, t / kBounce));
    p.y = ground + 0.25f * std::sin(u * 3.14159265f);
    transform()->setPosition(eng::Vec3(transform()->position().x, p.y, transform()->position().z));
  }
  p = transform()->position();
  p.y = ground;
  transform()->setPosition(p);
}

void GoldDummy::OnTriggerEnter(eng::Collider& other) {
  if (!landed_ || !Ports::player().IsBody(other)) return;
  Collect();
}

int GoldDummy::TakeUnpaid() {
  if (collected_ || paid_) return 0;
  paid_ = true;
  return priceType == 0 ? amount : 0;
}

void GoldDummy::Collect() {
  if (collected_) return;
  collected_ = true;
  UserDataManager* udm = UserDataManager::instance();
  if (!paid_) {
    paid_ = true;
    if (priceType == static_cast<int>(PriceType::Gem)) {
      udm->AddGem(amount);
    } else if (priceType == static_cast<int>(PriceType::Gold)) {
      udm->AddSaleGold(amount);
      Ports::mission().UpdateMissionRecord(static_cast<int>(MissionType::EARN_MONEY_GOLD), amount, 0, 0);
      if (GoldThrowManager* m = GoldThrowManager::Find()) m->AddEarned(amount);
    }
  }
  if (eng::BoxCollider* c = collider.get()) c->set_enabled(false);
  Ports::sound().Play(SoundEffect::Coin);
  eng::GameObject* root = DropRoot();
  eng::Ref<eng::GameObject> target(Ports::player().Object());
  const float r = eng::Random::Range(0.0f, 360.0f);
  // The first piece of a collection to arrive shows the purse; a later
  // collection's arrival stands for every earlier one.
  const uint32_t ticket = ++gCollections;
  const int type = priceType;
  for (size_t i = 0; i < itemList.size(); ++i) {
    StageDropItem* p = itemList[i].get();
    if (!p) continue;
    if (!p->gameObject()->activeSelf()) {
      eng::Destroy(p->gameObject());  // on its own, so it goes back to its pool, not down with the drop
      continue;
    }
    if (root) p->transform()->SetParent(root->transform(), true);
    p->Throw(r, static_cast<int>(i), kPieces, target, [ticket, type] {
      if (ticket <= gShownCollection) return;
      gShownCollection = ticket;
      if (UserDataManager* u = UserDataManager::Find())
        type == 1 ? void() : Ports::hud().SetGold(u->Gold());
    });
  }
  itemList.clear();
  Ports::tutorial().Next(kTutorialGetGold);
  if (accuireCallback) {
    Action a = std::move(accuireCallback);
    accuireCallback = nullptr;
    a();
  }
  eng::Destroy(gameObject());
}

namespace drops {

namespace {

void BuildDrop(eng::GameObject& go) {
  go.AddComponent<eng::MeshRenderer>(eng::MeshShape::Sphere(0.32f), eng::Color::Hex(kSack));
  eng::GameObject* tie = go.scene()->Create("Tie", &go);
  tie->transform()->setLocalPosition(eng::Vec3(0, 0.3f, 0));
  tie->AddComponent<eng::MeshRenderer>(eng::MeshShape::Cylinder(0.12f, 0.14f), eng::Color::Hex(0x8b5a35));
  auto* zone = go.AddComponent<eng::BoxCollider>();
  zone->set_isTrigger(true);
  zone->set_center(eng::Vec3(0, 0.5f, 0));
  zone->set_size(eng::Vec3(1.4f, 1.6f, 1.4f));
  zone->set_enabled(false);
  go.AddComponent<GoldDummy>()->collider = zone;
}

void BuildPiece(eng::GameObject& go) {
  go.AddComponent<eng::MeshRenderer>(eng::MeshShape::Cylinder(0.16f, 0.07f), eng::Color::Hex(kCoin));
  go.AddComponent<StageDropItem>();
}

}  // namespace

// Paid and collected all through play: both are recycled.
void RegisterGoldPrefabs() {
  eng::PrefabRegistry::Register(kDropPrefab, BuildDrop, true);
  eng::PrefabRegistry::Register(kPiecePrefab, BuildPiece, true);
}

GoldDummy* MakeGoldDrop(eng::GameObject& parent, const eng::Vec3& pos, int amount) {
  eng::GameObject* go = eng::PrefabRegistry::Instantiate(*parent.scene(), DropPath(), parent.transform());
  if (!go) return nullptr;
  go->transform()->setPosition(pos);
  GoldDummy* d = go->GetComponent<GoldDummy>();
  d->SetAmount(0, amount);
  return d;
}

}  // namespace drops

// ---------------------------------------------------------------- manager

void GoldThrowManager::Init() {
  SceneSingleton<GoldThrowManager>::Init();
  for (int i = 0; i < kPoolSize; ++i) pool_.push_back(MakeCoin());
}

eng::GameObject* GoldThrowManager::MakeCoin() {
  eng::GameObject* go = gameObject()->scene()->Create("PoolCoin", gameObject());
  go->AddComponent<eng::MeshRenderer>(eng::MeshShape::Cylinder(0.16f, 0.07f), eng::Color::Hex(kCoin));
  go->SetActive(false);
  return go;
}

void GoldThrowManager::Throw(const eng::Vec3& pos, const eng::Vec3& target) {
  eng::GameObject* coin = nullptr;
  while (!pool_.empty() && !coin) {
    coin = pool_.back().get();
    pool_.pop_back();
  }
  if (!coin) coin = MakeCoin();
  coin->transform()->setPosition(pos);
  coin->SetActive(true);
  StartRoutine(MoveCoin(coin, pos, target));
}

eng::Routine GoldThrowManager::MoveCoin(eng::Ref<eng::GameObject> coin, eng::Vec3 from, eng::Vec3 to) {
  constexpr double kTime = 0.2;
  double last = Now(), t = 0;
  const eng::AnimationCurve& curve = AnimationCurveManager::instance()->goldToPlayer;
  while (t < kTime) {
    co_await eng::NextFrame{};
    const double now = Now();
    t += now - last;
    last = now;
    eng::GameObject* c = coin.get();
    if (!c) co_return;
    const float u = static_cast<float>(std::clamp(t / kTime, 0.0, 1.0));
    eng::Vec3 p = from + (to - from) * u;
    p.y += 1.5f * curve.Evaluate(u);
    c->transform()->setPosition(p);
  }
  if (eng::GameObject* c = coin.get()) {
    c->SetActive(false);
    pool_.push_back(coin);
  }
}

GoldDummy* GoldThrowManager::ThrowGold(const eng::Vec3& from, const eng::Vec3& to, int amount) {
  eng::GameObject* root = DropRoot();
  if (!root) root = gameObject();
  GoldDummy* d = drops::MakeGoldDrop(*root, from, amount);
  if (d) d->Throw(to);
  return d;
}

void GoldThrowManager::Track(UnpaidGold* owner, eng::Component* component) {
  // Drop entries whose owner is gone before adding, so the list stays small.
  owed_.erase(std::remove_if(owed_.begin(), owed_.end(), [](const Owed& o) { return !o.ref; }), owed_.end());
  for (const Owed& o : owed_)
    if (o.owner == owner) return;
  owed_.push_back({owner, component});
}

int GoldThrowManager::liveDrops() const {
  int n = 0;
  for (const Owed& o : owed_)
    if (o.ref && dynamic_cast<GoldDummy*>(o.ref.get())) ++n;
  return n;
}

void GoldThrowManager::CreditUnpaid() {
  UserDataManager* udm = UserDataManager::Find();
  if (!udm) return;
  int64_t total = 0;
  for (const Owed& o : owed_)
    if (o.ref) total += o.owner->TakeUnpaid();
  if (total <= 0) return;
  const int gold = commerce::SaturatedTotal(total);
  udm->AddGold(gold);
  AddEarned(gold);
}

void GoldThrowManager::OnApplicationPause(bool paused) {
  if (paused) CreditUnpaid();
}

void GoldThrowManager::OnApplicationQuit() {
  CreditUnpaid();
  SceneSingleton<GoldThrowManager>::OnApplicationQuit();
}

}  // namespace farm
