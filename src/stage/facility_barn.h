#pragma once
// The barn: once bought it holds a row of feed bays, the first working at once
// and each further one bought with gold. It gives every working bay the same
// capacity and refill time, counts the feed lying in them, and sends carriers
// that walk in to the nearest bay.
#include <string>
#include <vector>

#include "core/prefab_manager.h"
#include "stage/facility.h"

namespace eng {
class Collider;
}

namespace farm {

class PlayerBase;
class SignText;
class StorageFeedLevel;

class FacilityBarn : public Facility {
 public:
  static constexpr float kTriggerDelay = 1.0f;  // after the unlock, before carriers are served
  static constexpr int kBuildFeedStep = 2;      // the tutorial's barn step

  PrefabRef feedPrefab{"Prefab\\Item\\Feed", {}};  // the unit its bays make
  eng::Ref<SignText> textAmountLabel;                  // "current/capacity" (optional)
  std::string textAmount;                              // what it shows
  std::vector<eng::Ref<StorageFeedLevel>> levels;      // bays in order; bay i is level i + 1
  std::vector<eng::Ref<StorageFeedLevel>> levelActive; // working bays in order
  int currentAmount = 0;  // units lying in all bays
  int maxAmount = 0;      // capacity of one bay at the current level
  eng::Ref<eng::Collider> trigger;  // the carriers' zone (the barn's own collider when unset)

  void Awake() override;
  void OnDestroy() override;

  void Load() override;
  void UnlockComplete() override;

  void UpgradeStorage(int lv);
  void UpdateUnlockGold(int gold);
  void AddAmount(int amount);
  void UpgradeCapacity();
  void OnBarnMessage(const GameMessage& message);
  // Lays the bays out for the saved capacity level.
  void SetInfo();
  // The waiting bay again (a player level reached may make it buyable).
  void CheckStorageUnlock();

  // The working bay with the most feed (first on ties; the first when all are empty).
  eng::GameObject* GetWorkerTarget() const;
  // The working bay nearest to `pos` on the ground plane, among those within 1000.
  StorageFeedLevel* GetNearestFeed(const eng::Vec3& pos) const;
  // The first working bay other than `level` that holds feed.
  StorageFeedLevel* GetNextFeedLevel(const StorageFeedLevel* level) const;

  void OnEnterUpgrade() {}
  void OnExitUpgrade() {}
  void UpgradeFeed() {}

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

  // The saved capacity level, kept within the bays this barn has (the record
  // may have been edited); 0 while the barn has no record.
  int CapacityLv() const;
  // Refill time of its bays: the configured time less level 1's reduction.
  float RefillTime() const;
  // Collects the bays under the barn again (a builder that adds them later).
  void CollectLevels();

 private:
  void SetTriggerEnabled(bool on);
  void UpdateLabel();
  // Capacity of one bay at `lv`: the highest storage row at or below it.
  int AmountAt(int lv) const;
  int barnListener_ = 0;
};

}  // namespace farm
