#include "stage/storage_feed_level.h"

#include <algorithm>

#include "stage/carry_items.h"
#include "core/time_manager.h"
#include "platform/core/game_object.h"
#include "stage/facility_barn.h"
#include "stage/stage_manager.h"

namespace farm {

void StorageFeedLevel::Awake() {
  StorageLevel::Awake();
  CollectFeedPoints();
}

void StorageFeedLevel::OnEnable() {
  if (state() == State::Working) StartProduction();
}

void StorageFeedLevel::CollectFeedPoints() {
  feedPointList.clear();
  if (eng::GameObject* base = feedPointBase.get())
    for (eng::Transform* ch : base->transform()->children()) feedPointList.push_back(ch->gameObject());
}

void StorageFeedLevel::SetInfo(FacilityBarn* owner, int index, int level, const PrefabRef& feed,
                               LevelCallback unlockComplete, float rate) {
  barn = owner;
  objectIndex = index;
  lv = level;
  feedPrefab = feed;
  unlockCallback = std::move(unlockComplete);
  expRate = rate;
}

void StorageFeedLevel::SetFeedInfo(int amount, float time) {
  maxAmount = amount;
  produceTime = time;
}

void StorageFeedLevel::SetUnLock() {
  StorageLevel::SetUnLock();
  StartProduction();
}

void StorageFeedLevel::StartProduction() {
  // A routine ended by hiding the bay still leaves its handle set: ask the scheduler.
  if (producing_ && !(scene() && scene()->routines().IsRunning(produceCo))) producing_ = false;
  if (producing_ || !gameObject()->activeInHierarchy()) return;
  producing_ = true;
  produceCo = StartRoutine(Produce());
  if (!produceCo) producing_ = false;
}

int StorageFeedLevel::GetFeedAmount() const {
  int n = 0;
  for (const auto& f : feedAllocList)
    if (f) ++n;
  return n;
}

void StorageFeedLevel::DropDead() {
  const size_t before = feedAllocList.size();
  feedAllocList.erase(
      std::remove_if(feedAllocList.begin(), feedAllocList.end(), [](const eng::Ref<FeedItem>& f) { return !f; }),
      feedAllocList.end());
  const int lost = static_cast<int>(before - feedAllocList.size());
  if (lost > 0)
    if (FacilityBarn* b = barn.get()) b->AddAmount(-lost);
}

eng::Routine StorageFeedLevel::Produce() {
  double timer = 0;
  double last = TimeManager::instance()->GetScaledGameTime();
  while (true) {
    co_await eng::NextFrame{};
    const double now = TimeManager::instance()->GetScaledGameTime();
    timer += now - last;
    last = now;
    if (timer > produceTime) {
      // When the bay is full the timer restarts all the same, so a freed
      // place is filled at the next boundary.
      timer = 0;
      MakeUnit();
    }
  }
}

void StorageFeedLevel::MakeUnit() {
  DropDead();
  if (feedPointList.empty()) CollectFeedPoints();
  const int count = static_cast<int>(feedAllocList.size());
  if (count >= maxAmount || count >= static_cast<int>(feedPointList.size())) return;
  eng::GameObject* point = feedPointList[static_cast<size_t>(count)].get();
  if (!point || !scene()) return;
  eng::Transform* parent = StageManager::instance()->transform();
  eng::GameObject* unit = feedPrefab.Instantiate(*scene(), parent);
  if (!unit) return;
  unit->transform()->SetPositionAndRotation(point->transform()->position(), point->transform()->rotation());
  FeedItem* item = unit->GetComponent<FeedItem>();
  if (!item) item = unit->AddComponent<FeedItem>();
  feedAllocList.push_back(item);
  if (FacilityBarn* b = barn.get()) b->AddAmount(1);
}

FeedItem* StorageFeedLevel::GetFeed(bool isMyPlayer) {
  DropDead();
  if (!feedAllocList.empty()) {
    FeedItem* f = feedAllocList.back().get();
    feedAllocList.pop_back();
    if (FacilityBarn* b = barn.get()) b->AddAmount(-1);
    return f;
  }
  if (isMyPlayer)
    if (FacilityBarn* b = barn.get())
      if (StorageFeedLevel* next = b->GetNextFeedLevel(this)) return next->GetFeed(false);
  return nullptr;
}

}  // namespace farm
