// Facilities on the test farm: what load shows, reveals by events, level and
// animal requirements, the name panel, gates between stages.
#include <gtest/gtest.h>

#include "characters/player.h"
#include "core/game_message_process.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "stage/facility.h"
#include "stage/facility_door.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "support/headless_world.h"

namespace farm {
namespace {

using test::HeadlessWorld;
using test::HeadlessWorldOptions;

std::optional<UserStageObjectInfo> Record(int index) { return UserDataManager::instance()->GetStageObjectInfo(index); }
bool Saved(int index) { return Record(index) && Record(index)->state == 1; }

class Facilities : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(w.Start()) << w.error; }
  bool Shown(int index) const { return w.facility(index)->gameObject()->activeSelf(); }
  bool CameraFree() { return w.stages()->IsEventWait(); }
  HeadlessWorld w;
};

TEST_F(Facilities, LoadShowsWhatTheSaveAndTablesSay) {
  // Openers locked: hidden. Free with nothing in the way: opened during load.
  EXPECT_FALSE(Shown(1002));
  EXPECT_FALSE(Shown(1003));
  EXPECT_TRUE(w.facility(1099)->IsUnlock());
  EXPECT_TRUE(Saved(1099));
  // An animal requirement shows the count, and the pad stays usable.
  StageObjectLock* coop = w.facility(1006)->GetLock();
  EXPECT_TRUE(Shown(1006));
  EXPECT_EQ(coop->state(), StageObjectLock::State::Animal);
  EXPECT_EQ(coop->textAnimalAmount, "0/2");
  EXPECT_TRUE(coop->contact->enabled());
  // A gate is in view whatever its opener, with its own lock.
  EXPECT_TRUE(Shown(1091));
  EXPECT_TRUE(w.facility(1091)->GetLock()->IsLockPriceState());
  EXPECT_TRUE(static_cast<FacilityDoor*>(w.facility(1091))->door->activeSelf());
  // The farmer starts on the current stage's start point.
  EXPECT_NEAR(w.PlayerPosition().z, -12, 0.01);
  EXPECT_TRUE(CameraFree());
}

TEST_F(Facilities, ChainIsRevealedOneEventAtATimeAndLevelGatesTheTower) {
  UserDataManager* udm = UserDataManager::instance();
  w.facility(1002)->UnlockCheat();
  ASSERT_TRUE(w.RunUntil([&] { return Shown(1003) && CameraFree(); }, 10));
  // The shed (1000) opens the free hut, which opens at once and opens the tower;
  // the tower wants level 4 and stays hidden.
  udm->AddGold(1000);
  const int shown = w.stages()->eventsShown();
  EXPECT_FALSE(Saved(1004)) << "the level-ups on the way do not open it before the shed";
  ASSERT_TRUE(w.WalkTo(w.PadOf(1003)));
  ASSERT_TRUE(w.RunUntil([&] { return w.facility(1003)->IsUnlock(); }, 4));
  EXPECT_EQ(udm->Lv(), 3);
  EXPECT_TRUE(Saved(1004));
  EXPECT_FALSE(Shown(1004)) << "its reveal waits for the camera";
  ASSERT_TRUE(w.RunUntil([&] { return Shown(1004); }, 6));
  EXPECT_TRUE(w.facility(1004)->IsUnlock());
  ASSERT_TRUE(w.RunUntil([&] { return CameraFree(); }, 6));
  EXPECT_EQ(w.stages()->eventsShown(), shown + 1);
  EXPECT_FALSE(Shown(1005));
  w.Run(3);
  EXPECT_FALSE(Shown(1005));
  // Enough experience for level 4: the level-up message reveals it.
  const float prevExp = udm->Exp();
  const int prevLv = udm->Lv();
  udm->AddExp(300);  // 1000 + 300 passes level 4's 1250
  w.stages()->HudSetExp(prevExp, prevLv);
  EXPECT_EQ(udm->Lv(), 4);
  ASSERT_TRUE(w.RunUntil([&] { return Shown(1005); }, 6));
  ASSERT_TRUE(w.RunUntil([&] { return CameraFree(); }, 6));
  EXPECT_TRUE(w.facility(1005)->GetLock()->IsLockPriceState());
  EXPECT_EQ(w.facility(1005)->GetLock()->textPrice, "50");
}

