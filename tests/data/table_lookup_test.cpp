// Lookups over the small fixture tables: the level rules, the walks over keyed
// lists and the rows that are rewritten at load.
#include <gtest/gtest.h>

#include "data/table_csv.h"
#include "table_test_support.h"

using namespace farm;

namespace {

// Loads the base fixture tables afresh for each test and checks what the TableData getters answer
// for keys on, between and outside the stored rows. SetUp fills t through tabletest::LoadBase, and
// its fatal assertion keeps a test body from running on tables that failed to load. Each test has
// its own t, so the tests don't depend on their order. The expected numbers restate rows of the
// fixture, so a change to those tables has to be matched here.
struct Lookups : ::testing::Test {
  TableData t;
  void SetUp() override {
    std::string err;
    ASSERT_TRUE(tabletest::LoadBase(t, &err)) << err;
  }
};

TEST_F(Lookups, ExpTotalIsRebuiltFromTheSteps) {
  // Stored totals 0, 999, 0 with steps 0, 100, 150.
  ASSERT_EQ(t.lvExpRows().size(), 3u);
  // Each total is the one before it plus the row's own step: 0, then 0 + 100 = 100, then 100 + 150
  // = 250. The stored 999 is dropped and doesn't leak into the third row.
  EXPECT_EQ(t.lvExpRows()[0].ExpTotal, 0);
  EXPECT_EQ(t.lvExpRows()[1].ExpTotal, 100);
  EXPECT_EQ(t.lvExpRows()[2].ExpTotal, 250);
}

TEST_F(Lookups, LevelFromExperience) {
  struct Case {
    float exp;
    int lv;
  };
  // A level is reached at exactly its total, so 100 gives level 2 while 99.9 is still level 1.
  // Past the last total the answer stays at 3.
  for (Case c : {Case{0, 1}, Case{99.9f, 1}, Case{100, 2}, Case{249.99f, 2}, Case{250, 3}, Case{1000, 3}})
    EXPECT_EQ(t.GetLvByExp(c.exp), c.lv) << c.exp;
  EXPECT_EQ(t.GetExp(0), 0);
  EXPECT_EQ(t.GetExp(1), 0);
  EXPECT_EQ(t.GetExp(2), 100);
  EXPECT_EQ(t.GetExp(3), 250);
  // One level past the three rows gives a huge total rather than 0, so experience such as 1000
  // still compares as below it.
  EXPECT_EQ(t.GetExp(4), 99999999);
}

TEST_F(Lookups, AnimalAmountInForceAtALevel) {
  // Animal 1: (3 @ Lv2), (5 @ Lv4), (8 @ Lv7); animal 2: one row (4 @ Lv10).
  EXPECT_EQ(t.GetAnimalAmountInfo(1, 1), nullptr);
  struct Case {
    int lv, amount;
  };
  // The row in force is the last one whose level has been reached: level 6 lies between 4 and 7
  // and still gets 5. Level 1 is below the first row's 2, hence the null above.
  for (Case c : {Case{2, 3}, Case{3, 3}, Case{4, 5}, Case{6, 5}, Case{7, 8}, Case{999999, 8}}) {
    const auto* r = t.GetAnimalAmountInfo(1, c.lv);
    ASSERT_NE(r, nullptr) << c.lv;
    EXPECT_EQ(r->Amount, c.amount) << c.lv;
  }
  ASSERT_NE(t.GetAnimalAmountInfo(2, 1), nullptr);  // single row: no level test
  EXPECT_EQ(t.GetAnimalAmountInfo(2, 1)->Amount, 4);
  EXPECT_EQ(t.GetAnimalAmountInfo(3, 50), nullptr);
  // No level is passed here, so the Lv2 row comes back even though asking at level 1 finds
  // nothing.
  EXPECT_EQ(t.GetAnimalAmountInfoFirst(1)->PlayerLv, 2);
}

TEST_F(Lookups, AnimalCostByOwnedAmount) {
  EXPECT_EQ(t.GetAnimalCostInfo(1, 0)->Price, 10);
  EXPECT_EQ(t.GetAnimalCostInfo(1, 2)->Price, 10);  // overlapping rows: the first wins
  EXPECT_EQ(t.GetAnimalCostInfo(1, 3)->Price, 20);
  EXPECT_EQ(t.GetAnimalCostInfo(1, 5)->Price, 20);
  // Unlike the level lookup, which stays on its last row, an owned count beyond the last range
  // finds no row.
  EXPECT_EQ(t.GetAnimalCostInfo(1, 6), nullptr);
  EXPECT_EQ(t.GetAnimalCostInfo(1, -1), nullptr);
  EXPECT_EQ(t.GetAnimalCostInfo(2, 0), nullptr);
}

TEST_F(Lookups, HireCountsStopAtTheFirstFreeRow) {
  EXPECT_EQ(t.GetFactoryUpgradeManagerMaxAmount(100), 2);  // 10, 20, 0, 30
  EXPECT_EQ(t.GetFactoryUpgradeManagerMaxAmount(200), 2);  // 10, 20
  EXPECT_EQ(t.GetFactoryUpgradeManagerMaxAmount(300), 0);  // 0 first
  EXPECT_EQ(t.GetFactoryUpgradeManagerMaxAmount(999), 0);
  EXPECT_EQ(t.GetWorkerMaxAmount(11012), 2);
  EXPECT_EQ(t.GetWorkerMaxAmount(11022), 0);
  // The highest level comes from all four rows; the 0 in the third, which ends the count above,
  // doesn't cut it short.
  EXPECT_EQ(t.GetFactoryUpgradeInfoMaxLv(100)->Lv, 4);
}

TEST_F(Lookups, FactoryLevelWalksFromTheSecondRow) {
  // Rows (UnlockLv, Lv): (9, 1), (3, 2), (6, 3); the first UnlockLv is never tested.
  struct Case {
    int userLv, lv;
  };
  // The walk begins with Lv 1 and moves on for each later UnlockLv that is reached. User level 5
  // has passed 3 but not 6, so it gets Lv 2.
  for (Case c : {Case{1, 1}, Case{3, 2}, Case{5, 2}, Case{6, 3}, Case{100, 3}})
    EXPECT_EQ(t.GetFactoryLv(100, c.userLv), c.lv) << c.userLv;
  EXPECT_EQ(t.GetFactoryLv(555, 10), 1);
}

TEST_F(Lookups, LevelRowsAreOneBased) {
  // Level n picks the nth row of its key. Level 0 and a level past the last row give null, not a
  // neighbouring row.
  EXPECT_EQ(t.GetAnimalUpgradeInfo(1, 0), nullptr);
  EXPECT_EQ(t.GetAnimalUpgradeInfo(1, 2)->ProductAmount, 2);
  EXPECT_EQ(t.GetAnimalUpgradeInfo(1, 3), nullptr);
  EXPECT_EQ(t.GetFeedInfo(1003, 2)->Capacity, 8);
  EXPECT_EQ(t.GetStorageInfo(1003, 3), nullptr);
  EXPECT_EQ(t.GetWorkerUpgradeInfo(11012, 3)->Capacity, 5);
  EXPECT_FLOAT_EQ(t.GetPlayerUpgradeInfo(3)->Speed, 5.1f);
  EXPECT_EQ(t.GetPlayerUpgradeInfo(4), nullptr);
  EXPECT_EQ(t.GetPlayerUpgradeMaxLv(1006), 3);
  EXPECT_EQ(t.GetPlayerUpgradeMaxLv(1), 99999);
}

TEST_F(Lookups, RepeatedKeysKeepTheFirstRow) {
  EXPECT_EQ(t.GetStageInfo(1)->UnlockLv, 1);
  EXPECT_EQ(t.GetStageObjectInfo(1002)->Name, "Hen house");
  // The repeated 1002 row (stage 2) is out of the stage lists and of the opener search.
  auto stage2 = t.GetStageObjectList(2);
  ASSERT_EQ(stage2.size(), 1u);
  EXPECT_EQ(stage2[0]->Index, 2001);
  // Object 1003 is in stage 1 and opens 2001 in stage 2, so the opener search isn't limited to one
  // stage.
  EXPECT_EQ(t.GetStageObjectOpenFacility(2001)->Index, 1003);
  EXPECT_EQ(t.GetStageObjectOpenFacility(1002)->Index, 1001);
  EXPECT_EQ(t.GetStageObjectOpenFacility(1001), nullptr);
  auto stage1 = t.GetStageObjectList(1);
  ASSERT_EQ(stage1.size(), 3u);
  EXPECT_EQ(stage1[2]->Index, 1003);
}

TEST_F(Lookups, FactoryListsInTableOrder) {
  const auto& rows = t.GetFactoryProduceList(100);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[1]->AssemblyIndex, 2);
  EXPECT_EQ(t.GetFactoryProduceInfo(100, 3)->Lv, 3);
  EXPECT_EQ(t.GetFactoryProduceInfo(100, 9), nullptr);
  const auto& byFacility = t.GetFactoryAssemblyListByFacility(1003);
  ASSERT_EQ(byFacility.size(), 2u);
  EXPECT_EQ(byFacility[0]->AssemblyIndex, 2);
  // An empty list, not a null, is the answer here, so a caller can loop over it without a test.
  EXPECT_TRUE(t.GetFactoryAssemblyListByFacility(4242).empty());
  EXPECT_TRUE(t.GetFactoryProduceList(4242).empty());
}

