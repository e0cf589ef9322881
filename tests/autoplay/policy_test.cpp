// What the bot buys next on the test farm: the cheapest affordable thing of
// any kind first, the gate to the next farm like any other lock, and once through it
// the bot plays on the new farm.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "autoplay/autoplay_upgrades.h"
#include "characters/player.h"
#include "data/table_data_manager.h"
#include "stage/scene_loader.h"
#include "data/user_data_manager.h"
#include "stage/stage_object_base.h"
#include "platform/core/game_object.h"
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

bool IsPurchase(const BotGoal& g) {
  switch (g.kind) {
    case BotGoal::Kind::BuyAnimal:
    case BotGoal::Kind::PayLock:
    case BotGoal::Kind::PayBay:
    case BotGoal::Kind::Hire:
    case BotGoal::Kind::Upgrade: return true;
    default: return false;
  }
}

// The shipped farm up to its upgrade centre: hens and cows at the boards and
// the farmer's upgrades are on offer at once.
TEST(BotPolicy, PicksTheCheapestAffordablePurchaseOfAnyKind) {
  test::HeadlessWorld w(test::ShippedFarm());
  ASSERT_TRUE(w.Start()) << w.error;
  for (int i : {1001, 1002, 1003, 1004, 1005, 1006}) w.object(i)->UnlockCheat();
  w.Run(10);
  const eng::Vec3 at = w.player()->GetPosition();
  std::vector<BotGoal> avoid;
  const BotGoal first = BotPlanner::Next(w.scene(), at, 5000, avoid);
  ASSERT_EQ(first.kind, BotGoal::Kind::BuyAnimal) << "a hen is the cheapest thing here: " << first.Describe();
  // Dearer things of other kinds were on offer too: the centre's upgrades.
  const BotGoal upgrade = bot::NextUpgradeGoal(w.scene(), at, 5000, avoid);
  ASSERT_TRUE(upgrade.valid());
  EXPECT_GT(upgrade.price, first.price);
  avoid.clear();
  struct Case {
    int gold;
    bool buys;
  };
  for (const Case c : {Case{first.price - 1, false}, Case{first.price, true}, Case{upgrade.price, true}}) {
    SCOPED_TRACE(c.gold);
    const BotGoal g = BotPlanner::Next(w.scene(), at, c.gold, avoid);
    EXPECT_EQ(IsPurchase(g), c.buys) << g.Describe();
    if (c.buys) {
      EXPECT_EQ(g.kind, BotGoal::Kind::BuyAnimal) << g.Describe();
      EXPECT_EQ(g.price, first.price);
    }
  }
}

// The shipped farm with its first three buildings open and the factory's
// lock shown (it shows once the farm has shown the new buildings in turn).
void ShowTheFactory(test::HeadlessWorld& w) {
  ASSERT_TRUE(w.Start()) << w.error;
  for (int i : {1001, 1002, 1003}) w.object(i)->UnlockCheat();
  ASSERT_TRUE(w.RunUntil([&] { return w.object(1004)->gameObject()->activeInHierarchy(); }, 60));
}

// With the farm's factory on offer and not bought, animals wait: their
// products would pile up with nothing to turn them into gold.
TEST(BotPolicy, SavesForTheFactoryBeforeBuyingAnimals) {
  test::HeadlessWorld w(test::ShippedFarm());
  ASSERT_NO_FATAL_FAILURE(ShowTheFactory(w));
  const eng::Vec3 at = w.player()->GetPosition();
  const std::vector<BotGoal> avoid;
  const BotGoal factory = BotPlanner::Next(w.scene(), at, 100000, avoid);
  ASSERT_EQ(factory.kind, BotGoal::Kind::PayLock) << factory.Describe();
  ASSERT_EQ(factory.index, 1004);
  // A hen costs less than the factory: short of the factory, the gold goes into it.
  const BotGoal waiting = BotPlanner::Next(w.scene(), at, factory.price - 1, avoid);
  EXPECT_NE(waiting.kind, BotGoal::Kind::BuyAnimal) << waiting.Describe();
  EXPECT_TRUE(waiting.kind != BotGoal::Kind::PayLock || waiting.index == 1004) << waiting.Describe();

  w.object(1004)->UnlockCheat();
  w.Run(2);
  const BotGoal hen = BotPlanner::Next(w.scene(), at, factory.price - 1, avoid);
  EXPECT_EQ(hen.kind, BotGoal::Kind::BuyAnimal) << hen.Describe();
}

// With nothing it can buy, the bot pours a quarter or more of a lock's price
// into the cheapest one, stops when its gold runs dry, and pays the rest later.
TEST(BotPolicy, TopsUpTheCheapestLockOnceAQuarterIsSaved) {
  test::HeadlessWorld w(test::ShippedFarm());
  ASSERT_NO_FATAL_FAILURE(ShowTheFactory(w));
  const eng::Vec3 at = w.player()->GetPosition();
  const std::vector<BotGoal> avoid;
  const int price = BotPlanner::Next(w.scene(), at, 100000, avoid).price;
  ASSERT_GE(price, 8);
  struct Case {
    int gold;
    bool pays, topUp;
  };
  for (const Case c : {Case{price / 4 - 1, false, false}, Case{(price + 3) / 4, true, true},
                       Case{price - 1, true, true}, Case{price, true, false}}) {
    SCOPED_TRACE(c.gold);
    const BotGoal g = BotPlanner::Next(w.scene(), at, c.gold, avoid);
    EXPECT_EQ(g.kind == BotGoal::Kind::PayLock && g.index == 1004, c.pays) << g.Describe();
    EXPECT_EQ(g.topUp, c.topUp) << g.Describe();
  }

  UserDataManager* udm = UserDataManager::instance();
  udm->AddGold(price / 2 - udm->Gold());
  Autoplay* bot = Autoplay::Create(w.scene());
  auto said = [bot](const std::string& what) {
    for (const auto& e : bot->log())
      if (e.what == what) return true;
    return false;
  };
  ASSERT_TRUE(w.RunUntil([&] { return said("done top up 1004"); }, 60)) << Log(*bot);
  EXPECT_FALSE(said("give up top up 1004: out of gold")) << Log(*bot);
  EXPECT_FALSE(Unlocked(1004));
  const auto rec = udm->GetStageObjectInfo(1004);
  ASSERT_TRUE(rec.has_value());
  EXPECT_GE(rec->goldAmount, price / 2) << "the gold it held went into the factory";

  // Still on the pad when the rest comes in: a pad takes gold from a farmer
  // stepping onto it, so the bot steps off and on again.
  udm->AddGold(price);
  EXPECT_TRUE(w.RunUntil([] { return Unlocked(1004); }, 20)) << Log(*bot);
}

}  // namespace
}  // namespace farm