TEST_F(Facilities, AnimalsBoughtTurnTheLockToItsPrice) {
  UserDataManager::instance()->AddAnimal(1, 2);
  GameMessageProcess::Send(MessageDefine::AddAnimal);
  Facility* coop = w.facility(1006);
  ASSERT_TRUE(w.RunUntil([&] { return coop->GetLock()->IsLockPriceState(); }, 1));
  EXPECT_EQ(coop->GetLock()->textPrice, "60");
  // The camera visits it; the unlock-ready step puts it on the build list 1.3 s later.
  ASSERT_TRUE(w.RunUntil([&] { return !CameraFree(); }, 1));
  ASSERT_TRUE(w.RunUntil([&] { return w.stages()->IsBuildEnable(coop); }, 8));
}

TEST_F(Facilities, UnlockedDuringTheReadyDelayStaysOffTheBuildList) {
  UserDataManager::instance()->AddAnimal(1, 2);
  GameMessageProcess::Send(MessageDefine::AddAnimal);
  Facility* coop = w.facility(1006);
  // Wait for the event's arrival (the open animation), then open it at once.
  ASSERT_TRUE(w.RunUntil([&] { return !coop->GetLock()->lastOpenClip().empty(); }, 6));
  coop->UnlockCheat();
  w.Run(2);
  EXPECT_FALSE(w.stages()->IsBuildEnable(coop));
}

TEST_F(Facilities, HideMessageHidesAndRevealMessageChecks) {
  GameMessageProcess::Send(MessageDefine::SetFacilityState, 1006, 0);
  EXPECT_FALSE(Shown(1006));
  // A gate ignores the hiding message.
  GameMessageProcess::Send(MessageDefine::SetFacilityState, 1091, 0);
  EXPECT_TRUE(Shown(1091));
  // Revealing a facility whose opener is still locked does nothing.
  GameMessageProcess::Send(MessageDefine::SetFacilityState, 1003, 1);
  w.Run(4);
  EXPECT_FALSE(Shown(1003));
  EXPECT_TRUE(CameraFree());
}

TEST_F(Facilities, NamePanelFollowsTheInformationZone) {
  w.facility(1002)->UnlockCheat();  // the shed is next
  Facility* hen = w.facility(1002);
  EXPECT_FALSE(hen->facilityInfo().held) << "given back on unlock";
  Facility* shed = w.facility(1003);
  ASSERT_TRUE(w.RunUntil([&] { return Shown(1003) && CameraFree(); }, 10));
  // Outside the tutorial the reveal shows the name; leaving the camera hides it.
  EXPECT_TRUE(shed->facilityInfo().held);
  EXPECT_FALSE(shed->facilityInfo().shown);
  shed->OnInfoStart(shed->facilityinfoUIPos);
  EXPECT_TRUE(shed->facilityInfo().shown);
  EXPECT_EQ(shed->facilityInfo().text, "Shed");
  EXPECT_EQ(shed->facilityInfo().icon, "Icon_Shed");
  shed->HideFacilityInfo();
  EXPECT_TRUE(shed->facilityInfo().shown) << "the player still stands in the zone";
  shed->OnInfoFinish();
  EXPECT_FALSE(shed->facilityInfo().shown);
}

TEST_F(Facilities, NameComesFromTheLanguageTable) {
  Facility* hen = w.facility(1002);
  hen->ShowFacilityInfo();
  EXPECT_EQ(hen->facilityInfo().nameLocalize, 12002);
  EXPECT_FALSE(hen->facilityInfo().text.empty());
}

TEST(Gates, GateMakesTheNextStageCurrentAndTheLastOneLeadsNowhere) {
  std::string dir;
  {
    HeadlessWorld w;
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    FacilityDoor* gate = static_cast<FacilityDoor*>(w.facility(1091));
    gate->UnlockCheat();
    EXPECT_EQ(UserDataManager::instance()->StageNo(), 2);
    EXPECT_TRUE(gate->openEffect->activeSelf());
    w.Run(3.2);
    EXPECT_FALSE(gate->door->activeSelf());
    EXPECT_FALSE(gate->openEffect->activeSelf());
    ASSERT_TRUE(w.RunUntil([&] { return w.facility(2001)->gameObject()->activeSelf(); }, 8));
    // The last stage's gate opens but the stage stays.
    w.facility(2091)->UnlockCheat();
    EXPECT_EQ(UserDataManager::instance()->StageNo(), 2);
  }
  // Next start: on stage 2's start point.
  HeadlessWorldOptions o;
  o.dataDir = dir;
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  EXPECT_NEAR(w.PlayerPosition().z, 36 - 12, 0.01);
  EXPECT_EQ(w.player()->GetStageNo(), 2);
  EXPECT_FALSE(static_cast<FacilityDoor*>(w.facility(1091))->door->activeSelf());
}

}  // namespace
}  // namespace farm
