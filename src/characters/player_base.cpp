#include "characters/player_base.h"

#include <algorithm>

#include "core/game_config_manager.h"
#include "core/ports.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "stage/game_play_manager.h"
#include "core/interval_timer.h"
#include "core/time_manager.h"
#include "data/table_enums.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/time/time.h"
#include "stage/storage_feed_level.h"

namespace farm {


namespace {

const GameConfigManager* Config() {
  return GameConfigManager::Find();
}
float FeedPickupDuration() { return Config() ? Config()->feedPickupDuration : 0.3f; }
float FeedPickupInterval() { return Config() ? Config()->feedPickupInverval : 0.1f; }
float FeedPutInterval() { return Config() ? Config()->feedPutInverval : 1.0f; }
float ProductPickupDuration() { return Config() ? Config()->productPickupDuration : 0.3f; }
float ProductPutInterval() { return Config() ? Config()->productPutInterval : 0.1f; }

// Turns about the vertical axis only, towards a point.
void FaceTowards(eng::Transform* self, const eng::Vec3& point) {
  eng::Vec3 d = point - self->position();
  d.y = 0;
  if (glm::dot(d, d) < 1e-8f) return;
  self->setRotation(eng::math::YawRotation(d));
}

}  // namespace

// ---------------------------------------------------------------- flights

CarryFlight::CarryFlight(const eng::Vec3& start, const eng::Vec3& target, double seconds, const eng::AnimationCurve* curve)
    : from(start), to(target), duration(seconds > kMinDuration ? seconds : kMinDuration), hop(curve) {}

CarryFlight::CarryFlight(const eng::Vec3& start, const eng::Vec3& target, double seconds,
                         const eng::AnimationCurve* curve, eng::Component* owner)
    : CarryFlight(start, target, seconds, curve) {
  hopOwner = eng::Ref<eng::Component>(owner);
  hopOwned = true;
}

bool CarryFlight::Step(eng::Transform& t, double dt) {
  if (dt > 0) elapsed += dt;
  const float u = static_cast<float>(elapsed / duration);
  const bool landed = elapsed >= duration;
  eng::Vec3 p = to;
  if (!landed) {
    p = eng::math::Lerp(from, to, u);
    if (hop && (!hopOwned || hopOwner.get())) p.y += kHopHeight * hop->Evaluate(u);
  }
  t.setLocalPosition(p);
  t.setLocalRotation(eng::math::Slerp(t.localRotation(), eng::math::Identity(), eng::math::Clamp01(u)));
  return landed;
}

// ---------------------------------------------------------------- feed item

void FeedItem::MoveTarget(float duration, const eng::Vec3& target, const eng::AnimationCurve& hop,
                          eng::Component* hopOwner, Landed finish) {
  StopMove();
  moveTarget_ = target;
  moveFinish_ = std::move(finish);
  flying_ = true;
  eng::Ref<FeedItem> self(this);
  moveCo_ = StartRoutine(FlyCarried(self, CarryFlight(transform()->localPosition(), target, duration, &hop, hopOwner), KeepAlways{},
                                    [self] {
                                      if (FeedItem* f = self.get()) {
                                        f->moveCo_ = {};
                                        f->Land();
                                      }
                                    }));
  // Refused on a hidden hand: no flight to watch, it lands at once.
  if (!moveCo_ && flying_) Land();
}

void FeedItem::Land() {
  flying_ = false;
  transform()->setLocalPosition(moveTarget_);
  Landed finish = std::move(moveFinish_);
  moveFinish_ = nullptr;
  if (finish) finish(*this);
}

void FeedItem::OnDisable() {
  if (!flying_) return;
  moveCo_ = {};
  Land();
}

void FeedItem::StopMove() {
  if (moveCo_) StopRoutine(moveCo_);
  moveCo_ = {};
  flying_ = false;
  moveFinish_ = nullptr;
}

void FeedItem::Throw(float rotate, Action ready, float, float) {
  // Without the animals' own feed the unit simply leaves the hand.
  transform()->SetParent(nullptr, true);
  transform()->setRotation(eng::math::AngleAxis(rotate, eng::Vec3(0, 1, 0)));
  if (ready) ready();
  eng::Destroy(gameObject());
}

// ---------------------------------------------------------------- set-up

void PlayerBase::Awake() {
  if (!animator) animator = gameObject()->GetComponentInChildren<eng::Animator>(true);
  if (feedMaxAlert) isMyPlayer = true;
  if (DisplayStack* s = HandStack()) s->Init(this);
  if (DisplayStack* s = BackStack()) s->Init(this);
}

double PlayerBase::Now() { return TimeManager::instance()->GetScaledGameTime(); }

DisplayStack* PlayerBase::HandStack() const {
  eng::GameObject* h = Rhand.get();
  return h ? h->GetComponent<DisplayStack>() : nullptr;
}

DisplayStack* PlayerBase::BackStack() const {
  eng::GameObject* b = Back.get();
  return b ? b->GetComponent<DisplayStack>() : nullptr;
}

void PlayerBase::HapticTick() const {
  if (isMyPlayer) GamePlayManager::instance()->HapticTick();
}

void PlayerBase::TutorialNext(int step) const {
  if (isMyPlayer) Ports::tutorial().Next(step);
}

void PlayerBase::UpdateMissionRecord(int type) const {
  if (isMyPlayer) Ports::mission().UpdateMissionRecord(type, 1, 0, 0);
}

void PlayerBase::BroadcastProductMax(int on) const { GameMessageProcess::Send(MessageDefine::PlayerProductMax, on); }

void PlayerBase::ShowAlertAbove(const eng::Ref<eng::GameObject>& alert, eng::GameObject* item) const {
  eng::GameObject* a = alert.get();
  if (!a || !item) return;
  eng::Vec3 p = a->transform()->position();
  p.y = item->transform()->position().y + 1.0f;
  a->transform()->setPosition(p);
  a->SetActive(true);
}

void PlayerBase::HideAlert(const eng::Ref<eng::GameObject>& alert) const {
  if (eng::GameObject* a = alert.get()) a->SetActive(false);
}

void PlayerBase::DropDeadFeed() {
  feedList.erase(std::remove_if(feedList.begin(), feedList.end(), [](const eng::Ref<FeedItem>& r) { return !r; }),
                 feedList.end());
}

void PlayerBase::DropDeadProducts() {
  animalProductList.erase(std::remove_if(animalProductList.begin(), animalProductList.end(),
                                         [](const eng::Ref<ProductItem>& r) { return !r; }),
                          animalProductList.end());
}

// ---------------------------------------------------------------- feed

void PlayerBase::GetFeed(StorageFeedLevel* storage) {
  StopFeed();
  if (!storage) return;
  getFeedCo = StartRoutine(GetFeedRun(storage));
}

void PlayerBase::StopFeed() {
  if (getFeedCo) StopRoutine(getFeedCo);
  getFeedCo = {};
}

eng::Routine PlayerBase::GetFeedRun(eng::Ref<StorageFeedLevel> storage) {
  IntervalTimer timer(Now());
  while (true) {
    if (timer.Tick(Now(), FeedPickupInterval())) {
      StorageFeedLevel* s = storage.get();
      if (!s) break;
      DropDeadFeed();
      if (CheckFeedAmount())
        if (FeedItem* feed = s->GetFeed(isMyPlayer)) AddFeed(feed);
    }
    co_await eng::NextFrame{};
  }
  getFeedCo = {};
}

void PlayerBase::AddFeed(FeedItem* item) {
  if (!item) return;
  DropDeadFeed();
  if (!CheckFeedAmount()) return;
  feedList.push_back(item);
  const int count = GetFeedAmount();
  if (count == 1) OnFeedFill();
  const bool full = count == maxFeedAmount;
  TutorialNext(kTutorialGetFeed);

  eng::Transform* hand = Rhand ? Rhand->transform() : transform();
  item->transform()->SetParent(hand, true);
  if (full) fullFeed_ = item;
  eng::Ref<PlayerBase> self(this);
  item->MoveTarget(FeedPickupDuration(), FeedSlot(count - 1), curve, this, [self](FeedItem& f) {
    PlayerBase* me = self.get();
    if (!me) return;
    // It may have been handed on while still flying.
    if (std::find(me->feedList.begin(), me->feedList.end(), &f) == me->feedList.end()) return;
    if (DisplayStack* s = me->HandStack()) s->AddStack(f.gameObject(), false);
    if (me->fullFeed_ == &f) {
      me->fullFeed_ = nullptr;
      me->ShowAlertAbove(me->feedMaxAlert, f.gameObject());
    }
  });
  HapticTick();
}

void PlayerBase::DoFeeding(FeedReceiver* bucket) {
  DropDeadFeed();
  if (!bucket || feedList.empty()) return;
  FaceTowards(transform(), bucket->transform()->position());
  StopFeeding();
  feedCo = StartRoutine(StartFeeding(bucket));
}

void PlayerBase::StopFeeding() {
  if (feedCo) StopRoutine(feedCo);
  feedCo = {};
}

eng::Routine PlayerBase::StartFeeding(eng::Ref<FeedReceiver> bucket) {
  IntervalTimer timer(Now());
  while (true) {
    if (timer.Tick(Now(), FeedPutInterval())) {
      FeedReceiver* b = bucket.get();
      if (!b) break;
      DropDeadFeed();
      if (feedList.empty()) {
        TutorialNext(kTutorialGiveFeed);
        break;
      }
      FeedItem* top = feedList.back().get();
      // The hand's own flight must not fight the bucket's.
      const bool wasFlying = top->flying();
      top->StopMove();
      if (!b->AddFeed(top)) {
        if (wasFlying) {
          top->transform()->setLocalPosition(FeedSlot(GetFeedAmount() - 1));
          if (DisplayStack* s = HandStack()) s->AddStack(top->gameObject(), true);
        }
      } else {
        feedList.pop_back();
        if (feedList.empty()) OnFeedEmpty();
        // The last unit in is the end of the step, even for a farmer who walks straight off.
        if (feedList.empty()) TutorialNext(kTutorialGiveFeed);
        if (DisplayStack* s = HandStack()) s->RemoveStack(top->gameObject());
        HapticTick();
        UpdateMissionRecord(static_cast<int>(MissionType::FILL_FEEDBOX));
        HideAlert(feedMaxAlert);
      }
    }
    co_await eng::NextFrame{};
  }
  feedCo = {};
}

void PlayerBase::DoFeeding(eng::Transform* animal, Action finish) {
  DropDeadFeed();
  if (feedList.empty()) return;
  isFeeding = true;
  FeedItem* top = feedList.back().get();
  feedList.pop_back();
  if (DisplayStack* s = HandStack()) s->RemoveStack(top->gameObject());
  HideAlert(feedMaxAlert);
  if (animal) FaceTowards(transform(), animal->position());
  top->StopMove();
  top->Throw(eng::math::Yaw(transform()->rotation()), [] {}, 3.0f, 1.5f);
  eng::Ref<PlayerBase> self(this);
  GameManager::instance()->Delay(FeedPutInterval(), [self, finish = std::move(finish)] {
    PlayerBase* me = self.get();
    if (!me) return;
    me->isFeeding = false;
    if (finish) finish();
  });
}

// ---------------------------------------------------------------- products

bool PlayerBase::AddAnimalProduct(ProductItem* item) {
  if (!item) return false;
  DropDeadProducts();
  if (!CheckAnimalProductAmount()) return false;
  animalProductList.push_back(item);
  if (isMyPlayer) {
    Ports::tutorial().RemoveAnimalProduct(item);
    if (GetAnimalProductAmount() == 1) BroadcastProductMax(1);
  }
  eng::Ref<PlayerBase> self(this);
  eng::Ref<ProductItem> product(item);
  eng::Transform* t = item->transform();
  t->SetParent(Back ? Back->transform() : transform(), true);
  CarryFlight flight(t->localPosition(), ProductSlot(GetAnimalProductAmount() - 1), ProductPickupDuration(), &curve);
  auto mine = [self, product] {
    PlayerBase* me = self.get();
    return me && std::find(me->animalProductList.begin(), me->animalProductList.end(), product) !=
                     me->animalProductList.end();
  };
  StartRoutine(FlyCarried(product, std::move(flight), mine, [self, product] {
    PlayerBase* me = self.get();
    ProductItem* p = product.get();
    if (!me || !p) return;
    me->HapticTick();
    if (std::find(me->animalProductList.begin(), me->animalProductList.end(), product) == me->animalProductList.end())
      return;
    if (DisplayStack* s = me->BackStack()) s->AddStack(p->gameObject(), false);
    if (me->GetAnimalProductAmount() == me->maxProductAmount && me->productMaxAlert) {
      me->ShowAlertAbove(me->productMaxAlert, p->gameObject());
      me->TutorialNext(kTutorialGetProduct);
    }
  }));
  return true;
}

void PlayerBase::StartThrowProduct(MaterialReceiver* storage, bool force) {
  DropDeadProducts();
  if (!storage || animalProductList.empty()) return;
  OnStopThrowProduct();
  throwProductCo = StartRoutine(ThrowProduct(storage, force));
  HideAlert(productMaxAlert);
}

void PlayerBase::OnStopThrowProduct() {
  if (throwProductCo) StopRoutine(throwProductCo);
  throwProductCo = {};
}

eng::Routine PlayerBase::ThrowProduct(eng::Ref<MaterialReceiver> storage, bool force) {
  int index = GetAnimalProductAmount() - 1;
  IntervalTimer timer(Now());
  while (true) {
    if (timer.Tick(Now(), ProductPutInterval())) {
      MaterialReceiver* s = storage.get();
      if (!s) break;
      // Other routines share the list: re-read it every step.
      index = std::min(index, GetAnimalProductAmount() - 1);
      if (index >= 0) {
        ProductItem* item = animalProductList[static_cast<size_t>(index)].get();
        if (!item) {
          animalProductList.erase(animalProductList.begin() + index);
          --index;
        } else if (!s->CheckStage(item->GetStage())) {
          --index;
        } else {
          const bool accepted = s->AddMaterial(item, [] {});
          if (accepted || force) {
            if (!accepted) item->ThrowToHouse();
            animalProductList.erase(animalProductList.begin() + index);
            --index;
            if (DisplayStack* b = BackStack()) b->RemoveStack(item->gameObject());
          }
        }
        HapticTick();
        UpdateMissionRecord(static_cast<int>(MissionType::TRANSFER_RESOURCE));
      }
      if (index < 0) {
        DropDeadProducts();
        for (size_t i = 0; i < animalProductList.size(); ++i)
          animalProductList[i]->transform()->setLocalPosition(ProductSlot(static_cast<int>(i)));
        throwProductCo = {};
        if (isMyPlayer) Ports::tutorial().SetMoveProduct();
        if (isMyPlayer && animalProductList.empty()) BroadcastProductMax(0);
        co_return;
      }
    }
    co_await eng::NextFrame{};
  }
  throwProductCo = {};
}

void PlayerBase::ThrowProductToFoor() {
  DropDeadProducts();
  DisplayStack* back = BackStack();
  // Copy first: a product flying home may tell the carrier about it.
  std::vector<eng::Ref<ProductItem>> items;
  items.swap(animalProductList);
  for (const eng::Ref<ProductItem>& r : items) {
    ProductItem* p = r.get();
    if (!p) continue;
    if (back) back->RemoveStack(p->gameObject());
    p->ThrowToHouse();
  }
  HideAlert(productMaxAlert);
  // Only the player's farmer drives the storages' drop markers.
  if (isMyPlayer) BroadcastProductMax(0);
}

}  // namespace farm
