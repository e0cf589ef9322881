#pragma once
// A worker centre: a building that hires workers of one kind (keepers or
// gatherers), owns them, and every half second pairs one idle worker with one
// job (the emptiest bucket asking for feed, or the next product stack in
// turn). Hires and the two upgrades are bought in its panel, which calls the
// operations below; a restart brings back the saved hires.
#include <vector>

#include "data/table_enums.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/carry_items.h"
#include "stage/facility.h"

namespace farm {

class Worker;
class WorkerRun;
struct TableWorkerUpgradeInfo;

// One purchase as the panel shows it.
struct WorkerOffer {
  bool available = false;  // the next level exists (and for upgrades, a worker is hired)
  int level = 0;           // workers hired, or the current level
  int price = 0;           // gold for the next step (0 when not available)
  float value = 0;         // capacity or speed after the next step (current when maxed)
};

class WorkerCenter : public Facility {
 public:
  static constexpr double kAllocInterval = 0.5;
  static constexpr float kUnlockQuietTime = 1.0f;
  static constexpr float kNextWaitDelay = 2.0f;

  struct FeedRequest {
    eng::Ref<FeedReceiver> bucket;
    int count = 0;  // its feed when it last asked
  };

  eng::Ref<eng::GameObject> workerPos;  // where workers appear, facing its way
  WorkerType workerType = WorkerType::None;
  eng::Ref<Worker> waitWorker;
  std::vector<eng::Ref<Worker>> workerList;  // hiring order
  std::vector<eng::Ref<WorkerRun>> workerIdleList;
  std::vector<eng::Ref<Worker>> workerListWildAnimal;
  std::vector<FeedRequest> requestFeedBucketList;  // emptiest first
  std::vector<eng::Ref<ProductItem>> requestProduceList;
  std::vector<eng::Ref<ProductSource>> productStackList;  // served in turn
  bool unlockFlag = false;
  bool openPopup = false;

  void Awake() override;
  void Start() override;
  void Update() override;

  void Load() override;
  void UnlockComplete() override;
  void UnlockReady() override;

  WorkerType GetWorkerType() const { return workerType; }
  int GetWorkerCount() const { return static_cast<int>(workerList.size()); }

  // A stage has one keepers' and one gatherers' centre that its pens and
  // products turn to; a centre that answers false is not that one.
  virtual bool ServesStage() const { return true; }

  // ---- the panel's operations ----
  bool Hire();
  void UpgradeCapacity();
  void UpgradeSpeed();
  int CheckHireEnable() const;
  int CheckUpgradeCapEnable() const;
  int CheckUpgradeSpeedEnable() const;
  WorkerOffer GetHireOffer() const;
  WorkerOffer GetCapacityOffer() const;
  WorkerOffer GetSpeedOffer() const;
  void OpenPopup();
  void ClosePopup();

  // ---- job sources ----
  void RequestFeed(FeedReceiver* bucket, int amount);
  void RemoveFeed(FeedReceiver* bucket);
  void AddProductStack(ProductSource* stack);
  void RequestProduce(ProductItem* product);
  void RemoveProduce(ProductItem* product);

  // ---- called by workers ----
  void AddIdleWorker(WorkerRun* job);
  // The stack with the most products (first of equals); null when all are empty.
  ProductSource* GetNextProductStack() const;
  // The nearest hired worker a raider may attack, or null.
  Worker* GetWildAnimalTarget(const eng::Vec3& pos) const;

  // One allocation (the half-second routine calls it).
  void Allocate();
  // The row in force for a saved level: the level kept at 1 or more and at the
  // last row there is (an edited record must not read past the table).
  const TableWorkerUpgradeInfo* LevelRow(int lv) const;
  // A saved level as it is used: at least 1 and at most the last level row.
  int KeptLevel(int lv) const;
  // The most workers the table can ever give this centre.
  int MaxWorkers() const;

 private:
  Worker* CreateWorker();
  void ConfigureWorker(Worker* w);
  void PrepareNextWait();
  void MakeWaitWorker();
  bool NextHireExists() const;
  // shot: the camera's worker shot, 0 a hire, 1 an upgrade.
  void ShowWorkerSequence(Worker* w, bool reopen, int shot = 0);
  int Consecutive(int fromLv, bool hire) const;
  double allocAcc_ = 0;
  double lastTick_ = -1;
  bool running_ = false;
  bool waitPending_ = false;
};

// A gatherers' building of its own that hires and upgrades like any centre
// but never becomes its stage's gatherers' centre: the stage's pens register
// their stacks and loose products with the plain centre, whichever of the two
// loads later.
class WorkerCenterProduce : public WorkerCenter {
 public:
  bool ServesStage() const override { return false; }
};

}  // namespace farm
