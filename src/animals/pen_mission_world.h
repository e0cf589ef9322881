#pragma once
// The daily-mission draw's view of the running farm, answered from the stages
// and their pens: which stage is current, which pens are bought and can take
// more animals, and the kind each sells. The feed worker centres have no
// answers yet (none is built): they count as locked with nothing to offer.
#include <vector>

#include "data/table_mission_world.h"

namespace farm {

class Stage;

class PenMissionWorld : public MissionWorldQuery {
 public:
  int CurrentStageNo() const override;
  bool StageExists(int stageNo) const override;
  bool GetAnimalBuyEnable(int stageNo, int amount) const override;
  bool IsFeedWorkerCenterUnlocked(int) const override { return false; }
  int FeedCenterHireEnable(int) const override { return 0; }
  int FeedCenterUpgradeSpeedEnable(int) const override { return 0; }
  int FeedCenterUpgradeCapEnable(int) const override { return 0; }
  void GetAnimalHouses(int stageNo, int amount, std::vector<House>& out) const override;

 private:
  static Stage* StageAt(int stageNo);
};

}  // namespace farm
