#pragma once
// The saved progress record and the settings record. Plain data: the JSON key of
// every field is its name, written in the order declared here, and a field missing
// from a stored text keeps the default given here. Change a name or the order and
// old saves stop reading back the same, so don't.
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/json/json_fields.h"

namespace farm {

struct UserCostumeInfo {
  int costumeIndex = 0;
};
ENG_FIELDS(UserCostumeInfo, costumeIndex)

struct UserDecoInfo {
  int decoIndex = 0;
};
ENG_FIELDS(UserDecoInfo, decoIndex)

struct UserAnimalInfo {
  int animalIndex = 0;
  int lv = 0;             // 1 when created by the manager
  int amount = 0;         // animals of this kind owned (all pens)
  int buyGoldAmount = 0;  // gold paid towards the next one
};
ENG_FIELDS(UserAnimalInfo, animalIndex, lv, amount, buyGoldAmount)

struct UserAnimalHouseInfo {
  int index = 0;  // stage-object index of the pen
  int lv = 0;
  std::vector<UserAnimalInfo> animalList;  // never filled; kept so old texts read back whole
};
ENG_FIELDS(UserAnimalHouseInfo, index, lv, animalList)

struct UserFactoryMatInfo {
  int itemIndex = 0;
  int amount = 0;
};
ENG_FIELDS(UserFactoryMatInfo, itemIndex, amount)

struct UserFactoryAssembleInfo {
  int index = 0;         // recipe
  float remainTime = 0;  // seconds
};
ENG_FIELDS(UserFactoryAssembleInfo, index, remainTime)

struct UserFactoryProductInfo {
  int itemIndex = 0;
  int amount = 0;
};
ENG_FIELDS(UserFactoryProductInfo, itemIndex, amount)

struct UserFactoryInfo {
  int factoryIndex = 0;
  int capacityLv = 0;
  int capacityGoldAmount = 0;
  int managerCount = 0;
  std::vector<UserFactoryMatInfo> matList;
  std::vector<UserFactoryAssembleInfo> assembleList;
  std::vector<UserFactoryProductInfo> productList;
  std::vector<int> assembleManualList;
};
ENG_FIELDS(UserFactoryInfo, factoryIndex, capacityLv, capacityGoldAmount, managerCount, matList, assembleList, productList,
           assembleManualList)

struct UserTransporterInfo {
  int transporter = 0;
  int completeTime = 0;
  int gold = 0;
};
ENG_FIELDS(UserTransporterInfo, transporter, completeTime, gold)

struct UserStageObjectInfo {
  int index = 0;
  int goldAmount = 0;  // paid into its lock so far
  int state = 0;       // 0 locked, 1 unlocked
};
ENG_FIELDS(UserStageObjectInfo, index, goldAmount, state)

struct UserWorkerCenterInfo {
  int index = 0;
  int workerAmount = 0;
  int capacityLv = 0;
  int speedLv = 0;
};
ENG_FIELDS(UserWorkerCenterInfo, index, workerAmount, capacityLv, speedLv)

struct UserBarnInfo {
  int index = 0;
  int capacityLv = 0;
  int capacityGoldAmount = 0;
};
ENG_FIELDS(UserBarnInfo, index, capacityLv, capacityGoldAmount)

struct UserMissionRecord {
  int index = 0;
  int missionType = 0;
  int param01 = 0;
  int param02 = 0;
  int score = 0;
  int state = 0;  // 0 open, 1 completed (reward waiting), 2 reward taken
};
ENG_FIELDS(UserMissionRecord, index, missionType, param01, param02, score, state)

struct UserDailyMissionInfo {
  int day = 0;
  std::vector<UserMissionRecord> missionList;
};
ENG_FIELDS(UserDailyMissionInfo, day, missionList)

struct UserData {
  int stageNo = 1;
  int gold = 0;
  int gem = 0;
  int lv = 0;
  float exp = 0;
  int eventIndex = 0;
  int feedCapLv = 0;
  int productCapLv = 0;
  int speedLv = 0;
  int sellCount = 0;
  int costumeNo = 0;
  int decoNo = 0;
  int versionReward = 0;
  std::vector<UserCostumeInfo> costumeList;
  std::vector<UserDecoInfo> decoList;
  std::vector<UserAnimalHouseInfo> animalHouseList;
  std::vector<UserAnimalInfo> animalList;
  std::vector<UserFactoryInfo> factoryList;
  std::vector<UserTransporterInfo> transporterList;
  std::vector<UserWorkerCenterInfo> workerCenterList;
  std::vector<int> feedList;
  std::vector<int> animalProductList;
  std::vector<UserStageObjectInfo> stageObjectList;
  std::vector<int> stageObjectRemoveList;
  std::vector<UserBarnInfo> barnList;
  std::vector<int> tutorialList;
  std::optional<UserDailyMissionInfo> dailyMissionInfo;  // none: not written at all
  int wildAnimalDay = 0;
};
ENG_FIELDS(UserData, stageNo, gold, gem, lv, exp, eventIndex, feedCapLv, productCapLv, speedLv, sellCount, costumeNo,
           decoNo, versionReward, costumeList, decoList, animalHouseList, animalList, factoryList, transporterList,
           workerCenterList, feedList, animalProductList, stageObjectList, stageObjectRemoveList, barnList,
           tutorialList, dailyMissionInfo, wildAnimalDay)

// Settings of this device. Only the first two mean anything to the game; the rest
// ride along unchanged so a stored text reads back whole.
struct UserEtcInfo {
  int soundState = 0;  // 0 on, 1 muted
  int vibState = 0;    // 0 on, 1 off
  int notificationState = 0;
  int languageType = 0;
  int reviewState = 0;
  int loginCount = 0;
  int loginDay = 0;
};
ENG_FIELDS(UserEtcInfo, soundState, vibState, notificationState, languageType, reviewState, loginCount, loginDay)

}  // namespace farm
