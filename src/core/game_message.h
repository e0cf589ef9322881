#pragma once
// The game-wide broadcast record and its fixed ids.
namespace farm {

enum class MessageDefine : int {
  UpgradePlayerLv = 0,
  AddAnimal = 1,
  UpdateGold = 2,
  SetFacilityState = 3,
  PlayerProductMax = 4,
  SelectCostume = 5,
  EquipCostume = 6,
  RefreshCostume = 7,
  RefreshMissionInfo = 8,
  SelectDeco = 9,
  EquipDeco = 10,
  RefreshDeco = 11,
  EnableDebugUI = 12,
  DisableDebugUI = 13,
};

struct GameMessage {
  MessageDefine messageID = MessageDefine::UpgradePlayerLv;
  int param1 = 0;
  int param2 = 0;
  int param3 = 0;
  int param4 = 0;
};

}  // namespace farm
