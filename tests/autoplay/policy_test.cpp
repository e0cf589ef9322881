// What the bot buys next on the test farm: the cheaper of two open locks
// first, the gate to the next farm like any other lock, and once through it
// the bot plays on the new farm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "data/user_data_manager.h"
#include "stage/stage_object_base.h"
#include "support/headless_world.h"

namespace farm {
namespace {

bool Unlocked(int index) {
  const auto rec = UserDataManager::instance()->GetStageObjectInfo(index);
  return rec && rec->state == 1;
}

std::string Log(const Autoplay& bot) {
  std::string s;
  for (const auto& e : bot.log()) s += std::to_string(e.t) + " " + e.what + "\n";
  return s;
}

// The first farm opened up to its gate (100), the pen beyond it (100) on the second.
void OpenUpToTheGate(test::HeadlessWorld& w) {
  for (int i : {1001, 1002, 1003, 1004, 1005, 1006}) w.object(i)->UnlockCheat();
  w.Run(10);
}

TEST(BotPolicy, GoesThroughTheGateAndPlaysOnTheNextFarm) {
  test::HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  OpenUpToTheGate(w);
  ASSERT_FALSE(Unlocked(1091));
  UserDataManager::instance()->AddGold(250 - UserDataManager::instance()->Gold());
  Autoplay* bot = Autoplay::Create(w.scene());
  ASSERT_TRUE(w.RunUntil([] { return Unlocked(1091); }, 90)) << Log(*bot);
  ASSERT_TRUE(w.RunUntil([] { return UserDataManager::instance()->StageNo() == 2; }, 30)) << Log(*bot);
  EXPECT_TRUE(w.RunUntil([] { return Unlocked(2001); }, 90)) << "the bot stayed behind the gate\n" << Log(*bot);
}

TEST(BotPolicy, PicksTheCheapestAffordableLockAndNothingItCannotPay) {
  test::HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  OpenUpToTheGate(w);
  struct Case {
    int gold;
    int expected;  // the lock chosen; 0 none
  };
  // Only the gate (100) is open to pay into now.
  for (const Case c : {Case{99, 0}, Case{100, 1091}, Case{5000, 1091}}) {
    SCOPED_TRACE(c.gold);
    std::vector<BotGoal> avoid;
    BotGoal g = BotPlanner::Next(w.scene(), w.PadOf(1091), c.gold, avoid);
    if (c.expected == 0) {
      EXPECT_FALSE(g.valid() && g.kind == BotGoal::Kind::PayLock) << g.Describe();
    } else {
      ASSERT_TRUE(g.valid());
      EXPECT_EQ(g.kind, BotGoal::Kind::PayLock) << g.Describe();
      EXPECT_EQ(g.index, c.expected);
    }
  }
}

}  // namespace
}  // namespace farm
