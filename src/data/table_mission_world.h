#pragma once
// What the daily-mission draw needs to know about the running farm. The stage,
// animal-house and worker-centre code implements it and plugs it into
// TableDataManager::SetMissionWorld; without one, every feasibility test says no.
#include <vector>

namespace farm {

class MissionWorldQuery {
 public:
  virtual ~MissionWorldQuery() = default;

  // The saved current stage number (1-based).
  virtual int CurrentStageNo() const = 0;
  // A stage object exists at list position stageNo - 1.
  virtual bool StageExists(int stageNo) const = 0;
  // Some unlocked pen of the stage can still take `amount` animals.
  virtual bool GetAnimalBuyEnable(int stageNo, int amount) const = 0;

  // The stage's feed worker centre, and how many further steps it offers.
  virtual bool IsFeedWorkerCenterUnlocked(int stageNo) const = 0;
  virtual int FeedCenterHireEnable(int stageNo) const = 0;
  virtual int FeedCenterUpgradeSpeedEnable(int stageNo) const = 0;
  virtual int FeedCenterUpgradeCapEnable(int stageNo) const = 0;

  // One entry per animal house of the stage, in the stage's order.
  struct House {
    bool unlocked = false;
    bool buyRemain = false;  // the house can still take `amount` animals
    int animalIndex = 0;     // the kind its first board sells
  };
  // Appends (never clears) so the caller can reuse one list between draws.
  virtual void GetAnimalHouses(int stageNo, int amount, std::vector<House>& out) const = 0;
};

}  // namespace farm
