// The tables the game ships: they load, and what one table names another holds.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "table_test_support.h"

using namespace farm;

namespace {

struct Shipped : ::testing::Test {
  static TableData& t() {
    static TableData data;
    static bool once = [] {
      std::string err;
      bool ok = data.LoadFrom(tabletest::ShippedDir().string(), &err, "assets/tables");
      EXPECT_TRUE(ok) << err;
      return ok;
    }();
    (void)once;
    return data;
  }
  void SetUp() override { ASSERT_TRUE(t().loaded()); }
};

bool HasHangul(const std::string& s) {
  // Hangul syllables U+AC00..U+D7A3 are EA B0 80 .. ED 9E A3 in UTF-8.
  for (size_t i = 0; i + 2 < s.size(); ++i) {
    unsigned char a = static_cast<unsigned char>(s[i]);
    if (a >= 0xEA && a <= 0xED) return true;
  }
  return false;
}

TEST_F(Shipped, StagesOneToThree) {
  std::set<int> stages;
  for (const auto& r : t().stageRows()) stages.insert(r.StageNo);
  EXPECT_EQ(stages, (std::set<int>{1, 2, 3}));
  for (int s = 1; s <= 3; ++s) {
    EXPECT_NE(t().GetWildAnimalInfo(s), nullptr) << s;
    EXPECT_FALSE(t().GetStageObjectList(s).empty()) << s;
  }
  for (const auto* o : t().stageObjectRows()) {
    EXPECT_TRUE(stages.count(o->StageIndex)) << o->Index;
    // Numbering: stage x 1000 + number; stage 1's worker centres carry 10000 on top.
    EXPECT_EQ(o->Index % 10000 / 1000, o->StageIndex) << o->Index;
  }
}

TEST_F(Shipped, StageObjectChainsAreSound) {
  std::vector<int> roots;
  for (const auto* o : t().stageObjectRows()) {
    if (o->OpenFacility > 0) {
      EXPECT_NE(t().GetStageObjectInfo(o->OpenFacility), nullptr) << o->Index;
    }
    if (o->UnlockAnimal > 0) {
      EXPECT_NE(t().GetAnimalInfo(o->UnlockAnimal), nullptr) << o->Index;
      EXPECT_GT(o->UnlockAnimalAmount, 0) << o->Index;
    }
    // Follow the openers back: no cycles.
    std::set<int> seen;
    const TableStageObjectInfo* at = o;
    while (const auto* opener = t().GetStageObjectOpenFacility(at->Index)) {
      ASSERT_TRUE(seen.insert(opener->Index).second) << "cycle through " << o->Index;
      at = opener;
    }
    if (!t().GetStageObjectOpenFacility(o->Index)) roots.push_back(o->Index);
  }
  // One farm: everything is reached from the starting gold.
  EXPECT_EQ(roots, (std::vector<int>{1001}));
}

TEST_F(Shipped, ObjectsTheCodeKnowsByNumber) {
  struct Centre {
    int index;
    WorkerType type;
    int opens;
  };
  for (Centre c : {Centre{11012, WorkerType::Feed, 11022}, Centre{11022, WorkerType::Produce, 0},
                   Centre{2013, WorkerType::Feed, 2022}, Centre{2022, WorkerType::Produce, 0}}) {
    const auto* w = t().GetWorkerInfo(c.index);
    ASSERT_NE(w, nullptr) << c.index;
    EXPECT_EQ(w->workerTypeEnum, c.type) << c.index;
    ASSERT_NE(t().GetStageObjectInfo(c.index), nullptr) << c.index;
    if (c.opens) {
      EXPECT_EQ(t().GetStageObjectInfo(c.index)->OpenFacility, c.opens);
    }
  }
  EXPECT_NE(t().GetStageObjectInfo(1021), nullptr);
  // The stage-3 animal kinds.
  for (int a : {20001, 20002, 20003, 20004}) EXPECT_NE(t().GetAnimalInfo(a), nullptr) << a;
}

TEST_F(Shipped, AnimalRowsAreComplete) {
  for (const auto& a : t().animalRows()) {
    const auto* lv1 = t().GetAnimalUpgradeInfo(a.Index, 1);
    ASSERT_NE(lv1, nullptr) << a.Index;
    EXPECT_NE(t().GetItemInfo(lv1->Product), nullptr) << a.Index;
    EXPECT_GT(lv1->FeedInterval, 0) << a.Index;
    EXPECT_GT(lv1->ProduceInterval, 0) << a.Index;
    EXPECT_GT(a.FeedAmount, 0) << a.Index;
    // Amount rows ascend by player level; a cost row exists for every count up to the last allowed one.
    const auto* first = t().GetAnimalAmountInfoFirst(a.Index);
    ASSERT_NE(first, nullptr) << a.Index;
    int prevLv = -1, last = 0;
    for (const auto& r : t().animalAmountRows()) {
      if (r.Index != a.Index) continue;
      EXPECT_GT(r.PlayerLv, prevLv) << a.Index;
      prevLv = r.PlayerLv;
      last = r.Amount;
    }
    EXPECT_GE(last, a.InitAmount) << a.Index;
    for (int n = 0; n <= last; ++n) EXPECT_NE(t().GetAnimalCostInfo(a.Index, n), nullptr) << a.Index << " @" << n;
  }
  for (const auto& r : t().animalUpgradeRows()) EXPECT_NE(t().GetAnimalInfo(r.Index), nullptr);
  for (const auto& r : t().animalCostRows()) EXPECT_NE(t().GetAnimalInfo(r.Index), nullptr);
  for (const auto& r : t().animalAmountRows()) EXPECT_NE(t().GetAnimalInfo(r.Index), nullptr);
}

TEST_F(Shipped, FactoriesAndRecipes) {
  std::map<int, int> perFacility;
  std::set<int> factories;
  for (const auto& r : t().factoryRows()) {
    factories.insert(r.Index);
    EXPECT_NE(t().GetStageObjectInfo(r.Index), nullptr) << r.Index;
    EXPECT_NE(t().GetAssemblyInfo(r.AssemblyIndex), nullptr) << r.AssemblyIndex;
    EXPECT_NE(t().GetStageObjectInfo(r.UnlockFacility), nullptr) << r.UnlockFacility;
    ++perFacility[r.UnlockFacility];
  }
  for (int f : factories) {
    const auto& rows = t().GetFactoryProduceList(f);
    EXPECT_LE(rows.size(), 10u) << f;  // the factory popup lists ten
    for (size_t i = 1; i < rows.size(); ++i) {
      EXPECT_GE(rows[i]->UnlockLv, rows[i - 1]->UnlockLv) << f;
      EXPECT_GE(rows[i]->Lv, rows[i - 1]->Lv) << f;
    }
    EXPECT_NE(t().GetFactoryUpgradeInfo(f, 1), nullptr) << f;  // counter capacity
    EXPECT_NE(t().GetStorageInfo(f, 1), nullptr) << f;          // material storage
  }
  for (auto [facility, n] : perFacility) EXPECT_LE(n, 2) << facility;  // the new-product popup shows two
  for (const auto& a : t().assemblyRows()) {
    EXPECT_NE(t().GetItemInfo(a.ProductIndex), nullptr) << a.Index;
    EXPECT_GT(a.ProductAmount, 0) << a.Index;
    EXPECT_GT(a.Duration, 0) << a.Index;
    for (auto [m, n] : {std::pair{a.Material01, a.Material01Amount}, std::pair{a.Material02, a.Material02Amount},
                        std::pair{a.Material03, a.Material03Amount}})
      if (m > 0) {
        EXPECT_NE(t().GetItemInfo(m), nullptr) << a.Index;
        EXPECT_GT(n, 0) << a.Index;
      }
  }
  for (const auto& r : t().factoryUpgradeRows()) EXPECT_NE(t().GetStageObjectInfo(r.Index), nullptr);
}

TEST_F(Shipped, StoragesWorkersAndUpgrades) {
  for (const auto& r : t().feedRows()) EXPECT_NE(t().GetStageObjectInfo(r.Index), nullptr) << r.Index;
  for (const auto& r : t().storageRows()) EXPECT_NE(t().GetStageObjectInfo(r.Index), nullptr) << r.Index;
  for (const auto& w : t().workerRows()) {
    EXPECT_NE(t().GetStageObjectInfo(w.Index), nullptr) << w.Index;
    EXPECT_GE(t().GetWorkerMaxAmount(w.Index), w.DefaultAmount) << w.Index;
    EXPECT_NE(t().GetWorkerUpgradeInfo(w.Index, 2), nullptr) << w.Index;
  }
  for (const auto& r : t().workerUpgradeRows()) EXPECT_NE(t().GetWorkerInfo(r.Index), nullptr) << r.Index;
  const auto& lv = t().playerUpgradeRows();
  for (size_t i = 0; i < lv.size(); ++i) EXPECT_EQ(lv[i].Lv, static_cast<int>(i + 1));
  for (const auto& c : t().playerUpgradeCenterRows()) {
    EXPECT_NE(t().GetStageObjectInfo(c.Index), nullptr) << c.Index;
    EXPECT_LE(c.MaxLv, static_cast<int>(lv.size())) << c.Index;
  }
}

TEST_F(Shipped, LevelCurve) {
  const auto& rows = t().lvExpRows();
  EXPECT_GE(rows.size(), 45u);
  for (size_t i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].Lv, static_cast<int>(i + 1));
    if (i > 0) {
      EXPECT_GT(rows[i].ExpTotal, rows[i - 1].ExpTotal);
    }
  }
}