TEST_F(Lookups, CostumesAndDecorations) {
  ASSERT_NE(t.GetDefaultCostume(), nullptr);
  EXPECT_EQ(t.GetDefaultCostume()->CostumeID, 2);
  EXPECT_EQ(t.GetCostumeInfo(2)->PriceTypeEnum, PriceType::Included);
  // The repeated costume row stays in the list but its price kind is never read.
  ASSERT_EQ(t.GetCostumeList().size(), 3u);
  // Gold is what the field holds when nothing has set it. Code that walks the list can't rely on
  // the price kind of a repeated row.
  EXPECT_EQ(t.GetCostumeList()[2].PriceTypeEnum, PriceType::Gold);
  EXPECT_EQ(t.GetDecoInfo(2)->DecoTypeEnum, DecoType::Pet);
  EXPECT_EQ(t.GetDecoList()[0].PriceTypeEnum, PriceType::Included);
  EXPECT_EQ(t.GetWorkerInfo(11022)->workerTypeEnum, WorkerType::Produce);
  EXPECT_EQ(t.GetWorkerInfo(11032)->workerTypeEnum, WorkerType::None);  // empty cell
  EXPECT_EQ(t.GetWildAnimalInfo(1)->RewardTypeEnum, PriceType::Gem);
  EXPECT_EQ(t.GetWildAnimalInfo(2), nullptr);
}

