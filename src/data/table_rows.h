#pragma once
// Row records of the design tables. Field names are the column names of the
// CSV files; the *Enum fields are filled from their text column at load.
// Rows are shared and read-only: callers keep pointers, never copies.
#include <string>

#include "data/table_enums.h"

namespace farm {

struct TableStageInfo {
  int StageNo = 0;
  int UnlockLv = 0;
  float ExpRate = 0;
  int FreeGoldMin = 0;
  int FreeGoldMax = 0;
};

struct TableAnimalInfo {
  int Index = 0;
  std::string Name;
  std::string Prefab;
  std::string UIImage;
  int InitAmount = 0;
  int FeedAmount = 0;
};

struct TableAnimalUpgradeInfo {
  int Index = 0;
  int Lv = 0;
  int AmountMax = 0;
  int Price = 0;
  float FeedInterval = 0;
  float ProduceInterval = 0;
  int Product = 0;
  int ProductAmount = 0;
  int VisitorReward = 0;
};

struct TableAnimalCostInfo {
  int Index = 0;
  int Price = 0;
  int AmountMin = 0;
  int AmountMax = 0;
};

struct TableAnimalAmountInfo {
  int Index = 0;
  int Amount = 0;
  int PlayerLv = 0;
};

struct TableFactoryInfo {
  int Index = 0;
  int AssemblyIndex = 0;
  int UnlockLv = 0;
  int UnlockFacility = 0;
  int Lv = 0;
  int ShowUI = 0;
};

struct TableFactoryUpgradeInfo {
  int Index = 0;
  int Lv = 0;
  int Capacity = 0;
  int CapacityPrice = 0;
  int HirePrice = 0;
};

struct TableFeedInfo {
  int Index = 0;
  int Lv = 0;
  float RefillTimeReduce = 0;
  int Capacity = 0;
  int RefillPrice = 0;
  int CapacityPrice = 0;
};

struct TableItemInfo {
  int Index = 0;
  std::string Name;
  int NameLocalize = 0;
  std::string Prefab;
  std::string UIImage;
  int Price = 0;
};

// The name is the one every caller knows the recipe row by.
struct TableAssemlyInfo {
  int Index = 0;
  int ProductIndex = 0;
  int ProductAmount = 0;
  int Duration = 0;
  int Material01 = 0;
  int Material01Amount = 0;
  int Material02 = 0;
  int Material02Amount = 0;
  int Material03 = 0;
  int Material03Amount = 0;
};
using TableAssemblyInfo = TableAssemlyInfo;

struct TableStageObjectInfo {
  int Index = 0;
  std::string Name;
  int NameLocalize = 0;
  std::string Icon;
  int UnlockLv = 0;
  int UnlockAnimal = 0;
  int UnlockAnimalAmount = 0;
  int UnlockPrice = 0;
  int OpenFacility = 0;
  float ExpRate = 0;
  float ExpRateAnimal = 0;
  int EventIndex = 0;
  int StageIndex = 0;
};

struct LvExpInfo {
  int Lv = 0;
  int Exp = 0;
  int ExpTotal = 0;  // rewritten at load: own Exp + the previous row's total
};

struct TableWorkerInfo {
  int Index = 0;
  std::string Prefab;
  std::string WorkerType;
  int DefaultAmount = 0;
  farm::WorkerType workerTypeEnum = farm::WorkerType::None;
};

struct TableWorkerUpgradeInfo {
  int Index = 0;
  int Lv = 0;
  int HirePrice = 0;
  int Capacity = 0;
  int CapacityPrice = 0;
  float Speed = 0;
  int SpeedPrice = 0;
};

struct TablePlayerUpgradeInfo {
  int Index = 0;
  int MaxLv = 0;
};

struct TablePlayerUpgradeData {
  int Lv = 0;
  int FeedCap = 0;
  int FeedCapPrice = 0;
  int ProductCap = 0;
  int ProductCapPrice = 0;
  float Speed = 0;
  int SpeedPrice = 0;
};

struct TableStorageInfo {
  int Index = 0;
  int Lv = 0;
  int PlayerLv = 0;
  int Price = 0;
  int Amount = 0;
};

struct CostumeInfo {
  int CostumeID = 0;
  std::string Name;
  int NameLocalize = 0;
  std::string Grade;
  std::string Prefab;
  std::string UIImage;
  std::string PriceType;
  int Price = 0;
  int IsDefault = 0;
  farm::PriceType PriceTypeEnum = farm::PriceType::Gold;
};

struct DecoInfo {
  int DecoID = 0;
  int NameLocalize = 0;
  std::string Grade;
  std::string Prefab;
  std::string UIImage;
  std::string DecoType;
  std::string PriceType;
  int Price = 0;
  farm::DecoType DecoTypeEnum = farm::DecoType::Pet;
  farm::PriceType PriceTypeEnum = farm::PriceType::Gold;
};

struct DailyMissionInfo {
  int Index = 0;
  std::string Desc;
  int DescLocalize = 0;
  int EventIndexMin = 0;
  int EventIndexMax = 0;
  std::string Type;
  int TypeRate = 0;
  int Rate = 0;
  int ClearCondition = 0;
  int AddParam01 = 0;
  int AddParam02 = 0;
  std::string RewardType;
  int RewardAmount = 0;
  farm::MissionType MissionTypeEnum = farm::MissionType::TRANSFER_RESOURCE;
  farm::PriceType RewardTypeEnum = farm::PriceType::Gold;
  // Not a column: the animal kind picked by the last draw for a BUY_ANIMAL row.
  mutable int selectAnimalIndex = 0;
};

struct WildAnimalInfo {
  int StageIndex = 0;
  float FirstInterval = 0;
  float IntervalMin = 0;
  float IntervalMax = 0;
  int AmountMin = 0;
  int AmountMax = 0;
  float MoveSpeed = 0;
  float HP = 0;
  float AttackTime = 0;
  float NextAttackDelayMin = 0;
  float NextAttackDelayMax = 0;
  int AttackAmount = 0;
  std::string RewardType;
  int RewardAmount = 0;
  farm::PriceType RewardTypeEnum = farm::PriceType::Gold;
};

struct NPCDialogInfo {
  int Index = 0;
  std::string Target;
  std::string Category;
  int Rate = 0;
  std::string Dialog;  // "\n" pairs already turned into line breaks
  int DialogLocalize = 0;
  DialogTargetType TargetEnum = DialogTargetType::Customer;
  DialogCategory CategoryEnum = DialogCategory::Enter;
};

struct TableLanguageInfo {
  int ID = 0;
  std::string KOR;
  float KOR_LineSpace = 0;
  std::string ENG;
  float ENG_LineSpace = 0;
};

// One language's text of a language row.
struct LocalizeInfo {
  std::string text;
  float lineSpace = 0;
};

}  // namespace farm
