// The weighted draws: daily missions (with the world's feasibility tests) and
// NPC dialogue lines.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "platform/random/random.h"
#include "table_test_support.h"

using namespace farm;

namespace {

// A farm of a few stages, each with its feed centre and houses.
struct FakeWorld : MissionWorldQuery {
  struct Stage {
    bool buyEnable = false;
    bool feedCenter = false;
    int hire = 0, speed = 0, cap = 0;
    std::vector<House> houses;
  };
  int current = 1;
  std::vector<Stage> stages;
  mutable std::vector<std::string> asked;

  const Stage* At(int no) const { return no >= 1 && no <= static_cast<int>(stages.size()) ? &stages[no - 1] : nullptr; }
  int CurrentStageNo() const override { return current; }
  bool StageExists(int no) const override { return At(no) != nullptr; }
  bool GetAnimalBuyEnable(int no, int) const override {
    asked.push_back("buy" + std::to_string(no));
    return At(no)->buyEnable;
  }
  bool IsFeedWorkerCenterUnlocked(int no) const override { return At(no)->feedCenter; }
  int FeedCenterHireEnable(int no) const override { return At(no)->hire; }
  int FeedCenterUpgradeSpeedEnable(int no) const override { return At(no)->speed; }
  int FeedCenterUpgradeCapEnable(int no) const override { return At(no)->cap; }
  void GetAnimalHouses(int no, int, std::vector<House>& out) const override {
    for (const auto& h : At(no)->houses) out.push_back(h);
  }
};

struct Draws : ::testing::Test {
  TableData t;
  FakeWorld world;
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(tabletest::LoadBase(t, &err)) << err;
    eng::Random::Seed(20240601);
  }
  std::set<MissionType> Kinds(const std::vector<const DailyMissionInfo*>& rows) {
    std::set<MissionType> k;
    for (auto* r : rows) k.insert(r->MissionTypeEnum);
    return k;
  }
};

TEST_F(Draws, NoWorldMeansNoPurchaseOrWorkerMissions) {
  EXPECT_FALSE(t.MissionBuyAnimalCheck(1));
  EXPECT_FALSE(t.MissionWorkerCenterUpgradeCheck(MissionType::HIRE_ANIMAL_KEEPER, 0));
  EXPECT_EQ(t.GetMissionBuyAnimal(1), 0);
  // Only the carry and sell kinds are left at step 10; asking for more gives one per kind.
  const auto& rows = t.GetDailyMissionInfo(10, 5);
  EXPECT_EQ(rows.size(), 2u);
  EXPECT_EQ(Kinds(rows), (std::set<MissionType>{MissionType::TRANSFER_RESOURCE, MissionType::SELL}));
}

TEST_F(Draws, EventIndexWindowIsInclusive) {
  EXPECT_TRUE(Kinds(t.GetDailyMissionInfo(49, 5)).count(MissionType::EARN_MONEY_GOLD) == 0);
  EXPECT_TRUE(Kinds(t.GetDailyMissionInfo(50, 5)).count(MissionType::EARN_MONEY_GOLD) == 1);
  EXPECT_TRUE(Kinds(t.GetDailyMissionInfo(60, 5)).count(MissionType::EARN_MONEY_GOLD) == 1);
  EXPECT_TRUE(t.GetDailyMissionInfo(100, 5).empty());
}

TEST_F(Draws, KindsWeighByFirstRowAndRowsByRate) {
  // Kinds: carry (first row TypeRate 10; the 999 of its second row does not count)
  // and sell (30). Within carry, rows 1 and 3 weigh 1 : 3.
  std::map<int, int> firstPick;
  const int n = 20000;
  for (int i = 0; i < n; ++i) ++firstPick[t.GetDailyMissionInfo(10, 1).at(0)->Index];
  double carry = firstPick[1] + firstPick[3];
  EXPECT_NEAR(carry / n, 0.25, 0.02);
  EXPECT_NEAR(firstPick[2] / double(n), 0.75, 0.02);
  EXPECT_NEAR(firstPick[3] / carry, 0.75, 0.03);
}

TEST_F(Draws, BuyAnimalMissionsFollowTheWorld) {
  t.SetMissionWorld(&world);
  world.stages.resize(2);
  world.current = 2;
  // Neither stage can take animals: no purchase mission; both stages were asked.
  EXPECT_EQ(Kinds(t.GetDailyMissionInfo(10, 9)).count(MissionType::BUY_ANIMAL), 0u);
  EXPECT_EQ(world.asked, (std::vector<std::string>{"buy2", "buy1"}));

  // The previous stage can: the mission appears with an animal of a qualifying house.
  world.stages[0].buyEnable = true;
  world.stages[0].houses = {{true, true, 10001}, {false, true, 10002}, {true, false, 10003}};
  world.stages[1].houses = {{true, true, 10004}};
  std::set<int> picked;
  for (int i = 0; i < 200; ++i) {
    for (const auto* r : t.GetDailyMissionInfo(10, 9))
      if (r->MissionTypeEnum == MissionType::BUY_ANIMAL) picked.insert(r->selectAnimalIndex);
  }
  EXPECT_EQ(picked, (std::set<int>{10001, 10004}));
}

