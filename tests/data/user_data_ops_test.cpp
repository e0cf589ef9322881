// Operations on the progress record: what each one creates, changes and saves.
#include <gtest/gtest.h>

#include <climits>
#include <limits>
#include <optional>
#include <type_traits>
#include <utility>
#include <vector>

#include "user_data_test_support.h"

using namespace farm;

namespace {

// Reading hands out copies from a const manager: nothing a later insertion moves,
// nothing to write through.
template <class R>
constexpr bool kCopy = !std::is_pointer_v<R> && !std::is_reference_v<R>;
// These checks look only at declared return types: std::declval stands for a const manager without
// building one, so nothing runs. A getter that starts returning a pointer or reference, or loses
// its const, stops the build here. A new getter needs a line of its own.
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetStageObjectInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetAnimalHouseInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetAnimalInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetFactoryInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetFactoryMatList(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetFactoryProductList(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetFactoryAssembleList(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetBarnInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetWorkerCenterInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetCostumeInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetDecoInfo(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetDailyMissionInfo())>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetDailyMissionRecord(0))>);
static_assert(kCopy<decltype(std::declval<const UserDataManager&>().GetDailyMissionRecordAt(0))>);

// Gives each test a manager that has already been launched. The base SetUp comes first because
// Launch works on what it prepares.
struct OpsFixture : userdatatest::UserDataFixture {
  void SetUp() override {
    UserDataFixture::SetUp();
    Launch();
  }
};

TEST_F(OpsFixture, AddExpAcrossTwoLevelsRaisesOnceAndWithinALevelSavesOnce) {
  ASSERT_EQ(m->Lv(), 1);
  // Saves are counted as a difference from this point, because the launch may already have saved.
  int64_t saves = m->saveCount();
  EXPECT_EQ(m->AddExp(50), 1.0f);
  EXPECT_EQ(m->saveCount() - saves, 1);
  EXPECT_TRUE(levelUps.empty());

  EXPECT_EQ(m->AddExp(260), 3.0f);  // 310: past 100 and 250
  // One report carries the whole jump from 1 to 3. A listener that does something for each level
  // has to step through level 2 itself.
  ASSERT_EQ(levelUps.size(), 1u);
  EXPECT_EQ(levelUps[0], std::make_pair(1, 3));
  EXPECT_EQ(m->Lv(), 3);
  EXPECT_FLOAT_EQ(m->Exp(), 310);
}

TEST_F(OpsFixture, LevelNeverGoesDown) {
  // The level is set by hand, while 1 point of experience would only be worth level 1. AddExp
  // takes the table's level only when it is higher, so the 3 stays and no level-up is reported.
  m->SetLv(3);
  m->AddExp(1);
  EXPECT_EQ(m->Lv(), 3);
  EXPECT_TRUE(levelUps.empty());
}

TEST_F(OpsFixture, ExperienceStaysFinite) {
  m->SetExp(3e38f);
  m->AddExp(3e38f);  // would overflow to infinity
  // The gain is refused as a whole: the old value stays and isn't raised to the largest float,
  // about 3.4e38.
  EXPECT_FLOAT_EQ(m->Exp(), 3e38f);
  // A stored NaN would turn each later sum into NaN, so SetExp keeps the old value.
  m->SetExp(std::numeric_limits<float>::quiet_NaN());
  EXPECT_FLOAT_EQ(m->Exp(), 3e38f);
  m->AddExp(std::numeric_limits<float>::infinity());
  EXPECT_FLOAT_EQ(m->Exp(), 3e38f);
}

TEST_F(OpsFixture, GoldAndGemsSaturateInsteadOfWrapping) {
  struct Case {
    int start;
    bool add;
    int amount;
    int expected;
  };
  const Case cases[] = {
      {INT_MAX - 5, true, 10, INT_MAX},
      {INT_MAX, true, INT_MAX, INT_MAX},
      {INT_MIN + 5, false, 10, INT_MIN},
      {0, false, INT_MIN, INT_MAX},  // using a negative amount adds
      {100, true, -300, -200},        // no lower bound: callers test the balance
      {100, false, 30, 70},
  };
  for (const Case& c : cases) {
    // Taking the balance from itself gives 0, so the next add lands exactly on c.start. This also
    // has to work after the case that ends at INT_MIN, where the amount used is INT_MIN itself:
    // its negative doesn't fit an int, so the operation can't simply negate the amount as an int.
    m->UseGold(m->Gold());
    m->AddGold(c.start);
    m->UseGem(m->Gem());
    m->AddGem(c.start);
    // Fatal, since the sums below mean nothing from a wrong start.
    ASSERT_EQ(m->Gold(), c.start);
    if (c.add) {
      m->AddGold(c.amount);
      m->AddGem(c.amount);
    } else {
      m->UseGold(c.amount);
      m->UseGem(c.amount);
    }
    EXPECT_EQ(m->Gold(), c.expected) << c.start << (c.add ? " + " : " - ") << c.amount;
    EXPECT_EQ(m->Gem(), c.expected) << c.start << (c.add ? " + " : " - ") << c.amount;
  }
}

TEST_F(OpsFixture, UseFactoryMatRefusesWithoutChangingOrSaving) {
  m->AddFactoryMat(5001, 301, 3);
  int64_t saves = m->saveCount();
  // With 3 in stock a request for 4 takes nothing at all, not the 3 that are there.
  EXPECT_FALSE(m->UseFactoryMat(5001, 301, 4));
  EXPECT_FALSE(m->UseFactoryMat(5001, 999, 1));  // item missing
  EXPECT_FALSE(m->UseFactoryMat(5002, 301, 1));  // factory missing
  EXPECT_EQ(m->GetFactoryMatAmount(5001, 301), 3);
  EXPECT_EQ(m->saveCount(), saves);
  // The refused use must not leave a factory behind, although adding a material to an unknown
  // factory does create one.
  EXPECT_FALSE(m->GetFactoryInfo(5002));

  // Using up exactly what is there is allowed, 3 - 3 = 0, and this is the one call here that
  // saves.
  EXPECT_TRUE(m->UseFactoryMat(5001, 301, 3));
  EXPECT_EQ(m->GetFactoryMatAmount(5001, 301), 0);
  EXPECT_EQ(m->saveCount(), saves + 1);
}

TEST_F(OpsFixture, StockChangeOnMissingFactoryMakesRecordWithCapacityZero) {
  m->AddFactoryMat(5001, 301, 2);
  m->AddFactoryProduct(5002, 401, 1);
  m->AddFactoryAssemble(5003, 7, 12.5f);
  for (int f : {5001, 5002, 5003}) {
    ASSERT_TRUE(m->GetFactoryInfo(f));
    EXPECT_EQ(m->GetFactoryCapacityLv(f), 0) << f;
  }
  m->AddFactory(5004);
  // The first call for a factory decides its starting level: stock that arrives first gives 0,
  // AddFactory gives 1.
  EXPECT_EQ(m->GetFactoryCapacityLv(5004), 1);
}

TEST_F(OpsFixture, AddingAKeyedRecordTwiceKeepsTheFirst) {
  // Nothing in the game raises a pen's level; a stored record may hold one.
  StoreRecordJson(R"({"lv":1,"versionReward":1,"animalHouseList":[{"index":1001,"lv":4}]})");
  // SetUp has launched once already; this second launch is what reads the record stored above.
  Launch();
  m->AddBarn(1002);
  // The records are moved off their starting values, so a second add that replaced or reset one
  // would show up below.
  m->UpgradeBarnCapacity(1002, 3);
  m->AddFactory(1003);
  m->UpgradeFactoryCapacityLv(1003, 5);
  m->AddWorkerCenter(1004);
  m->AddWorker(1004);

  int64_t saves = m->saveCount();
  m->AddAnimalHouse(1001);
  m->AddBarn(1002);
  m->AddFactory(1003);
  m->AddWorkerCenter(1004);
  // A repeated add skips the save as well as the insertion.
  EXPECT_EQ(m->saveCount(), saves);

  const UserData& d = m->userData();
  EXPECT_EQ(d.animalHouseList.size(), 1u);
  EXPECT_EQ(d.barnList.size(), 1u);
  EXPECT_EQ(d.factoryList.size(), 1u);
  EXPECT_EQ(d.workerCenterList.size(), 1u);
  EXPECT_EQ(m->GetAnimalHouseInfo(1001)->lv, 4);
  EXPECT_EQ(m->GetBarnInfo(1002)->capacityLv, 3);
  EXPECT_EQ(m->GetFactoryCapacityLv(1003), 5);
  EXPECT_EQ(m->GetWorkerAmount(1004), 1);
}

TEST_F(OpsFixture, UnlockingAnOwnedCostumeAddsASecondEntry) {
  m->UnlockCostume(3);
  m->UnlockCostume(3);
  int n = 0;
  // The comparison counts as 0 or 1, so n is the number of entries for costume 3. Unlike the keyed
  // records above, costumes aren't checked for an existing entry, so the length of this list isn't
  // the number of different costumes owned.
  for (const auto& c : m->userData().costumeList) n += c.costumeIndex == 3;
  EXPECT_EQ(n, 2);
}

TEST_F(OpsFixture, ChangesOnMissingRecordsNeitherCreateNorSave) {
  // Index 9 has no record of any kind, so each call below takes its path for a missing one.
  int64_t saves = m->saveCount();
  m->UpgradeBarnCapacity(9, 2);
  m->UpgradeBarnUnlockGold(9, 5);
  m->AddWorker(9);
  m->UpgradeWorkerSpeed(9);
  m->UpgradeFactoryCapacityLv(9, 2);
  m->UpgradeFactoryCapacityUnlockGold(9, 5);
  m->RemoveFactoryProduct(9, 1);
  m->ClearFactoryProductList(9);
  m->UpdateFactoryAssembleTime(9, 1, 3);
  m->RemoveFactoryAssemble(9, 1);
  // No daily missions are set after the launch, so there is nothing to match and the result is an
  // empty optional.
  EXPECT_FALSE(m->UpdateDailyMissionRecord(0, 1, 0, 0));
  m->CompleteDailyMissionRecord(1, 5);
  // One comparison covers all the calls above, since a save by any of them would raise the count.
  EXPECT_EQ(m->saveCount(), saves);
  const UserData& d = m->userData();
  EXPECT_TRUE(d.barnList.empty());
  EXPECT_TRUE(d.workerCenterList.empty());
  EXPECT_TRUE(d.factoryList.empty());
}

TEST_F(OpsFixture, UseFactoryProductTakesGoodsOneByOneAndDropsTheEntryAtZero) {
  m->AddFactoryProduct(5001, 401, 2);
  EXPECT_TRUE(m->UseFactoryProduct(5001, 401, 1));
  EXPECT_EQ(m->GetFactoryProductAmount(5001, 401), 1);
  // One is left and two are asked for. The refusal leaves that one in place, which the next line
  // then takes.
  EXPECT_FALSE(m->UseFactoryProduct(5001, 401, 2));
  EXPECT_TRUE(m->UseFactoryProduct(5001, 401, 1));
  // An entry at zero is removed, not kept with amount 0, so code that walks this list meets only
  // goods in stock.
  EXPECT_TRUE(m->GetFactoryProductList(5001).empty());
  EXPECT_FALSE(m->UseFactoryProduct(5001, 401, 1));
}

TEST_F(OpsFixture, MissionProgressGoesToTheFirstOpenMatchingRecord) {
  UserDailyMissionInfo info;
  info.day = 7;
  // Each row gives index, kind, two further values, score and state. Record 11 has the right kind
  // but state 1, so it is no longer open. Record 12 is the first with state 0 and gets the 3
  // points.
  info.missionList = {{11, 2, 0, 0, 0, 1}, {12, 2, 0, 0, 0, 0}, {13, 2, 5, 0, 0, 0}};
  m->SetDailyMissionInfo(info);
  std::optional<UserMissionRecord> r = m->UpdateDailyMissionRecord(2, 3, 0, 0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->index, 12);
  EXPECT_EQ(r->score, 3);
  // The 9 fits neither the 0 of record 12 nor the 5 of record 13. A 0 in a record is therefore a
  // value to match, not a wildcard.
  EXPECT_FALSE(m->UpdateDailyMissionRecord(2, 1, 9, 0));
  m->UpdateDailyMissionRewardComplete(11);
  // States run from 0, open, through 1, waiting for its reward, to 2, reward taken. Record 11
  // started at 1.
  EXPECT_EQ(m->GetDailyMissionInfo()->missionList[0].state, 2);
}

TEST_F(OpsFixture, OneMissionReadsByIndexOrPlace) {
  ASSERT_FALSE(m->GetDailyMissionInfo());
  // Without any mission info both reads answer with an empty optional, the same as for a record
  // that isn't found.
  EXPECT_FALSE(m->GetDailyMissionRecord(11));
  EXPECT_FALSE(m->GetDailyMissionRecordAt(0));
  UserDailyMissionInfo info;
  // Index 11 is there twice on purpose: the second one, with score 9, can be reached only by its
  // place.
  info.missionList = {{11, 2, 0, 0, 4, 0}, {12, 2, 0, 0, 0, 1}, {11, 3, 0, 0, 9, 2}};
  m->SetDailyMissionInfo(info);
  EXPECT_EQ(m->GetDailyMissionRecord(11)->score, 4) << "the first with the index";
  EXPECT_EQ(m->GetDailyMissionRecord(12)->state, 1);
  EXPECT_FALSE(m->GetDailyMissionRecord(13));
  for (size_t i = 0; i < info.missionList.size(); ++i) EXPECT_EQ(m->GetDailyMissionRecordAt(i)->score, info.missionList[i].score);
  // Place 3 is one past the three records, so the read has to check its range.
  EXPECT_FALSE(m->GetDailyMissionRecordAt(3));
}

TEST_F(OpsFixture, CompletingAMissionCapsItsScoreOnceAndOnlyWhileOpen) {
  UserDailyMissionInfo info;
  info.missionList = {{11, 3, 0, 0, 7, 0}, {12, 3, 0, 0, 0, 0}, {13, 3, 0, 0, 5, 2}};
  m->SetDailyMissionInfo(info);
  // The score of 7 is cut to the given 5 and the state goes from 0 to 1.
  m->CompleteDailyMissionRecord(11, 5);
  // Progress of the same kind now goes to the next open one.
  EXPECT_EQ(m->UpdateDailyMissionRecord(3, 1, 0, 0)->index, 12);

  int64_t saves = m->saveCount();
  m->CompleteDailyMissionRecord(11, 9);  // already waiting for its reward
  m->CompleteDailyMissionRecord(13, 9);  // reward taken: never offered again
  m->CompleteDailyMissionRecord(99, 9);
  // Only state 0 is acted on, so the 9 can't replace the capped 5 and record 13 isn't set back
  // from 2 to 1.
  EXPECT_EQ(m->saveCount(), saves);

  // Launching again reads the missions from the store, so the checks below cover what was saved
  // and not just what was in memory.
  Launch();
  // The copy is held in a local because list refers into it. A reference taken straight from the
  // getter's temporary would dangle.
  const std::optional<UserDailyMissionInfo> missions = m->GetDailyMissionInfo();
  ASSERT_TRUE(missions);
  const auto& list = missions->missionList;
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].score, 5);
  EXPECT_EQ(list[0].state, 1);
  EXPECT_EQ(list[2].state, 2);
}

