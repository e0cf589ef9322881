// The daily-mission list on the screen: opened from the HUD and collected with
// taps, as the player does it.
#include <gtest/gtest.h>

#include "core/time_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "progression/daily_mission_manager.h"
#include "support/headless_world.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_daily_mission.h"
#include "ui/ui_popup_manager.h"

namespace farm {
namespace {

using test::HeadlessWorld;

constexpr int kSell5 = 2;  // pays 5 gems

struct MissionScreen {
  HeadlessWorld world;
  MissionScreen() {
    // The welcome sign, open from the start, opens the missions on the test farm.
    DailyMissionManager::instance()->unlockFacilityNo = 1099;
    EXPECT_TRUE(world.Start()) << world.error;
    popups()->ClosePopupAll();
    UserDailyMissionInfo info;
    info.day = TimeManager::instance()->GetCurrentDay();
    UserMissionRecord r;
    r.index = kSell5;
    r.missionType = static_cast<int>(MissionType::SELL);
    r.score = 5;
    r.state = 1;
    info.missionList.push_back(r);
    UserDataManager::instance()->SetDailyMissionInfo(info);
  }
  UIPopupManager* popups() const { return UIManager::instance()->GetPopupManager(); }
  UIPopupDailyMission* list() const { return popups()->Pop_DailyMission.get(); }
  void Tap(eng::GameObject* go) {
    world.scene().GetSystem<eng::UISystem>()->ForceLayout();
    eng::UIRect r = go->GetComponent<eng::RectTransform>()->screenBounds();
    const eng::Vec2 at = r.min() + r.size() * 0.5f;
    eng::Input::PushPointer({eng::PointerEvent::Type::Down, 1, at});
    world.Step();
    eng::Input::PushPointer({eng::PointerEvent::Type::Up, 1, at});
    world.Step(2);
  }
  int State() const { return UserDataManager::instance()->GetDailyMissionInfo()->missionList.front().state; }
};

TEST(MissionScreen, TheHudButtonOpensTheListAndTheClaimTapPaysOnce) {
  MissionScreen s;
  UIFront* front = UIManager::instance()->GetFrontUI();
  ASSERT_TRUE(front->buttonMission->activeSelf());
  s.Tap(front->buttonMission.get());
  ASSERT_TRUE(s.popups()->IsOpen(s.list()));
  s.world.Run(0.6);  // the intro has played
  UIItemDailyMissionInfo* row = s.list()->items.front().get();
  ASSERT_EQ(row->GetMissionIndex(), kSell5);
  ASSERT_TRUE(row->buttonGetReward->activeInHierarchy());
  EXPECT_EQ(row->textProgress->text, "5/5");

  const int gems = UserDataManager::instance()->Gem();
  eng::GameObject* claim = row->buttonGetReward.get();
  s.Tap(claim);
  EXPECT_EQ(s.State(), 2);
  EXPECT_EQ(UserDataManager::instance()->Gem(), gems + 5);
  EXPECT_FALSE(row->getReward->activeSelf());
  EXPECT_TRUE(row->complete->activeSelf());
  // The last reward of the day: the list now offers a fresh set.
  EXPECT_TRUE(s.list()->buttonRefresh->activeSelf());
  // The same place again pays nothing.
  s.Tap(claim);
  EXPECT_EQ(UserDataManager::instance()->Gem(), gems + 5);

  // The ad for a fresh set: drawn from the tables, all from nothing, the offer gone.
  EXPECT_TRUE(front->missionRefreshNoti->activeSelf());
  s.Tap(s.list()->buttonWatch.get());
  ASSERT_TRUE(s.world.RunUntil([&] { return s.State() == 0; }, 20));
  const std::vector<UserMissionRecord> fresh = UserDataManager::instance()->GetDailyMissionInfo()->missionList;
  ASSERT_FALSE(fresh.empty());
  for (const UserMissionRecord& r : fresh) {
    EXPECT_EQ(r.score, 0);
    EXPECT_EQ(r.state, 0);
  }
  EXPECT_FALSE(s.list()->buttonRefresh->activeSelf());
  EXPECT_FALSE(front->missionRefreshNoti->activeSelf());
  EXPECT_EQ(s.list()->shownRows(), fresh.size());
}

TEST(MissionScreen, WalkingAwayClosesTheList) {
  MissionScreen s;
  s.popups()->Open_DailyMission(false, nullptr, nullptr);
  s.world.Run(0.5);
  s.world.Steer(eng::Vec2(0, 1));
  ASSERT_TRUE(s.world.RunUntil([&] { return !s.popups()->IsOpen(s.list()); }, 2));
  s.world.Release();
}

}  // namespace
}  // namespace farm