TEST_F(Draws, BuyAnimalPickWithoutHousesIsZero) {
  t.SetMissionWorld(&world);
  world.stages.resize(1);
  world.stages[0].houses = {{true, false, 10001}};
  EXPECT_EQ(t.GetMissionBuyAnimal(1), 0);
  world.current = 3;  // stages 3 and 2 do not exist
  EXPECT_EQ(t.GetMissionBuyAnimal(1), 0);
  EXPECT_FALSE(t.MissionBuyAnimalCheck(1));
}

TEST_F(Draws, WorkerChecksAddUpFeedCentresUpToTheCurrentStage) {
  t.SetMissionWorld(&world);
  world.stages.resize(3);
  world.current = 2;
  world.stages[0] = {false, true, 1, 2, 0, {}};
  world.stages[1] = {false, true, 1, 0, 3, {}};
  world.stages[2] = {false, true, 5, 5, 5, {}};  // beyond the current stage
  EXPECT_TRUE(t.MissionWorkerCenterUpgradeCheck(MissionType::HIRE_ANIMAL_KEEPER, 2));
  EXPECT_FALSE(t.MissionWorkerCenterUpgradeCheck(MissionType::HIRE_ANIMAL_KEEPER, 3));
  // The gatherer kinds are answered by the feed centres as well.
  EXPECT_TRUE(t.MissionWorkerCenterUpgradeCheck(MissionType::UPGRADE_GATHERER_SPD, 2));
  EXPECT_TRUE(t.MissionWorkerCenterUpgradeCheck(MissionType::UPGRADE_GATHERER_CAP, 3));
  EXPECT_FALSE(t.MissionWorkerCenterUpgradeCheck(MissionType::UPGRADE_ANIMAL_KEEPER_CAP, 4));
  world.stages[0].feedCenter = false;
  EXPECT_FALSE(t.MissionWorkerCenterUpgradeCheck(MissionType::UPGRADE_GATHERER_SPD, 1));
  // A missing stage position stops the walk.
  world.current = 5;
  world.stages[0].feedCenter = true;
  EXPECT_TRUE(t.MissionWorkerCenterUpgradeCheck(MissionType::HIRE_GATHERER, 7));
  EXPECT_FALSE(t.MissionWorkerCenterUpgradeCheck(MissionType::HIRE_GATHERER, 8));

  // In the draw: with hires possible, the keeper mission (needs 1) joins; the
  // gatherer-speed mission (needs 2) joins once two speed steps are open.
  world.current = 1;
  world.stages[0] = {false, true, 1, 1, 0, {}};
  auto kinds = Kinds(t.GetDailyMissionInfo(10, 9));
  EXPECT_EQ(kinds.count(MissionType::HIRE_ANIMAL_KEEPER), 1u);
  EXPECT_EQ(kinds.count(MissionType::UPGRADE_GATHERER_SPD), 0u);
  world.stages[0].speed = 2;
  EXPECT_EQ(Kinds(t.GetDailyMissionInfo(10, 9)).count(MissionType::UPGRADE_GATHERER_SPD), 1u);
}

TEST_F(Draws, DrawReusesItsStorage) {
  const auto* first = &t.GetDailyMissionInfo(10, 3);
  const auto* data = first->data();
  for (int i = 0; i < 100; ++i) {
    const auto& rows = t.GetDailyMissionInfo(10, 3);
    EXPECT_EQ(&rows, first);
    EXPECT_EQ(rows.data(), data);
  }
}

TEST_F(Draws, DialogueNoneCases) {
  EXPECT_EQ(t.GetNPCDialog(DialogTargetType::Feed, DialogCategory::Idle), nullptr);  // target has no rows
  EXPECT_EQ(t.GetNPCDialog(DialogTargetType::Customer, DialogCategory::Buy), nullptr);  // no rows of the category
  EXPECT_EQ(t.GetNPCDialog(DialogTargetType::Customer, DialogCategory::Idle), nullptr);  // all rates 0
  const auto* play = t.GetNPCDialog(DialogTargetType::Visitor, DialogCategory::Play);
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(play->Dialog, "heart");
}

TEST_F(Draws, DialogueWeighsByRate) {
  std::map<int, int> seen;
  const int n = 20000;
  for (int i = 0; i < n; ++i) ++seen[t.GetNPCDialog(DialogTargetType::Customer, DialogCategory::Enter)->Index];
  EXPECT_EQ(seen.size(), 2u);
  EXPECT_NEAR(seen[2] / double(n), 0.75, 0.02);  // rates 10 and 30
}

TEST_F(Draws, SeededDrawsRepeat) {
  auto draw = [&] {
    std::vector<int> out;
    for (int i = 0; i < 50; ++i)
      for (const auto* r : t.GetDailyMissionInfo(10, 2)) out.push_back(r->Index);
    return out;
  };
  eng::Random::Seed(7);
  auto a = draw();
  eng::Random::Seed(7);
  EXPECT_EQ(draw(), a);
}

}  // namespace