TEST_F(OpsFixture, StageObjectGoldAndUnlockShareOneRecord) {
  m->AddStageObjectGold(1101, 40);
  m->AddStageObjectGold(1101, 2);
  // Unlocking finds the record that the gold created and sets its state, leaving 40 + 2 = 42 in
  // place. For 1102 there is no record yet, so one is made with no gold.
  m->UnlockStageObject(1101);
  m->UnlockStageObject(1102);
  ASSERT_EQ(m->userData().stageObjectList.size(), 2u);
  EXPECT_EQ(m->GetStageObjectInfo(1101)->goldAmount, 42);
  EXPECT_EQ(m->GetStageObjectInfo(1101)->state, 1);
  EXPECT_EQ(m->GetStageObjectInfo(1102)->goldAmount, 0);
}

}  // namespace

namespace {

// Reads taken before the lists grow (and move) still hold what was read, and the
// records read again hold what was stored.
TEST_F(OpsFixture, ReadsStayRightWhenTheListsMove) {
  m->AddStageObjectGold(1101, 40);
  m->AddBarn(1002);
  m->UpgradeBarnCapacity(1002, 3);
  m->AddFactoryMat(5001, 301, 2);
  m->AddWorkerCenter(1004);
  m->AddWorker(1004);
  const auto stage = m->GetStageObjectInfo(1101);
  const auto barn = m->GetBarnInfo(1002);
  const auto factory = m->GetFactoryInfo(5001);
  const auto centre = m->GetWorkerCenterInfo(1004);
  ASSERT_TRUE(stage && barn && factory && centre);

  const UserData& d = m->userData();
  // The old buffer addresses are only compared, never read through, because the memory may be
  // freed once a list moves.
  const void* before[] = {d.stageObjectList.data(), d.barnList.data(), d.factoryList.data(),
                          d.workerCenterList.data()};
  auto allMoved = [&] {
    return d.stageObjectList.data() != before[0] && d.barnList.data() != before[1] &&
           d.factoryList.data() != before[2] && d.workerCenterList.data() != before[3];
  };
  // A vector moves its buffer only when it outgrows its capacity, so records are added until all
  // four lists have moved. The limit of 64 keeps the loop finite, and the assertion after it fails
  // if some list stayed put.
  for (int i = 0; i < 64 && !allMoved(); ++i) {
    // Indexes 2000 to 2063 don't meet those read back below, so the additions can't change the
    // expected values.
    m->UnlockStageObject(2000 + i);
    m->AddBarn(2000 + i);
    m->AddFactory(2000 + i);
    m->AddWorkerCenter(2000 + i);
  }
  ASSERT_TRUE(allMoved());

  EXPECT_EQ(stage->goldAmount, 40);
  // Paying gold alone doesn't unlock the object, so its state is still 0.
  EXPECT_EQ(stage->state, 0);
  EXPECT_EQ(barn->capacityLv, 3);
  ASSERT_EQ(factory->matList.size(), 1u);
  EXPECT_EQ(factory->matList[0].amount, 2);
  EXPECT_EQ(centre->workerAmount, 1);
  // Reading again by index has to find the same values in the new buffers.
  EXPECT_EQ(m->GetStageObjectInfo(1101)->goldAmount, 40);
  EXPECT_EQ(m->GetBarnInfo(1002)->capacityLv, 3);
  EXPECT_EQ(m->GetFactoryMatAmount(5001, 301), 2);
  EXPECT_EQ(m->GetWorkerAmount(1004), 1);
}

}  // namespace