TEST_F(Shipped, WardrobeAndMissions) {
  ASSERT_NE(t().GetDefaultCostume(), nullptr);
  int defaults = 0;
  for (const auto& c : t().GetCostumeList()) defaults += c.IsDefault == 1;
  EXPECT_EQ(defaults, 1);
  ASSERT_FALSE(t().GetDecoList().empty());
  EXPECT_EQ(t().GetDecoList()[0].PriceTypeEnum, PriceType::Included);
  std::set<DecoType> kinds;
  for (const auto& d : t().GetDecoList()) kinds.insert(d.DecoTypeEnum);
  EXPECT_EQ(kinds.size(), 2u);

  std::set<MissionType> types;
  for (const auto& m : t().dailyMissionRows()) {
    types.insert(m.MissionTypeEnum);
    EXPECT_EQ(m.AddParam01, 0) << m.Index;  // only parameterless missions ever progress
    EXPECT_EQ(m.AddParam02, 0) << m.Index;
    EXPECT_LE(m.EventIndexMin, m.EventIndexMax) << m.Index;
    EXPECT_GT(m.ClearCondition, 0) << m.Index;
    EXPECT_GT(m.TypeRate, 0) << m.Index;
    EXPECT_GT(m.Rate, 0) << m.Index;
    EXPECT_TRUE(m.RewardTypeEnum == PriceType::Gold || m.RewardTypeEnum == PriceType::Gem) << m.Index;
  }
  EXPECT_EQ(types.size(), static_cast<size_t>(kMissionTypeCount));
}

