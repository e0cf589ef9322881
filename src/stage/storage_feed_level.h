#pragma once
// One bay of a barn: hidden, waiting to be bought, or working. A working bay
// makes feed units one by one on its refill time, up to its capacity and its
// number of feed points, and lays each on the next free point.
#include <vector>

#include "core/prefab_manager.h"
#include "stage/storage_level_unlock.h"

namespace farm {

class FacilityBarn;
class FeedItem;

class StorageFeedLevel : public StorageLevel {
 public:
  eng::Ref<eng::GameObject> feedPointBase;       // parent of the feed points
  eng::Ref<FacilityBarn> barn;                   // set by SetInfo
  PrefabRef feedPrefab;                          // the unit it makes
  std::vector<eng::Ref<FeedItem>> feedAllocList; // units lying in the bay, oldest first
  eng::RoutineHandle produceCo;
  std::vector<eng::Ref<eng::GameObject>> feedPointList;  // children of feedPointBase
  int maxAmount = 0;      // capacity
  float produceTime = 0;  // seconds per unit

  void Awake() override;
  // Shown again while working (its barn was hidden meanwhile): production resumes.
  void OnEnable() override;

  void SetInfo(FacilityBarn* barn, int index, int lv, const PrefabRef& feed, LevelCallback unlockComplete,
               float expRate);
  // Working: shown, and producing unless it already is.
  void SetUnLock() override;
  void SetFeedInfo(int amount, float time);
  // The newest unit, or null. The player's farmer moves on to the barn's next
  // bay with feed when this one is empty; workers only take from their own.
  FeedItem* GetFeed(bool isMyPlayer);
  int GetFeedAmount() const;
  bool IsProducing() const { return producing_; }
  // Collects the feed points again (a builder that adds them after creation).
  void CollectFeedPoints();

 private:
  void StartProduction();
  eng::Routine Produce();
  void MakeUnit();
  void DropDead();
  bool producing_ = false;
};

}  // namespace farm
