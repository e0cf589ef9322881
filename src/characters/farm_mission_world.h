#pragma once
// The running farm answering the daily-mission draw: stages, their pens and
// their keepers' centres (installed by the game's root).
#include "data/table_mission_world.h"

namespace farm {

class FarmMissionWorld : public MissionWorldQuery {
 public:
  int CurrentStageNo() const override;
  bool StageExists(int stageNo) const override;
  bool GetAnimalBuyEnable(int stageNo, int amount) const override;
  bool IsFeedWorkerCenterUnlocked(int stageNo) const override;
  int FeedCenterHireEnable(int stageNo) const override;
  int FeedCenterUpgradeSpeedEnable(int stageNo) const override;
  int FeedCenterUpgradeCapEnable(int stageNo) const override;
  void GetAnimalHouses(int stageNo, int amount, std::vector<House>& out) const override;
};

}  // namespace farm
