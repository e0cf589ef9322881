#include "animals/feed_bucket.h"

#include <algorithm>

#include "animals/animal.h"
#include "animals/animal_manager.h"
#include "core/animation_curve_manager.h"
#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "stage/looks/sign_text.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"

namespace farm {

eng::Vec3 AllocFeedInfo::Point() const {
  if (eng::GameObject* p = point.get()) return p->transform()->position();
  return eng::Vec3(0);
}

// ---------------------------------------------------------------- bucket

void FeedBucket::Awake() {
  CollectSlots();
  RefreshLabel();
}

void FeedBucket::CollectSlots() {
  auto collect = [](eng::GameObject* parent, std::vector<FeedSlotState>& out) {
    out.clear();
    if (!parent) return;
    int i = 0;
    for (eng::Transform* c : parent->transform()->children()) out.push_back({i++, {}, c->gameObject()});
  };
  collect(slotEat.get(), eatSlotList);
  collect(slotWait.get(), waitSlotList);
}

void FeedBucket::InitInfo(Stage* s) {
  stage = s;
  RefreshLabel();
}

void FeedBucket::Update() {
  if (GetFeedAmount() < maxAmount) Ports::worker().RequestFeed(stage.get(), this, GetFeedAmount());
}

void FeedBucket::RefreshLabel() {
  SignText* t = textAmount.get();
  if (!t) return;
  t->Set(GetFeedAmount() < maxAmount ? std::string() : AnimalManager::Text(kMaxTextId, "MAX"));
}

bool FeedBucket::AddFeed(FeedItem* feed) {
  if (!feed) return false;
  // Units still flying in count too, so two carriers never overfill it.
  if (GetFeedAmount() + flying_ >= maxAmount) return false;
  const GameConfigManager* cfg = GameConfigManager::Find();
  const float duration = cfg ? cfg->productPutDuration : 0.3f;
  const AnimationCurveManager* curves = AnimationCurveManager::Find();
  eng::Transform* t = feed->transform();
  t->SetParent(transform(), true);
  ++flying_;
  if (AnimalManager* m = AnimalManager::Find()) ++m->feedPoured;
  eng::Ref<FeedBucket> self(this);
  eng::Ref<FeedItem> unit(feed);
  auto landed = [self, unit] {
    FeedBucket* b = self.get();
    if (!b) return;
    b->flying_ = std::max(0, b->flying_ - 1);
    if (FeedItem* f = unit.get()) {
      f->transform()->setLocalRotation(b->feedRotate);
      b->feedList.push_back(unit);
    }
    b->RefreshLabel();
  };
  CarryFlight flight(t->localPosition(), stackInfo.GetSlot(GetFeedAmount() + flying_ - 1), duration,
                     curves ? &curves->playerToFeedBucket : nullptr);
  // Gone before it lands: it no longer counts as coming.
  auto keep = [self, unit] {
    if (unit) return true;
    if (FeedBucket* b = self.get()) b->flying_ = std::max(0, b->flying_ - 1);
    return false;
  };
  if (!StartRoutine(FlyCarried(unit, std::move(flight), keep, landed))) landed();
  return true;
}

bool FeedBucket::RemoveFeed() {
  while (!feedList.empty() && !feedList.back()) feedList.pop_back();
  if (feedList.empty()) return false;
  FeedItem* top = feedList.back().get();
  feedList.pop_back();
  eng::DestroyImmediate(top->gameObject());
  RefreshLabel();
  return true;
}

int FeedBucket::GetFeedPoint() const {
  return static_cast<int>(eatSlotList.size() + waitSlotList.size()) + GetFeedAmount() - eatCount -
         static_cast<int>(animalWaitList.size());
}

std::optional<AllocFeedInfo> FeedBucket::GetFeedSlot(Animal* animal) {
  for (FeedSlotState& s : eatSlotList)
    if (!s.animal) {
      s.animal = animal;
      ++eatCount;
      return AllocFeedInfo{this, s.slotIndex, s.point, true};
    }
  for (FeedSlotState& s : waitSlotList)
    if (!s.animal) {
      animalWaitList.emplace_back(animal);
      s.animal = animal;
      return AllocFeedInfo{this, s.slotIndex, s.point, false};
    }
  return std::nullopt;
}

void FeedBucket::ClearFeedWaitSlot(int slotIndex) {
  if (slotIndex >= 0 && slotIndex < static_cast<int>(waitSlotList.size())) waitSlotList[slotIndex].animal = nullptr;
}

void FeedBucket::FeedFinish(Animal* animal, const AllocFeedInfo& info) {
  (void)animal;
  if (info.slotIndex < 0 || info.slotIndex >= static_cast<int>(eatSlotList.size())) return;
  FeedSlotState& eat = eatSlotList[info.slotIndex];
  eat.animal = nullptr;
  eatCount = std::max(0, eatCount - 1);

  Animal* next = nullptr;
  while (!animalWaitList.empty() && !next) {
    next = animalWaitList.front().get();
    animalWaitList.erase(animalWaitList.begin());
  }
  if (!next) return;
  const int w = next->ClearFeedInfo();
  eat.animal = next;
  ++eatCount;
  next->UpdateFeedInfo(AllocFeedInfo{this, eat.slotIndex, eat.point, true});

  if (w < 0 || w >= static_cast<int>(waitSlotList.size())) return;
  // Close the gap: the first animal waiting farther out moves into the freed slot.
  const eng::Vec3 here = transform()->position();
  auto dist = [&](const FeedSlotState& s) {
    eng::GameObject* p = s.point.get();
    return p ? eng::math::Distance(p->transform()->position(), here) : 0.0f;
  };
  const float freed = dist(waitSlotList[w]);
  for (size_t i = static_cast<size_t>(w) + 1; i < waitSlotList.size(); ++i) {
    Animal* a = waitSlotList[i].animal.get();
    if (!a || dist(waitSlotList[i]) <= freed + 0.2f) continue;
    a->ClearFeedInfo();
    waitSlotList[w].animal = a;
    a->UpdateFeedInfo(AllocFeedInfo{this, w, waitSlotList[w].point, false});
    break;
  }
}

// ---------------------------------------------------------------- thrown items

void ThrowItem::Awake() {
  if (!rb) rb = GetComponent<eng::Rigidbody>();
  if (eng::Rigidbody* b = rb.get()) b->set_isKinematic(true);
}

void ThrowItem::ThrowRB(float rotate, Action ready, float throwSpdY, float throwSpdZ) {
  throwed = true;
  readyCallback = std::move(ready);
  if (StageManager* sm = StageManager::Find()) transform()->SetParent(sm->transform(), true);
  eng::Rigidbody* b = rb.get();
  if (!b) b = gameObject()->AddComponent<eng::Rigidbody>();
  rb = b;
  const float r1 = eng::Random::Range(0.9f, 1.1f), r2 = eng::Random::Range(0.9f, 1.1f);
  b->set_useGravity(false);  // its own, stronger fall below
  b->set_isKinematic(false);
  const eng::Vec3 v = eng::math::AngleAxis(rotate, eng::Vec3(0, 1, 0)) * eng::Vec3(0, r1 * throwSpdY, r2 * throwSpdZ);
  b->AddForce(v, eng::ForceMode::VelocityChange);
}

void ThrowItem::FixedUpdate() {
  eng::Rigidbody* b = rb.get();
  if (!b || b->isKinematic()) return;
  eng::Vec3 v = b->velocity();
  v.y -= kGravity * eng::Time::fixedDeltaTime;
  b->set_velocity(v);
}

void ThrowItem::Update() {
  eng::Rigidbody* b = rb.get();
  const float y = transform()->position().y;
  if (throwed && b && y < 1 && b->velocity().y > 0) {
    throwed = false;
    eng::Ref<ThrowItem> self(this);
    GameManager::instance()->Delay(0.8f, [self] {
      ThrowItem* t = self.get();
      if (!t) return;
      if (eng::Rigidbody* body = t->rb.get()) body->set_isKinematic(true);
      if (t->readyCallback) t->readyCallback();
    });
  }
  // A unit that fell to the ground is cleared away after a while.
  if (!vanishing_ && rb && y < 0.1f) {
    vanishing_ = true;
    eng::Ref<ThrowItem> self(this);
    GameManager::instance()->Delay(5.0f, [self] {
      if (ThrowItem* t = self.get()) eng::Destroy(t->gameObject());
    });
  }
}

void AnimalFeed::Throw(float rotate, Action readyAction, float throwSpdY, float throwSpdZ) {
  StopMove();
  readyCallback = std::move(readyAction);
  throwed = true;
  ThrowItem* ti = GetComponent<ThrowItem>();
  if (!ti) ti = gameObject()->AddComponent<ThrowItem>();
  eng::Ref<AnimalFeed> self(this);
  ti->ThrowRB(rotate, [self] {
    if (AnimalFeed* f = self.get()) f->ThrowFinished();
  }, throwSpdY, throwSpdZ);
}

void AnimalFeed::ThrowFinished() {
  eng::Ref<AnimalFeed> self(this);
  GameManager::instance()->Delay(0.8f, [self] {
    AnimalFeed* f = self.get();
    if (!f) return;
    f->gameObject()->ForEachComponentInChildren<eng::Collider>([&](eng::Collider* c) { c->set_enabled(false); }, true);
    if (eng::Collider* z = f->triggerCollider.get()) z->set_enabled(true);
    if (auto* b = f->GetComponent<eng::Rigidbody>()) b->set_isKinematic(true);
    f->ready = true;
    if (f->readyCallback) f->readyCallback();
  });
}

// ---------------------------------------------------------------- slots

void FeedBucketSlot::Awake() {
  pointList.clear();
  for (eng::Transform* c : transform()->children()) pointList.emplace_back(c->gameObject());
}

eng::GameObject* FeedBucketSlot::GetPoint(int index) const {
  if (index < 0 || index >= static_cast<int>(pointList.size())) return nullptr;
  return pointList[index].get();
}

eng::GameObject* FeedBucketSlot::AllocAnimal(Animal* animal) {
  eatAnimal = animal;
  return GetPoint(0);
}

}  // namespace farm