TEST_F(Shipped, EverySpeakerHasLines) {
  using T = DialogTargetType;
  using C = DialogCategory;
  std::pair<T, C> asked[] = {{T::Customer, C::Enter}, {T::Customer, C::Idle}, {T::Customer, C::Buy},
                             {T::Feed, C::Idle},      {T::Feed, C::Hire},     {T::Product, C::Idle},
                             {T::Product, C::Hire},   {T::Visitor, C::Idle},  {T::Visitor, C::Play},
                             {T::Visitor, C::PlayFinish}};
  for (auto [target, category] : asked)
    EXPECT_NE(t().GetNPCDialog(target, category), nullptr) << EnumName(target) << " " << EnumName(category);
}

TEST_F(Shipped, EveryTextIdHasBothLanguages) {
  std::set<int> ids = {10006, 10007, 10030, 10032, 10033, 10034, 10035};  // named by the interface code
  for (const auto& r : t().itemRows()) ids.insert(r.NameLocalize);
  for (const auto* r : t().stageObjectRows()) ids.insert(r->NameLocalize);
  for (const auto& r : t().GetCostumeList()) ids.insert(r.NameLocalize);
  for (const auto& r : t().GetDecoList()) ids.insert(r.NameLocalize);
  for (const auto& r : t().dailyMissionRows()) ids.insert(r.DescLocalize);
  for (const auto& r : t().npcDialogRows()) {
    if (r.CategoryEnum == DialogCategory::Play) continue;  // emoji keys, no text
    ids.insert(r.DialogLocalize);
  }
  for (int id : ids) {
    const auto* kor = t().GetLanguageText(id, LanguageType::KOR);
    const auto* eng = t().GetLanguageText(id, LanguageType::ENG);
    ASSERT_NE(kor, nullptr) << id;
    ASSERT_NE(eng, nullptr) << id;
    EXPECT_FALSE(kor->text.empty()) << id;
    EXPECT_FALSE(eng->text.empty()) << id;
  }
  for (const auto& r : t().languageRows()) {
    EXPECT_TRUE(HasHangul(r.KOR)) << r.ID << " " << r.KOR;
    EXPECT_FALSE(r.ENG.empty()) << r.ID;
  }
}

TEST_F(Shipped, ItemsHaveModelsAndPrices) {
  for (const auto& i : t().itemRows()) {
    EXPECT_FALSE(i.Prefab.empty()) << i.Index;
    EXPECT_FALSE(i.UIImage.empty()) << i.Index;
    EXPECT_GE(i.Price, 0) << i.Index;
  }
}

}  // namespace