TEST_F(Lookups, LineBreakPairsBecomeLineBreaks) {
  const LocalizeInfo* kor = t.GetLanguageText(10031, LanguageType::KOR);
  const LocalizeInfo* eng = t.GetLanguageText(10031, LanguageType::ENG);
  ASSERT_NE(kor, nullptr);
  ASSERT_NE(eng, nullptr);
  EXPECT_EQ(kor->text, "첫 줄\n둘째 줄");
  EXPECT_FLOAT_EQ(kor->lineSpace, 1.2f);
  EXPECT_EQ(eng->text, "Line one\nline two, \"quoted\"");
  EXPECT_EQ(t.npcDialogRows()[1].Dialog, "Hi\nthere");
  // Without the C++ escapes the input is a, two backslashes, n, b, backslash. Only the second
  // backslash pairs with the n, so the first one stays, and so does the lone one at the end.
  EXPECT_EQ(ReplaceLineBreaks("a\\\\nb\\"), "a\\\nb\\");
}

TEST_F(Lookups, LanguageLookups) {
  EXPECT_EQ(t.GetLanguageText(10030, LanguageType::ENG)->text, "MAX");
  EXPECT_EQ(t.GetLanguageText(10032, LanguageType::KOR)->text, "");  // present but empty
  // Null means there is no text to find; an empty string, as above, means the row exists and its
  // text is blank. Callers have to tell the two apart.
  EXPECT_EQ(t.GetLanguageText(10030, LanguageType::NONE), nullptr);
  EXPECT_EQ(t.GetLanguageText(424242, LanguageType::KOR), nullptr);
}

}  // namespace
