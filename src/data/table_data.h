#pragma once
// The design tables of the game: every row, the indexes built once at load and
// all lookups over them. TableDataManager is the scene's one holder of it; tests
// and tools can use a TableData of their own.
//
// Rows live until the next successful load; a failed load keeps what was there.
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "data/table_mission_world.h"
#include "data/table_rows.h"

namespace farm {

class TableData {
 public:
  TableData();
  ~TableData();
  TableData(const TableData&) = delete;
  TableData& operator=(const TableData&) = delete;

  // Reads assets <dir>/<Asset>.csv in the fixed order. On a data error returns
  // false with "file:line: column X: message" in *error and keeps the tables
  // it had. `displayDir` replaces `dir` in messages (default: `dir`).
  bool LoadFrom(const std::string& dir, std::string* error, const std::string& displayDir = "");
  // The same from texts handed over by `read` (false: there is no such file),
  // for checks that hold the tables in memory.
  using FileReader = std::function<bool(const std::string& fileName, std::string& text)>;
  bool LoadFrom(const FileReader& read, std::string* error, const std::string& displayDir);
  bool loaded() const { return loaded_; }

  // The running farm, for the mission feasibility tests; not owned.
  void SetMissionWorld(MissionWorldQuery* world) { world_ = world; }
  MissionWorldQuery* missionWorld() const { return world_; }

  // ---- lookups by key (nullptr when absent) ----
  const TableStageInfo* GetStageInfo(int stageNo) const;
  const TableAnimalInfo* GetAnimalInfo(int index) const;
  const TableItemInfo* GetItemInfo(int itemIndex) const;
  const TableAssemlyInfo* GetAssemblyInfo(int index) const;
  const TableStageObjectInfo* GetStageObjectInfo(int index) const;
  const TableWorkerInfo* GetWorkerInfo(int index) const;
  const CostumeInfo* GetCostumeInfo(int costumeIndex) const;
  const DecoInfo* GetDecoInfo(int index) const;
  const DailyMissionInfo* GetDailyMissionInfo(int index) const;
  const WildAnimalInfo* GetWildAnimalInfo(int stageNo) const;
  const LocalizeInfo* GetLanguageText(int id, LanguageType type) const;

  // ---- lookups by level: row n of the key's list, nullptr outside 1..rows ----
  const TableAnimalUpgradeInfo* GetAnimalUpgradeInfo(int index, int lv) const;
  const TableFactoryUpgradeInfo* GetFactoryUpgradeInfo(int index, int lv) const;
  const TableFeedInfo* GetFeedInfo(int index, int lv) const;
  const TableWorkerUpgradeInfo* GetWorkerUpgradeInfo(int index, int lv) const;
  const TableStorageInfo* GetStorageInfo(int index, int lv) const;
  const TablePlayerUpgradeData* GetPlayerUpgradeInfo(int lv) const;

  // ---- other lookups ----
  const TableAnimalCostInfo* GetAnimalCostInfo(int index, int amount) const;
  const TableAnimalAmountInfo* GetAnimalAmountInfo(int index, int lv) const;
  const TableAnimalAmountInfo* GetAnimalAmountInfoFirst(int index) const;
  const std::vector<const TableFactoryInfo*>& GetFactoryProduceList(int index) const;
  const TableFactoryInfo* GetFactoryProduceInfo(int index, int assembleIndex) const;
  int GetFactoryLv(int index, int userLv) const;
  const std::vector<const TableFactoryInfo*>& GetFactoryAssemblyListByFacility(int facilityIndex) const;
  const TableFactoryUpgradeInfo* GetFactoryUpgradeInfoMaxLv(int index) const;
  int GetFactoryUpgradeManagerMaxAmount(int index) const;
  int GetWorkerMaxAmount(int index) const;
  const TableStageObjectInfo* GetStageObjectOpenFacility(int index) const;
  std::vector<const TableStageObjectInfo*> GetStageObjectList(int stageNo) const;
  int GetExp(int lv) const;
  int GetLvByExp(float exp) const;
  int GetPlayerUpgradeMaxLv(int index) const;
  const std::vector<CostumeInfo>& GetCostumeList() const;
  const std::vector<DecoInfo>& GetDecoList() const;
  const CostumeInfo* GetDefaultCostume() const;

  // Up to `count` rows of different mission kinds for the progress step
  // `eventIndex`. The list is shared working storage: copy what you keep
  // before the next draw.
  const std::vector<const DailyMissionInfo*>& GetDailyMissionInfo(int eventIndex, int count);
  bool MissionBuyAnimalCheck(int amount) const;
  bool MissionWorkerCenterUpgradeCheck(MissionType type, int amount) const;
  int GetMissionBuyAnimal(int amount);

  // A line for the speaker, weighted by Rate; nullptr when there is none.
  const NPCDialogInfo* GetNPCDialog(DialogTargetType target, DialogCategory category);

  // ---- whole lists, for checks and tools ----
  const std::vector<TableStageInfo>& stageRows() const;
  const std::vector<TableAnimalInfo>& animalRows() const;
  const std::vector<TableAnimalUpgradeInfo>& animalUpgradeRows() const;
  const std::vector<TableAnimalCostInfo>& animalCostRows() const;
  const std::vector<TableAnimalAmountInfo>& animalAmountRows() const;
  const std::vector<TableFactoryInfo>& factoryRows() const;
  const std::vector<TableFactoryUpgradeInfo>& factoryUpgradeRows() const;
  const std::vector<TableFeedInfo>& feedRows() const;
  const std::vector<TableItemInfo>& itemRows() const;
  const std::vector<TableAssemlyInfo>& assemblyRows() const;
  const std::vector<const TableStageObjectInfo*>& stageObjectRows() const;  // indexed rows, table order
  const std::vector<LvExpInfo>& lvExpRows() const;
  const std::vector<TableWorkerInfo>& workerRows() const;
  const std::vector<TableWorkerUpgradeInfo>& workerUpgradeRows() const;
  const std::vector<TablePlayerUpgradeInfo>& playerUpgradeCenterRows() const;
  const std::vector<TablePlayerUpgradeData>& playerUpgradeRows() const;
  const std::vector<TableStorageInfo>& storageRows() const;
  const std::vector<DailyMissionInfo>& dailyMissionRows() const;
  const std::vector<WildAnimalInfo>& wildAnimalRows() const;
  const std::vector<NPCDialogInfo>& npcDialogRows() const;
  const std::vector<TableLanguageInfo>& languageRows() const;

  // File names, in load order, of the lists that make up the tables.
  static const std::vector<std::string>& FileNames();

  struct Store;

 private:
  std::unique_ptr<Store> s_;
  bool loaded_ = false;
  MissionWorldQuery* world_ = nullptr;

  // Working storage of the draws, reused so a draw allocates nothing once warm.
  std::vector<const DailyMissionInfo*> missionGroups_[kMissionTypeCount];
  std::vector<int> missionGroupOrder_;   // kinds in order of first appearance
  std::vector<int> missionChosen_;       // kinds in order chosen
  std::vector<const DailyMissionInfo*> missionResult_;
  std::vector<const NPCDialogInfo*> dialogCandidates_;
  std::vector<MissionWorldQuery::House> houseScratch_;
  std::vector<int> houseAnimals_;

  void ReserveWorkingStorage();
};

}  // namespace farm
