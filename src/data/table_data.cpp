#include "data/table_data.h"

#include <cstdint>
#include <initializer_list>
#include <limits>

#include "data/table_csv.h"
#include "platform/random/random.h"

namespace farm {

template <class T>
using Index = std::unordered_map<int, const T*>;
template <class T>
using ListIndex = std::unordered_map<int, std::vector<const T*>>;

struct TableData::Store {
  std::vector<TableStageInfo> stage;
  Index<TableStageInfo> stageByNo;

  std::vector<TableAnimalInfo> animal;
  Index<TableAnimalInfo> animalByIndex;
  std::vector<TableAnimalUpgradeInfo> animalUpgrade;
  ListIndex<TableAnimalUpgradeInfo> animalUpgradeByIndex;

  std::vector<TableAnimalCostInfo> animalCost;
  ListIndex<TableAnimalCostInfo> animalCostByIndex;

  std::vector<TableAnimalAmountInfo> animalAmount;
  ListIndex<TableAnimalAmountInfo> animalAmountByIndex;

  std::vector<TableFactoryInfo> factory;
  ListIndex<TableFactoryInfo> factoryByIndex;
  ListIndex<TableFactoryInfo> factoryByFacility;
  std::vector<TableFactoryUpgradeInfo> factoryUpgrade;
  ListIndex<TableFactoryUpgradeInfo> factoryUpgradeByIndex;

  std::vector<TableFeedInfo> feed;
  ListIndex<TableFeedInfo> feedByIndex;

  std::vector<TableItemInfo> item;
  Index<TableItemInfo> itemByIndex;

  std::vector<TableAssemlyInfo> assembly;
  Index<TableAssemlyInfo> assemblyByIndex;

  std::vector<TableStageObjectInfo> stageObject;
  Index<TableStageObjectInfo> stageObjectByIndex;
  std::vector<const TableStageObjectInfo*> stageObjectIndexed;

  std::vector<LvExpInfo> lvExp;

  std::vector<TableWorkerInfo> worker;
  Index<TableWorkerInfo> workerByIndex;
  std::vector<TableWorkerUpgradeInfo> workerUpgrade;
  ListIndex<TableWorkerUpgradeInfo> workerUpgradeByIndex;

  std::vector<TablePlayerUpgradeInfo> playerUpgradeCenter;
  Index<TablePlayerUpgradeInfo> playerUpgradeCenterByIndex;
  std::vector<TablePlayerUpgradeData> playerUpgrade;

  std::vector<TableStorageInfo> storage;
  ListIndex<TableStorageInfo> storageByIndex;

  std::vector<CostumeInfo> costume;
  Index<CostumeInfo> costumeById;

  std::vector<DecoInfo> deco;
  Index<DecoInfo> decoById;

  std::vector<DailyMissionInfo> mission;
  Index<DailyMissionInfo> missionByIndex;

  std::vector<WildAnimalInfo> wild;
  Index<WildAnimalInfo> wildByStage;

  std::vector<NPCDialogInfo> dialog;
  std::vector<const NPCDialogInfo*> dialogByTarget[kDialogTargetCount];

  std::vector<TableLanguageInfo> language;
  std::unordered_map<int, LocalizeInfo> text[2];  // KOR, ENG
};

namespace {

// ---------------------------------------------------------------- loading

template <class Row>
struct Col {
  using Setter = void (*)(Row&, const Col&, TableCsv&, size_t, int);
  const char* name;
  int Row::*i = nullptr;
  float Row::*f = nullptr;
  std::string Row::*s = nullptr;
  Setter set;
  Col(const char* n, int Row::*p) : name(n), i(p), set(&SetInt) {}
  Col(const char* n, float Row::*p) : name(n), f(p), set(&SetFloat) {}
  Col(const char* n, std::string Row::*p) : name(n), s(p), set(&SetStr) {}
  static void SetInt(Row& r, const Col& c, TableCsv& t, size_t row, int col) { r.*c.i = t.Int(row, col); }
  static void SetFloat(Row& r, const Col& c, TableCsv& t, size_t row, int col) { r.*c.f = t.Float(row, col); }
  static void SetStr(Row& r, const Col& c, TableCsv& t, size_t row, int col) { r.*c.s = t.Str(row, col); }
};

// Resolves the columns by name, then reads every row; `post(row, r)` converts
// what the row needs converted and indexes it. False on the first data error.
template <class Row, class Post>
bool ReadRows(TableCsv& t, std::initializer_list<Col<Row>> cols, std::vector<Row>& out, Post post) {
  std::vector<int> at;
  at.reserve(cols.size());
  for (const auto& c : cols) at.push_back(t.Column(c.name));
  if (!t.CheckUnknownColumns()) return false;
  out.clear();
  out.reserve(t.rows());  // no reallocation later: rows are handed out by address
  for (size_t r = 0; r < t.rows(); ++r) {
    Row row{};
    size_t k = 0;
    for (const auto& c : cols) c.set(row, c, t, r, at[k++]);
    if (t.failed()) return false;
    out.push_back(std::move(row));
    post(out.back(), r);
    if (t.failed()) return false;
  }
  return true;
}

template <class Row>
bool ReadRows(TableCsv& t, std::initializer_list<Col<Row>> cols, std::vector<Row>& out) {
  return ReadRows(t, cols, out, [](Row&, size_t) {});
}

struct Files {
  std::string dir;
  std::string display;
  std::string* error;
  const TableData::FileReader* reader = nullptr;  // instead of dir when set

