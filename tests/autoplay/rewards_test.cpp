// The bot takes what the HUD offers with taps only: the missions' rewards
// (button with its badge, Claim all, close) and the idle free gold (bubble,
// then the offer's button).
#include <gtest/gtest.h>

#include <optional>

#include "autoplay/autoplay.h"
#include "autoplay/autoplay_ui.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/table_enums.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "progression/daily_mission_manager.h"
#include "support/headless_world.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_daily_mission.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popups.h"

namespace farm {
namespace {

// The test farm's welcome sign opens during load; test mission rows 1 (carry
// 10, 100 gold) and 3 (carry 20).
constexpr int kSign = 1099, kCarry10 = 1, kCarry20 = 3;

UIPopupManager* Popups() { return UIManager::instance()->GetPopupManager(); }

int StateOf(int index) {
  std::optional<UserDailyMissionInfo> info = UserDataManager::instance()->GetDailyMissionInfo();
  if (info)
    for (const UserMissionRecord& r : info->missionList)
      if (r.index == index) return r.state;
  return -1;
}

UserMissionRecord Rec(int index, int score) {
  UserMissionRecord r;
  r.index = index;
  r.missionType = static_cast<int>(MissionType::TRANSFER_RESOURCE);
  r.score = score;
  return r;
}

TEST(BotRewards, ClaimsAFinishedMissionInTheListAndClosesIt) {
  DailyMissionManager::instance();  // made by the world; the board is set before it starts
  test::HeadlessWorld w;
  DailyMissionManager::instance()->unlockFacilityNo = kSign;
  ASSERT_TRUE(w.Start()) << w.error;
  UserDailyMissionInfo info;
  info.day = TimeManager::instance()->GetCurrentDay();
  info.missionList = {Rec(kCarry10, 4), Rec(kCarry20, 0)};
  UserDataManager::instance()->SetDailyMissionInfo(info);
  Popups()->ClosePopupAll();
  Ports::mission().UpdateMissionRecord(static_cast<int>(MissionType::TRANSFER_RESOURCE), 6, 0, 0);
  ASSERT_EQ(StateOf(kCarry10), 1);
  ASSERT_TRUE(UIManager::instance()->GetFrontUI()->missionClearNoti->activeInHierarchy());

  Autoplay* bot = Autoplay::Create(w.scene());
  const int tapsBefore = UITap::Of(w.scene())->taps();
  ASSERT_TRUE(w.RunUntil([] { return StateOf(kCarry10) == 2; }, 40)) << "never claimed";
  EXPECT_GE(UITap::Of(w.scene())->taps(), tapsBefore + 2) << "the button, then the claim";
  EXPECT_EQ(StateOf(kCarry20), 0) << "an open mission stays open";
  ASSERT_TRUE(w.RunUntil([] { return !Popups()->IsOpen(Popups()->Pop_DailyMission.get()); }, 10)) << "list left open";
  EXPECT_FALSE(UIManager::instance()->GetFrontUI()->missionClearNoti->activeInHierarchy());
  EXPECT_EQ(bot->rewards().missionsClaimed(), 1);
  // Nothing more to claim: the bot goes back to the farm and leaves the button alone.
  w.Run(10);
  EXPECT_EQ(bot->rewards().missionsClaimed(), 1);
  EXPECT_FALSE(bot->rewards().active());
}

TEST(BotRewards, TakesTheIdleFreeGold) {
  test::HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  UIFront* front = UIManager::instance()->GetFrontUI();
  ASSERT_TRUE(w.RunUntil([&] { return front->freeGoldShowing(); }, 200)) << "no offer";
  Autoplay* bot = Autoplay::Create(w.scene());
  ASSERT_TRUE(w.RunUntil([&] { return bot->rewards().freeGoldTaken() == 1; }, 20)) << "offer not taken";
  EXPECT_FALSE(Popups()->IsOpen(Popups()->Pop_FreeGold.get()));
  bool logged = false;
  for (const auto& e : bot->log()) logged = logged || e.what == "take free gold";
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace farm
