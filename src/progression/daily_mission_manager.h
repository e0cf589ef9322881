#pragma once
// Daily missions: three small goals a day once the mission board is open. The
// manager opens the feature, draws the day's set (on the first start of a new
// day, on first opening and after an ad refresh), counts the loop's progress
// reports, completes missions and pays their rewards once.
#include <optional>

#include "core/ports.h"
#include "core/scene_singleton.h"
#include "data/table_enums.h"

namespace farm {

class DailyMissionManager : public SceneSingleton<DailyMissionManager>, public MissionPort {
 public:
  int selectMissionAmount = 3;  // missions per draw
  int unlockFacilityNo = 1021;  // the stage object whose unlocking opens the feature
  bool isUnlock = false;        // opened since the game started

  // Opens the feature if its stage object is unlocked and makes sure today's
  // missions exist; `initload` is the start-up's call (it shows the HUD buttons,
  // and a new day's set opens the list).
  using SceneSingleton<DailyMissionManager>::Load;
  bool Load(bool initload);
  // After each facility event: the first opening during play, with the buttons'
  // appearance, the list as the first popup and the starting gems.
  void CheckUnlock() override;
  // A new set now, every record back to 0.
  void RefreshDailyMission();
  void UpdateMissionRecord(int missionType, int score, int param01, int param02) override;
  // Sets the HUD badges; true when every reward was taken, so a refresh is offered.
  bool CheckMissionRefresh();

  struct Reward {
    PriceType type = PriceType::Gold;
    int amount = 0;  // 0 when the row pays in a kind that is not a currency
  };
  // Takes the reward of the mission of row `index` into the record; none when it
  // is not ready or was taken already, so a second tap pays nothing.
  std::optional<Reward> CollectReward(int index);
  // The mission of row `index` has its reward waiting (what the collect button shows).
  bool IsRewardReady(int index) const;

 private:
  void GrantStartingGems();
};

}  // namespace farm