  bool Read(TableCsv& t, const char* file, bool* missing) {
    if (!reader) return t.ReadFile(dir + "/" + file, display + "/" + file, missing);
    std::string text;
    *missing = !(*reader)(file, text);
    return !*missing && t.Parse(text, display + "/" + file);
  }
  // 1 = open, 0 = absent and allowed to be, -1 = data error (message set).
  int Open(TableCsv& t, const char* file, bool required) {
    bool missing = false;
    if (Read(t, file, &missing)) return 1;
    if (missing && !required) return 0;
    *error = missing ? display + "/" + file + ": missing table file" : t.error();
    return -1;
  }
  // An asset of two lists: both files, or (when optional) neither.
  int OpenPair(TableCsv& a, const char* fileA, TableCsv& b, const char* fileB, bool required) {
    int ra = Open(a, fileA, required);
    if (ra < 0) return -1;
    if (ra == 0) {
      bool missing = false;
      if (!Read(b, fileB, &missing) && missing) return 0;
      *error = display + "/" + fileA + ": missing table file (" + fileB + " is there)";
      return -1;
    }
    return Open(b, fileB, true);
  }
  bool Fail(const TableCsv& t) {
    *error = t.error();
    return false;
  }
};

std::string RepeatedKey(int key, const TableCsv& t, size_t firstRow) {
  return "repeated key " + std::to_string(key) + " (first on line " + std::to_string(t.line(firstRow)) + ")";
}

// Keyed list: row n of a key is its n-th row in table order.
template <class T>
const T* Nth(const ListIndex<T>& idx, int key, int n) {
  auto it = idx.find(key);
  if (it == idx.end() || n < 1 || n > static_cast<int>(it->second.size())) return nullptr;
  return it->second[static_cast<size_t>(n - 1)];
}

template <class T>
const T* Find(const Index<T>& idx, int key) {
  auto it = idx.find(key);
  return it == idx.end() ? nullptr : it->second;
}

template <class T>
const std::vector<const T*>& ListOf(const ListIndex<T>& idx, int key) {
  static const std::vector<const T*> kNone;
  auto it = idx.find(key);
  return it == idx.end() ? kNone : it->second;
}

template <class T>
int LeadingHires(const ListIndex<T>& idx, int key) {
  auto it = idx.find(key);
  if (it == idx.end()) return 0;
  int n = 0;
  for (const T* r : it->second) {
    if (r->HirePrice <= 0) break;
    ++n;
  }
  return n;
}

const std::vector<std::string> kFileNames = {
    "TableStage.csv",
    "TableAnimal.csv",
    "TableAnimal.upgradeData.csv",
    "TableAnimalCost.csv",
    "TableAnimalAmount.csv",
    "TableFactory.csv",
    "TableFactory.upgradeData.csv",
    "TableFeed.csv",
    "TableItemList.csv",
    "TableAssembly.csv",
    "TableStageObject.csv",
    "TableLvExp.csv",
    "TableWorkerCenter.csv",
    "TableWorkerCenter.upgradeData.csv",
    "TablePlayerUpgradeCenter.csv",
    "TablePlayerUpgradeCenter.upgradeData.csv",
    "TableStorage.csv",
    "TableCostume.csv",
    "TableDeco.csv",
    "TableDailyMission.csv",
    "TableWildAnimal.csv",
    "TableNPCDialog.csv",
    "TableLanguage.csv",
};

bool LoadAll(TableData::Store& s, Files& f) {
  using S = TableStageInfo;
  using A = TableAnimalInfo;
  using AU = TableAnimalUpgradeInfo;
  using AC = TableAnimalCostInfo;
  using AA = TableAnimalAmountInfo;
  using F = TableFactoryInfo;
  using FU = TableFactoryUpgradeInfo;
  using FE = TableFeedInfo;
  using I = TableItemInfo;
  using AS = TableAssemlyInfo;
  using SO = TableStageObjectInfo;
  using L = LvExpInfo;
  using W = TableWorkerInfo;
  using WU = TableWorkerUpgradeInfo;
  using PC = TablePlayerUpgradeInfo;
  using PU = TablePlayerUpgradeData;
  using ST = TableStorageInfo;
  using C = CostumeInfo;
  using D = DecoInfo;
  using M = DailyMissionInfo;
  using WA = WildAnimalInfo;
  using N = NPCDialogInfo;
  using LA = TableLanguageInfo;

  // 1. stage
  {
    TableCsv t;
    if (f.Open(t, "TableStage.csv", true) < 0) return false;
    if (!ReadRows<S>(t, {{"StageNo", &S::StageNo}, {"UnlockLv", &S::UnlockLv}, {"ExpRate", &S::ExpRate},
                         {"FreeGoldMin", &S::FreeGoldMin}, {"FreeGoldMax", &S::FreeGoldMax}},
                     s.stage, [&](S& r, size_t) { s.stageByNo.emplace(r.StageNo, &r); }))
      return f.Fail(t);
  }
  // 2. animal
  {
    TableCsv t, u;
    if (f.OpenPair(t, "TableAnimal.csv", u, "TableAnimal.upgradeData.csv", true) < 0) return false;
    if (!ReadRows<A>(t, {{"Index", &A::Index}, {"Name", &A::Name}, {"Prefab", &A::Prefab}, {"UIImage", &A::UIImage},
                         {"InitAmount", &A::InitAmount}, {"FeedAmount", &A::FeedAmount}},
                     s.animal, [&](A& r, size_t) { s.animalByIndex.emplace(r.Index, &r); }))
      return f.Fail(t);
    if (!ReadRows<AU>(u, {{"Index", &AU::Index}, {"Lv", &AU::Lv}, {"AmountMax", &AU::AmountMax}, {"Price", &AU::Price},
                          {"FeedInterval", &AU::FeedInterval}, {"ProduceInterval", &AU::ProduceInterval},
                          {"Product", &AU::Product}, {"ProductAmount", &AU::ProductAmount},
                          {"VisitorReward", &AU::VisitorReward}},
                      s.animalUpgrade, [&](AU& r, size_t) { s.animalUpgradeByIndex[r.Index].push_back(&r); }))
      return f.Fail(u);
  }
  // 3. animal cost
  {
    TableCsv t;
    if (f.Open(t, "TableAnimalCost.csv", true) < 0) return false;
    if (!ReadRows<AC>(t, {{"Index", &AC::Index}, {"Price", &AC::Price}, {"AmountMin", &AC::AmountMin},
                          {"AmountMax", &AC::AmountMax}},
                      s.animalCost, [&](AC& r, size_t) { s.animalCostByIndex[r.Index].push_back(&r); }))
      return f.Fail(t);
  }
  // 4. animal amount
  {
    TableCsv t;
    if (f.Open(t, "TableAnimalAmount.csv", true) < 0) return false;
    if (!ReadRows<AA>(t, {{"Index", &AA::Index}, {"Amount", &AA::Amount}, {"PlayerLv", &AA::PlayerLv}},
                      s.animalAmount, [&](AA& r, size_t) { s.animalAmountByIndex[r.Index].push_back(&r); }))
      return f.Fail(t);
  }
  // 5. factory
  {
    TableCsv t, u;
    if (f.OpenPair(t, "TableFactory.csv", u, "TableFactory.upgradeData.csv", true) < 0) return false;
    if (!ReadRows<F>(t, {{"Index", &F::Index}, {"AssemblyIndex", &F::AssemblyIndex}, {"UnlockLv", &F::UnlockLv},
                         {"UnlockFacility", &F::UnlockFacility}, {"Lv", &F::Lv}, {"ShowUI", &F::ShowUI}},
                     s.factory, [&](F& r, size_t) {
                       s.factoryByIndex[r.Index].push_back(&r);
                       s.factoryByFacility[r.UnlockFacility].push_back(&r);
                     }))
      return f.Fail(t);
    if (!ReadRows<FU>(u, {{"Index", &FU::Index}, {"Lv", &FU::Lv}, {"Capacity", &FU::Capacity},
                          {"CapacityPrice", &FU::CapacityPrice}, {"HirePrice", &FU::HirePrice}},
                      s.factoryUpgrade, [&](FU& r, size_t) { s.factoryUpgradeByIndex[r.Index].push_back(&r); }))
      return f.Fail(u);
  }
  // 6. feed
  {
    TableCsv t;
    if (f.Open(t, "TableFeed.csv", true) < 0) return false;
    if (!ReadRows<FE>(t, {{"Index", &FE::Index}, {"Lv", &FE::Lv}, {"RefillTimeReduce", &FE::RefillTimeReduce},
                          {"Capacity", &FE::Capacity}, {"RefillPrice", &FE::RefillPrice},
                          {"CapacityPrice", &FE::CapacityPrice}},
                      s.feed, [&](FE& r, size_t) { s.feedByIndex[r.Index].push_back(&r); }))
      return f.Fail(t);
  }
  // 7. item
  {
    TableCsv t;
    if (f.Open(t, "TableItemList.csv", true) < 0) return false;
    if (!ReadRows<I>(t, {{"Index", &I::Index}, {"Name", &I::Name}, {"NameLocalize", &I::NameLocalize},
                         {"Prefab", &I::Prefab}, {"UIImage", &I::UIImage}, {"Price", &I::Price}},
                     s.item, [&](I& r, size_t) { s.itemByIndex.emplace(r.Index, &r); }))
      return f.Fail(t);
  }
  // 8. assembly
  {
    TableCsv t;
    if (f.Open(t, "TableAssembly.csv", true) < 0) return false;
    if (!ReadRows<AS>(t, {{"Index", &AS::Index}, {"ProductIndex", &AS::ProductIndex},
                          {"ProductAmount", &AS::ProductAmount}, {"Duration", &AS::Duration},
                          {"Material01", &AS::Material01}, {"Material01Amount", &AS::Material01Amount},
                          {"Material02", &AS::Material02}, {"Material02Amount", &AS::Material02Amount},
                          {"Material03", &AS::Material03}, {"Material03Amount", &AS::Material03Amount}},
                      s.assembly, [&](AS& r, size_t) { s.assemblyByIndex.emplace(r.Index, &r); }))
      return f.Fail(t);
  }
  // 9. stage object
  {
    TableCsv t;
    if (f.Open(t, "TableStageObject.csv", true) < 0) return false;
    if (!ReadRows<SO>(t, {{"Index", &SO::Index}, {"Name", &SO::Name}, {"NameLocalize", &SO::NameLocalize},
                          {"Icon", &SO::Icon}, {"UnlockLv", &SO::UnlockLv}, {"UnlockAnimal", &SO::UnlockAnimal},
                          {"UnlockAnimalAmount", &SO::UnlockAnimalAmount}, {"UnlockPrice", &SO::UnlockPrice},
                          {"OpenFacility", &SO::OpenFacility}, {"ExpRate", &SO::ExpRate},
                          {"ExpRateAnimal", &SO::ExpRateAnimal}, {"EventIndex", &SO::EventIndex},
                          {"StageIndex", &SO::StageIndex}},
                      s.stageObject, [&](SO& r, size_t) {
                        if (s.stageObjectByIndex.emplace(r.Index, &r).second) s.stageObjectIndexed.push_back(&r);
                      }))
      return f.Fail(t);
  }
  // 10. level / experience. Totals are rebuilt from the steps; the first is kept.
  // Levels are looked up by total, so a table without rows, a level twice or a
  // step down would make nonsense of every level-up.
  {
    TableCsv t;
    if (f.Open(t, "TableLvExp.csv", true) < 0) return false;
    if (t.rows() == 0) {
      t.FailFile("no levels");
      return f.Fail(t);
    }
    int64_t prev = 0;
    const int lvCol = t.Column("Lv"), expCol = t.Column("Exp");
    std::unordered_map<int, size_t> firstRow;
    if (!ReadRows<L>(t, {{"Lv", &L::Lv}, {"Exp", &L::Exp}, {"ExpTotal", &L::ExpTotal}}, s.lvExp,
                     [&](L& r, size_t row) {
                       auto [it, fresh] = firstRow.emplace(r.Lv, row);
                       if (!fresh) {
                         t.Fail(row, lvCol, RepeatedKey(r.Lv, t, it->second));
                         return;
                       }
                       if (row > 0 && r.Exp < 0) {
                         t.Fail(row, expCol, "experience falls (a step of " + std::to_string(r.Exp) + ")");
                         return;
                       }
                       if (row > 0) {
                         int64_t total = prev + r.Exp;
                         if (total > std::numeric_limits<int>::max() || total < std::numeric_limits<int>::min()) {
                           t.Fail(row, expCol, "experience total out of range");
                           return;
                         }
                         r.ExpTotal = static_cast<int>(total);
                       }
                       prev = r.ExpTotal;
                     }))
      return f.Fail(t);
  }
  // 11. worker centre
  {
    TableCsv t, u;
    int open = f.OpenPair(t, "TableWorkerCenter.csv", u, "TableWorkerCenter.upgradeData.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      int typeCol = t.Column("WorkerType");
      if (!ReadRows<W>(t, {{"Index", &W::Index}, {"Prefab", &W::Prefab}, {"WorkerType", &W::WorkerType},
                           {"DefaultAmount", &W::DefaultAmount}},
                       s.worker, [&](W& r, size_t row) {
                         r.workerTypeEnum = t.Enum<WorkerType>(row, typeCol);
                         s.workerByIndex.emplace(r.Index, &r);
                       }))
        return f.Fail(t);
      if (!ReadRows<WU>(u, {{"Index", &WU::Index}, {"Lv", &WU::Lv}, {"HirePrice", &WU::HirePrice},
                            {"Capacity", &WU::Capacity}, {"CapacityPrice", &WU::CapacityPrice},
                            {"Speed", &WU::Speed}, {"SpeedPrice", &WU::SpeedPrice}},
                        s.workerUpgrade, [&](WU& r, size_t) { s.workerUpgradeByIndex[r.Index].push_back(&r); }))
        return f.Fail(u);
    }
  }
  // 12. player upgrade
  {
    TableCsv t, u;
    int open = f.OpenPair(t, "TablePlayerUpgradeCenter.csv", u, "TablePlayerUpgradeCenter.upgradeData.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      if (!ReadRows<PC>(t, {{"Index", &PC::Index}, {"MaxLv", &PC::MaxLv}}, s.playerUpgradeCenter,
                        [&](PC& r, size_t) { s.playerUpgradeCenterByIndex.emplace(r.Index, &r); }))
        return f.Fail(t);
      if (!ReadRows<PU>(u, {{"Lv", &PU::Lv}, {"FeedCap", &PU::FeedCap}, {"FeedCapPrice", &PU::FeedCapPrice},
                            {"ProductCap", &PU::ProductCap}, {"ProductCapPrice", &PU::ProductCapPrice},
                            {"Speed", &PU::Speed}, {"SpeedPrice", &PU::SpeedPrice}},
                        s.playerUpgrade))
        return f.Fail(u);
    }
  }
  // 13. storage
  {
    TableCsv t;
    int open = f.Open(t, "TableStorage.csv", false);
    if (open < 0) return false;
    if (open > 0 &&
        !ReadRows<ST>(t, {{"Index", &ST::Index}, {"Lv", &ST::Lv}, {"PlayerLv", &ST::PlayerLv}, {"Price", &ST::Price},
                          {"Amount", &ST::Amount}},
                      s.storage, [&](ST& r, size_t) { s.storageByIndex[r.Index].push_back(&r); }))
      return f.Fail(t);
  }
  // 14. costume: the price kind is converted for indexed rows only.
  {
    TableCsv t;
    int open = f.Open(t, "TableCostume.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      int priceCol = t.Column("PriceType");
      if (!ReadRows<C>(t, {{"CostumeID", &C::CostumeID}, {"Name", &C::Name}, {"NameLocalize", &C::NameLocalize},
                           {"Grade", &C::Grade}, {"Prefab", &C::Prefab}, {"UIImage", &C::UIImage},
                           {"PriceType", &C::PriceType}, {"Price", &C::Price}, {"IsDefault", &C::IsDefault}},
                       s.costume, [&](C& r, size_t row) {
                         if (s.costumeById.emplace(r.CostumeID, &r).second)
                           r.PriceTypeEnum = t.Enum<PriceType>(row, priceCol);
                       }))
        return f.Fail(t);
    }
  }
  // 15. decoration
  {
    TableCsv t;
    int open = f.Open(t, "TableDeco.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      int decoCol = t.Column("DecoType"), priceCol = t.Column("PriceType");
      if (!ReadRows<D>(t, {{"DecoID", &D::DecoID}, {"NameLocalize", &D::NameLocalize}, {"Grade", &D::Grade},
                           {"Prefab", &D::Prefab}, {"UIImage", &D::UIImage}, {"DecoType", &D::DecoType},
                           {"PriceType", &D::PriceType}, {"Price", &D::Price}},
                       s.deco, [&](D& r, size_t row) {
                         r.DecoTypeEnum = t.Enum<DecoType>(row, decoCol);
                         r.PriceTypeEnum = t.Enum<PriceType>(row, priceCol);
                         s.decoById.emplace(r.DecoID, &r);
                       }))
        return f.Fail(t);
    }
  }
  // 16. daily mission: a repeated Index is an error.
  {
    TableCsv t;
    int open = f.Open(t, "TableDailyMission.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      int indexCol = t.Column("Index"), typeCol = t.Column("Type"), rewardCol = t.Column("RewardType");
      std::unordered_map<int, size_t> firstRow;
      if (!ReadRows<M>(t, {{"Index", &M::Index}, {"Desc", &M::Desc}, {"DescLocalize", &M::DescLocalize},
                           {"EventIndexMin", &M::EventIndexMin}, {"EventIndexMax", &M::EventIndexMax},
                           {"Type", &M::Type}, {"TypeRate", &M::TypeRate}, {"Rate", &M::Rate},
                           {"ClearCondition", &M::ClearCondition}, {"AddParam01", &M::AddParam01},
                           {"AddParam02", &M::AddParam02}, {"RewardType", &M::RewardType},
                           {"RewardAmount", &M::RewardAmount}},
                       s.mission, [&](M& r, size_t row) {
                         auto [it, fresh] = firstRow.emplace(r.Index, row);
                         if (!fresh) {
                           t.Fail(row, indexCol, RepeatedKey(r.Index, t, it->second));
                           return;
                         }
                         r.MissionTypeEnum = t.Enum<MissionType>(row, typeCol);
                         r.RewardTypeEnum = t.Enum<PriceType>(row, rewardCol);
                         s.missionByIndex.emplace(r.Index, &r);
                       }))
        return f.Fail(t);
    }
  }
  // 17. wild animal: a repeated StageIndex is an error.
  {
    TableCsv t;
    int open = f.Open(t, "TableWildAnimal.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      int keyCol = t.Column("StageIndex"), rewardCol = t.Column("RewardType");
      std::unordered_map<int, size_t> firstRow;
      if (!ReadRows<WA>(t, {{"StageIndex", &WA::StageIndex}, {"FirstInterval", &WA::FirstInterval},
                            {"IntervalMin", &WA::IntervalMin}, {"IntervalMax", &WA::IntervalMax},
                            {"AmountMin", &WA::AmountMin}, {"AmountMax", &WA::AmountMax},
                            {"MoveSpeed", &WA::MoveSpeed}, {"HP", &WA::HP}, {"AttackTime", &WA::AttackTime},
                            {"NextAttackDelayMin", &WA::NextAttackDelayMin},
                            {"NextAttackDelayMax", &WA::NextAttackDelayMax}, {"AttackAmount", &WA::AttackAmount},
                            {"RewardType", &WA::RewardType}, {"RewardAmount", &WA::RewardAmount}},
                        s.wild, [&](WA& r, size_t row) {
                          auto [it, fresh] = firstRow.emplace(r.StageIndex, row);
                          if (!fresh) {
                            t.Fail(row, keyCol, RepeatedKey(r.StageIndex, t, it->second));
                            return;
                          }
                          r.RewardTypeEnum = t.Enum<PriceType>(row, rewardCol);
                          s.wildByStage.emplace(r.StageIndex, &r);
                        }))
        return f.Fail(t);
    }
  }
  // 18. NPC dialogue
  {
    TableCsv t;
    int open = f.Open(t, "TableNPCDialog.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      int targetCol = t.Column("Target"), categoryCol = t.Column("Category");
      if (!ReadRows<N>(t, {{"Index", &N::Index}, {"Target", &N::Target}, {"Category", &N::Category},
                           {"Rate", &N::Rate}, {"Dialog", &N::Dialog}, {"DialogLocalize", &N::DialogLocalize}},
                       s.dialog, [&](N& r, size_t row) {
                         r.Dialog = ReplaceLineBreaks(std::move(r.Dialog));
                         r.TargetEnum = t.Enum<DialogTargetType>(row, targetCol);
                         r.CategoryEnum = t.Enum<DialogCategory>(row, categoryCol);
                         if (!t.failed()) s.dialogByTarget[static_cast<int>(r.TargetEnum)].push_back(&r);
                       }))
        return f.Fail(t);
    }
  }
  // 19. language: a repeated ID is an error.
  {
    TableCsv t;
    int open = f.Open(t, "TableLanguage.csv", false);
    if (open < 0) return false;
    if (open > 0) {
      int idCol = t.Column("ID");
      std::unordered_map<int, size_t> firstRow;
      if (!ReadRows<LA>(t, {{"ID", &LA::ID}, {"KOR", &LA::KOR}, {"KOR_LineSpace", &LA::KOR_LineSpace},
                            {"ENG", &LA::ENG}, {"ENG_LineSpace", &LA::ENG_LineSpace}},
                        s.language, [&](LA& r, size_t row) {
                          auto [it, fresh] = firstRow.emplace(r.ID, row);
                          if (!fresh) {
                            t.Fail(row, idCol, RepeatedKey(r.ID, t, it->second));
                            return;
                          }
                          r.KOR = ReplaceLineBreaks(std::move(r.KOR));
                          r.ENG = ReplaceLineBreaks(std::move(r.ENG));
                          s.text[0].emplace(r.ID, LocalizeInfo{r.KOR, r.KOR_LineSpace});
                          s.text[1].emplace(r.ID, LocalizeInfo{r.ENG, r.ENG_LineSpace});
                        }))
        return f.Fail(t);
    }
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------- life cycle

TableData::TableData() : s_(std::make_unique<Store>()) {}
TableData::~TableData() = default;

const std::vector<std::string>& TableData::FileNames() { return kFileNames; }

bool TableData::LoadFrom(const std::string& dir, std::string* error, const std::string& displayDir) {
  std::string local;
  Files f{dir, displayDir.empty() ? dir : displayDir, error ? error : &local};
  auto fresh = std::make_unique<Store>();
  if (!LoadAll(*fresh, f)) return false;
  s_ = std::move(fresh);
  loaded_ = true;
  ReserveWorkingStorage();
  return true;
}

bool TableData::LoadFrom(const FileReader& read, std::string* error, const std::string& displayDir) {
  std::string local;
  Files f{"", displayDir, error ? error : &local, &read};
  auto fresh = std::make_unique<Store>();
  if (!LoadAll(*fresh, f)) return false;
  s_ = std::move(fresh);
  loaded_ = true;
  ReserveWorkingStorage();
  return true;
}

void TableData::ReserveWorkingStorage() {
  size_t perKind[kMissionTypeCount] = {};
  for (const auto& m : s_->mission) ++perKind[static_cast<int>(m.MissionTypeEnum)];
  for (int k = 0; k < kMissionTypeCount; ++k) {
    missionGroups_[k].clear();
    missionGroups_[k].reserve(perKind[k]);
  }
  missionGroupOrder_.reserve(kMissionTypeCount);
  missionChosen_.reserve(kMissionTypeCount);
  missionResult_.reserve(kMissionTypeCount);
  size_t most = 0;
  for (const auto& l : s_->dialogByTarget) most = l.size() > most ? l.size() : most;
  dialogCandidates_.reserve(most);
  houseScratch_.reserve(32);
  houseAnimals_.reserve(32);
}

// ---------------------------------------------------------------- lookups by key

const TableStageInfo* TableData::GetStageInfo(int stageNo) const { return Find(s_->stageByNo, stageNo); }
const TableAnimalInfo* TableData::GetAnimalInfo(int index) const { return Find(s_->animalByIndex, index); }
const TableItemInfo* TableData::GetItemInfo(int itemIndex) const { return Find(s_->itemByIndex, itemIndex); }
const TableAssemlyInfo* TableData::GetAssemblyInfo(int index) const { return Find(s_->assemblyByIndex, index); }
const TableStageObjectInfo* TableData::GetStageObjectInfo(int index) const {
  return Find(s_->stageObjectByIndex, index);
}
const TableWorkerInfo* TableData::GetWorkerInfo(int index) const { return Find(s_->workerByIndex, index); }
const CostumeInfo* TableData::GetCostumeInfo(int costumeIndex) const { return Find(s_->costumeById, costumeIndex); }
const DecoInfo* TableData::GetDecoInfo(int index) const { return Find(s_->decoById, index); }
const DailyMissionInfo* TableData::GetDailyMissionInfo(int index) const { return Find(s_->missionByIndex, index); }
const WildAnimalInfo* TableData::GetWildAnimalInfo(int stageNo) const { return Find(s_->wildByStage, stageNo); }

const LocalizeInfo* TableData::GetLanguageText(int id, LanguageType type) const {
  int lang = static_cast<int>(type);
  if (lang < 0 || lang > 1) return nullptr;
  const auto& m = s_->text[lang];
  auto it = m.find(id);
  return it == m.end() ? nullptr : &it->second;
}

// ---------------------------------------------------------------- lookups by level

const TableAnimalUpgradeInfo* TableData::GetAnimalUpgradeInfo(int index, int lv) const {
  return Nth(s_->animalUpgradeByIndex, index, lv);
}
const TableFactoryUpgradeInfo* TableData::GetFactoryUpgradeInfo(int index, int lv) const {
  return Nth(s_->factoryUpgradeByIndex, index, lv);
}
const TableFeedInfo* TableData::GetFeedInfo(int index, int lv) const { return Nth(s_->feedByIndex, index, lv); }
const TableWorkerUpgradeInfo* TableData::GetWorkerUpgradeInfo(int index, int lv) const {
  return Nth(s_->workerUpgradeByIndex, index, lv);
}
const TableStorageInfo* TableData::GetStorageInfo(int index, int lv) const {
  return Nth(s_->storageByIndex, index, lv);
}
const TablePlayerUpgradeData* TableData::GetPlayerUpgradeInfo(int lv) const {
  if (lv < 1 || lv > static_cast<int>(s_->playerUpgrade.size())) return nullptr;
  return &s_->playerUpgrade[static_cast<size_t>(lv - 1)];
}

// ---------------------------------------------------------------- other lookups

const TableAnimalCostInfo* TableData::GetAnimalCostInfo(int index, int amount) const {
  for (const auto* r : ListOf(s_->animalCostByIndex, index))
    if (r->AmountMin <= amount && amount <= r->AmountMax) return r;
  return nullptr;
}

const TableAnimalAmountInfo* TableData::GetAnimalAmountInfo(int index, int lv) const {
  const auto& rows = ListOf(s_->animalAmountByIndex, index);
  if (rows.empty()) return nullptr;
  if (rows.size() == 1) return rows[0];
  if (lv < rows[0]->PlayerLv) return nullptr;
  size_t i = 0;
  while (i + 1 < rows.size() && rows[i + 1]->PlayerLv <= lv) ++i;
  return rows[i];
}

const TableAnimalAmountInfo* TableData::GetAnimalAmountInfoFirst(int index) const {
  const auto& rows = ListOf(s_->animalAmountByIndex, index);
  return rows.empty() ? nullptr : rows[0];
}

const std::vector<const TableFactoryInfo*>& TableData::GetFactoryProduceList(int index) const {
  return ListOf(s_->factoryByIndex, index);
}

const TableFactoryInfo* TableData::GetFactoryProduceInfo(int index, int assembleIndex) const {
  for (const auto* r : ListOf(s_->factoryByIndex, index))
    if (r->AssemblyIndex == assembleIndex) return r;
  return nullptr;
}

int TableData::GetFactoryLv(int index, int userLv) const {
  const auto& rows = ListOf(s_->factoryByIndex, index);
  if (rows.empty()) return 1;
  for (size_t i = 1; i < rows.size(); ++i)
    if (rows[i]->UnlockLv > userLv) return rows[i - 1]->Lv;
  return rows.back()->Lv;
}

const std::vector<const TableFactoryInfo*>& TableData::GetFactoryAssemblyListByFacility(int facilityIndex) const {
  return ListOf(s_->factoryByFacility, facilityIndex);
}

const TableFactoryUpgradeInfo* TableData::GetFactoryUpgradeInfoMaxLv(int index) const {
  const auto& rows = ListOf(s_->factoryUpgradeByIndex, index);
  return rows.empty() ? nullptr : rows.back();
}

int TableData::GetFactoryUpgradeManagerMaxAmount(int index) const {
  return LeadingHires(s_->factoryUpgradeByIndex, index);
}

int TableData::GetWorkerMaxAmount(int index) const { return LeadingHires(s_->workerUpgradeByIndex, index); }

const TableStageObjectInfo* TableData::GetStageObjectOpenFacility(int index) const {
  for (const auto* r : s_->stageObjectIndexed)
    if (r->OpenFacility == index) return r;
  return nullptr;
}

std::vector<const TableStageObjectInfo*> TableData::GetStageObjectList(int stageNo) const {
  std::vector<const TableStageObjectInfo*> out;
  for (const auto* r : s_->stageObjectIndexed)
    if (r->StageIndex == stageNo) out.push_back(r);
  return out;
}

int TableData::GetExp(int lv) const {
  if (lv < 2) return 0;
  if (lv > static_cast<int>(s_->lvExp.size())) return 99999999;
  return s_->lvExp[static_cast<size_t>(lv - 1)].ExpTotal;
}

int TableData::GetLvByExp(float exp) const {
  const auto& rows = s_->lvExp;
  for (size_t i = 0; i < rows.size(); ++i)
    if (static_cast<double>(rows[i].ExpTotal) > static_cast<double>(exp)) return static_cast<int>(i);
  return static_cast<int>(rows.size());
}

int TableData::GetPlayerUpgradeMaxLv(int index) const {
  const auto* r = Find(s_->playerUpgradeCenterByIndex, index);
  return r ? r->MaxLv : 99999;
}

const std::vector<CostumeInfo>& TableData::GetCostumeList() const { return s_->costume; }
const std::vector<DecoInfo>& TableData::GetDecoList() const { return s_->deco; }

const CostumeInfo* TableData::GetDefaultCostume() const {
  for (const auto& c : s_->costume)
    if (c.IsDefault == 1) return &c;
  return nullptr;
}

// ---------------------------------------------------------------- daily mission draw

const std::vector<const DailyMissionInfo*>& TableData::GetDailyMissionInfo(int eventIndex, int count) {
  for (auto& g : missionGroups_) g.clear();
  missionGroupOrder_.clear();
  missionChosen_.clear();
  missionResult_.clear();

  for (const auto& row : s_->mission) {
    if (row.EventIndexMin > eventIndex || eventIndex > row.EventIndexMax) continue;
    int kind = static_cast<int>(row.MissionTypeEnum);
    if (row.MissionTypeEnum == MissionType::BUY_ANIMAL && !MissionBuyAnimalCheck(row.ClearCondition)) continue;
    if (kind >= 5 && kind <= 10 && !MissionWorkerCenterUpgradeCheck(row.MissionTypeEnum, row.ClearCondition))
      continue;
    if (missionGroups_[kind].empty()) missionGroupOrder_.push_back(kind);
    missionGroups_[kind].push_back(&row);
  }

  // Kinds weigh by their first row's TypeRate; a chosen kind leaves the draw.
  int64_t total = 0;
  for (int k : missionGroupOrder_) total += missionGroups_[k].front()->TypeRate;
  for (int n = 0; n < count; ++n) {
    if (missionGroupOrder_.empty()) break;
    int r = total > 0 ? eng::Random::Range(0, static_cast<int>(total)) : 0;
    int64_t sum = 0;
    for (size_t g = 0; g < missionGroupOrder_.size(); ++g) {
      int k = missionGroupOrder_[g];
      int w = missionGroups_[k].front()->TypeRate;
      sum += w;
      if (sum > r) {
        missionChosen_.push_back(k);
        total -= w;
        missionGroupOrder_.erase(missionGroupOrder_.begin() + static_cast<std::ptrdiff_t>(g));
        break;
      }
    }
  }

  // Within a kind, rows weigh by Rate.
  for (int k : missionChosen_) {
    int64_t rateSum = 0;
    for (const auto* row : missionGroups_[k]) rateSum += row->Rate;
    float x = eng::Random::Range(0.0f, static_cast<float>(rateSum));
    int64_t run = 0;
    for (const auto* row : missionGroups_[k]) {
      run += row->Rate;
      if (x < static_cast<float>(run)) {
        if (row->MissionTypeEnum == MissionType::BUY_ANIMAL)
          row->selectAnimalIndex = GetMissionBuyAnimal(row->ClearCondition);
        missionResult_.push_back(row);
        break;
      }
    }
  }
  return missionResult_;
}

bool TableData::MissionBuyAnimalCheck(int amount) const {
  if (!world_) return false;
  int n = world_->CurrentStageNo();
  if (world_->StageExists(n) && world_->GetAnimalBuyEnable(n, amount)) return true;
  if (n > 1) return world_->StageExists(n - 1) && world_->GetAnimalBuyEnable(n - 1, amount);
  return false;
}

bool TableData::MissionWorkerCenterUpgradeCheck(MissionType type, int amount) const {
  if (!world_) return false;
  int kind = static_cast<int>(type);
  int current = world_->CurrentStageNo();
  for (int stage = 1; stage <= current; ++stage) {
    if (!world_->StageExists(stage)) break;
    if (!world_->IsFeedWorkerCenterUnlocked(stage) || kind < 5 || kind > 10) continue;
    // The feed centre answers for the gatherer kinds too.
    switch (type) {
      case MissionType::UPGRADE_ANIMAL_KEEPER_SPD:
      case MissionType::UPGRADE_GATHERER_SPD:
        amount -= world_->FeedCenterUpgradeSpeedEnable(stage);
        break;
      case MissionType::UPGRADE_ANIMAL_KEEPER_CAP:
      case MissionType::UPGRADE_GATHERER_CAP:
        amount -= world_->FeedCenterUpgradeCapEnable(stage);
        break;
      default:
        amount -= world_->FeedCenterHireEnable(stage);
        break;
    }
  }
  return amount <= 0;
}

int TableData::GetMissionBuyAnimal(int amount) {
  if (!world_) return 0;
  houseScratch_.clear();
  houseAnimals_.clear();
  int n = world_->CurrentStageNo();
  if (world_->StageExists(n)) world_->GetAnimalHouses(n, amount, houseScratch_);
  if (n > 1 && world_->StageExists(n - 1)) world_->GetAnimalHouses(n - 1, amount, houseScratch_);
  for (const auto& h : houseScratch_)
    if (h.unlocked && h.buyRemain) houseAnimals_.push_back(h.animalIndex);
  if (houseAnimals_.empty()) return 0;
  return houseAnimals_[static_cast<size_t>(eng::Random::Range(0, static_cast<int>(houseAnimals_.size())))];
}

// ---------------------------------------------------------------- dialogue draw

const NPCDialogInfo* TableData::GetNPCDialog(DialogTargetType target, DialogCategory category) {
  int t = static_cast<int>(target);
  if (t < 0 || t >= kDialogTargetCount) return nullptr;
  dialogCandidates_.clear();
  int64_t total = 0;
  for (const auto* row : s_->dialogByTarget[t]) {
    if (row->CategoryEnum != category) continue;
    dialogCandidates_.push_back(row);
    total += row->Rate;
  }
  if (dialogCandidates_.empty()) return nullptr;
  int r = total > 0 ? eng::Random::Range(0, static_cast<int>(total)) : 0;
  int64_t run = 0;
  for (const auto* row : dialogCandidates_) {
    run += row->Rate;
    if (r < run) return row;
  }
  return nullptr;
}

// ---------------------------------------------------------------- whole lists

const std::vector<TableStageInfo>& TableData::stageRows() const { return s_->stage; }
const std::vector<TableAnimalInfo>& TableData::animalRows() const { return s_->animal; }
const std::vector<TableAnimalUpgradeInfo>& TableData::animalUpgradeRows() const { return s_->animalUpgrade; }
const std::vector<TableAnimalCostInfo>& TableData::animalCostRows() const { return s_->animalCost; }
const std::vector<TableAnimalAmountInfo>& TableData::animalAmountRows() const { return s_->animalAmount; }
const std::vector<TableFactoryInfo>& TableData::factoryRows() const { return s_->factory; }
const std::vector<TableFactoryUpgradeInfo>& TableData::factoryUpgradeRows() const { return s_->factoryUpgrade; }
const std::vector<TableFeedInfo>& TableData::feedRows() const { return s_->feed; }
const std::vector<TableItemInfo>& TableData::itemRows() const { return s_->item; }
const std::vector<TableAssemlyInfo>& TableData::assemblyRows() const { return s_->assembly; }
const std::vector<const TableStageObjectInfo*>& TableData::stageObjectRows() const {
  return s_->stageObjectIndexed;
}
const std::vector<LvExpInfo>& TableData::lvExpRows() const { return s_->lvExp; }
const std::vector<TableWorkerInfo>& TableData::workerRows() const { return s_->worker; }
const std::vector<TableWorkerUpgradeInfo>& TableData::workerUpgradeRows() const { return s_->workerUpgrade; }
const std::vector<TablePlayerUpgradeInfo>& TableData::playerUpgradeCenterRows() const {
  return s_->playerUpgradeCenter;
}
const std::vector<TablePlayerUpgradeData>& TableData::playerUpgradeRows() const { return s_->playerUpgrade; }
const std::vector<TableStorageInfo>& TableData::storageRows() const { return s_->storage; }
const std::vector<DailyMissionInfo>& TableData::dailyMissionRows() const { return s_->mission; }
const std::vector<WildAnimalInfo>& TableData::wildAnimalRows() const { return s_->wild; }
const std::vector<NPCDialogInfo>& TableData::npcDialogRows() const { return s_->dialog; }
const std::vector<TableLanguageInfo>& TableData::languageRows() const { return s_->language; }

}  // namespace farm
