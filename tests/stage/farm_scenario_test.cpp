// Whole-game scenarios on the test farm: a new player walks with the joystick,
// picks up the starting gold, pays into the first building and sees the next
// one revealed; a restart keeps everything paid.
#include <gtest/gtest.h>

#include "characters/player.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "stage/facility.h"
#include "stage/gold_use_process.h"
#include "stage/stage_init_gold.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_lock.h"
#include "support/headless_world.h"

namespace farm {
namespace {

using test::HeadlessWorld;
using test::HeadlessWorldOptions;

int Gold() { return UserDataManager::instance()->Gold(); }
std::optional<UserStageObjectInfo> Record(int index) { return UserDataManager::instance()->GetStageObjectInfo(index); }
bool Unlocked(int index) {
  const auto r = Record(index);
  return r && r->state == 1;
}

TEST(FarmScenario, NewPlayerCollectsGoldOpensTheFirstBuildingAndSeesTheNext) {
  std::string dir;
  {
    HeadlessWorld w;
    ASSERT_TRUE(w.built()) << w.error;
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    ASSERT_NE(w.player(), nullptr);
    Facility* hen = w.facility(1002);
    Facility* shed = w.facility(1003);
    ASSERT_TRUE(hen && shed);
    EXPECT_FALSE(hen->gameObject()->activeSelf()) << "hidden until the gold is collected";
    EXPECT_EQ(Gold(), 0);

    // Walk onto the pile.
    ASSERT_TRUE(w.WalkTo(w.object(1001)->transform()->position(), 10, 0.6f));
    w.Step(2);
    EXPECT_EQ(Gold(), 500);
    EXPECT_TRUE(UserDataManager::instance()->IsStageObjectRemove(1001));

    // The camera shows the hen house; it is then shown with its price.
    ASSERT_TRUE(w.RunUntil([&] { return hen->gameObject()->activeSelf(); }, 6));
    ASSERT_TRUE(w.RunUntil([&] { return w.stages()->IsEventWait(); }, 6));
    EXPECT_TRUE(hen->GetLock()->IsLockPriceState());
    EXPECT_EQ(hen->GetLock()->textPrice, "100");

    // Stand on its pad until it opens.
    ASSERT_TRUE(w.WalkTo(w.PadOf(1002)));
    ASSERT_TRUE(w.RunUntil([&] { return hen->IsUnlock(); }, 4));
    EXPECT_EQ(Gold(), 400);
    EXPECT_TRUE(Unlocked(1002));
    EXPECT_EQ(UserDataManager::instance()->EventIndex(), 1);
    EXPECT_GE(UserDataManager::instance()->Lv(), 2);

    // Walk off the pad, then the shed is revealed by its camera event.
    w.Steer(eng::Vec2(1, 0));
    w.Run(0.5);
    w.Release();
    EXPECT_FALSE(shed->gameObject()->activeSelf());
    ASSERT_TRUE(w.RunUntil([&] { return shed->gameObject()->activeSelf(); }, 6));
    ASSERT_TRUE(w.RunUntil([&] { return w.stages()->IsEventWait(); }, 6));
    EXPECT_TRUE(shed->GetLock()->IsLockPriceState());

    // Part of the shed's price: 400 of 1000.
    ASSERT_TRUE(w.WalkTo(w.PadOf(1003)));
    ASSERT_TRUE(w.RunUntil([&] { return Gold() == 0; }, 4));
    w.Run(0.5);
    EXPECT_FALSE(GoldUseProcess::instance()->IsRunning());
    ASSERT_TRUE(Record(1003));
    EXPECT_EQ(Record(1003)->goldAmount, 400);
    EXPECT_EQ(shed->GetLock()->textPrice, "600");
  }
  // A restart with the same data: everything paid is still paid.
  HeadlessWorldOptions o;
  o.dataDir = dir;
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  EXPECT_EQ(Gold(), 0);
  EXPECT_TRUE(w.facility(1002)->IsUnlock());
  EXPECT_FALSE(w.object(1001)->gameObject()->activeSelf()) << "the pile was used";
  Facility* shed = w.facility(1003);
  EXPECT_TRUE(shed->gameObject()->activeSelf());
  EXPECT_EQ(shed->GetLock()->textPrice, "600");
  // Walking over the old pile's place gives nothing.
  ASSERT_TRUE(w.WalkTo(eng::Vec3(0, 0, -8), 10, 0.6f));
  w.Step(5);
  EXPECT_EQ(Gold(), 0);
}

}  // namespace
}  // namespace farm
