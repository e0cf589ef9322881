#include "progression/daily_mission_manager.h"

#include <string>
#include <vector>

#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/ref.h"
#include "services/analytics.h"
#include "services/quillmoor_event.h"

namespace farm {

namespace {

bool Ready(const UserMissionRecord& r, const DailyMissionInfo* row) {
  if (r.state == 2) return false;
  return r.state == 1 || (row && r.score >= row->ClearCondition);
}

}  // namespace

bool DailyMissionManager::Load(bool initload) {
  UserDataManager* udm = UserDataManager::instance();
  std::optional<UserStageObjectInfo> board = udm->GetStageObjectInfo(unlockFacilityNo);
  if (!board || board->state != 1) return false;

  const int today = TimeManager::instance()->GetCurrentDay();
  std::optional<UserDailyMissionInfo> info = udm->GetDailyMissionInfo();
  HudPort& hud = Ports::hud();
  // The day is compared only here: a day that turns while playing brings its set
  // at the next start, and a clock moved to another day draws a new set.
  if (info && info->day == today) {
    CheckMissionRefresh();
    isUnlock = true;
    if (initload) {
      hud.ShowMissionButton(false, nullptr);
      hud.ShowCostumeButton(false, nullptr);
    }
    hud.ShowGem();
    return true;
  }
  RefreshDailyMission();
  isUnlock = true;
  if (initload) {
    // No set was ever drawn: the board opened but the game ended before its
    // first presentation, so the starting gems come with this list instead.
    Action opened;
    if (!info) {
      eng::Ref<DailyMissionManager> self(this);
      opened = [self] {
        if (DailyMissionManager* m = self.get()) m->GrantStartingGems();
      };
    }
    Ports::popup().OpenDailyMission(false, std::move(opened), nullptr);
    hud.ShowMissionButton(false, nullptr);
    hud.ShowCostumeButton(false, nullptr);
  }
  hud.ShowGem();
  return true;
}

void DailyMissionManager::CheckUnlock() {
  if (isUnlock || !Load(false)) return;
  eng::Ref<DailyMissionManager> self(this);
  Ports::hud().ShowMissionButton(true, [self] {
    if (!self.get()) return;
    Ports::popup().OpenDailyMission(
        true,
        [self] {
          if (DailyMissionManager* m = self.get()) m->GrantStartingGems();
        },
        nullptr);
  });
  Ports::hud().ShowCostumeButton(true, nullptr);
}

void DailyMissionManager::GrantStartingGems() {
  const int amount = GameConfigManager::instance()->InitialGemAmount;
  UserDataManager::instance()->AddGem(amount);
  Ports::hud().ThrowGems(amount, [] {
    if (UserDataManager* udm = UserDataManager::Find()) Ports::hud().SetGem(udm->Gem());
  });
}

void DailyMissionManager::RefreshDailyMission() {
  UserDataManager* udm = UserDataManager::instance();
  // The draw hands back the tables' shared list: keep a copy of it.
  const std::vector<const DailyMissionInfo*> drawn =
      TableDataManager::instance()->GetDailyMissionInfo(udm->Lv(), selectMissionAmount);
  UserDailyMissionInfo info;
  info.day = TimeManager::instance()->GetCurrentDay();
  info.missionList.reserve(drawn.size());
  for (const DailyMissionInfo* row : drawn) {
    UserMissionRecord r;
    r.index = row->Index;
    r.missionType = static_cast<int>(row->MissionTypeEnum);
    r.param01 = row->AddParam01;
    r.param02 = row->AddParam02;
    info.missionList.push_back(r);
  }
  udm->SetDailyMissionInfo(info);
  CheckMissionRefresh();
}

void DailyMissionManager::UpdateMissionRecord(int missionType, int score, int param01, int param02) {
  UserDataManager* udm = UserDataManager::instance();
  std::optional<UserMissionRecord> r = udm->UpdateDailyMissionRecord(missionType, score, param01, param02);
  if (!r) return;
  const DailyMissionInfo* row = TableDataManager::instance()->GetDailyMissionInfo(r->index);
  if (row && r->score >= row->ClearCondition) {
    udm->CompleteDailyMissionRecord(r->index, row->ClearCondition);
    Ports::popup().OpenDailyMissionClear(r->index);
    CheckMissionRefresh();
  }
  Ports::popup().UpdateDailyMissionInfo(r->index);
}

bool DailyMissionManager::CheckMissionRefresh() {
  const UserDataManager* udm = UserDataManager::instance();
  bool completed = false;
  bool collected = true;
  for (size_t i = 0; std::optional<UserMissionRecord> r = udm->GetDailyMissionRecordAt(i); ++i) {
    completed = completed || r->state == 1;
    collected = collected && r->state == 2;
  }
  Ports::hud().ShowMissionNotices(completed, collected);
  return collected;
}

bool DailyMissionManager::IsRewardReady(int index) const {
  const std::optional<UserMissionRecord> r = UserDataManager::instance()->GetDailyMissionRecord(index);
  return r && Ready(*r, TableDataManager::instance()->GetDailyMissionInfo(index));
}

std::optional<DailyMissionManager::Reward> DailyMissionManager::CollectReward(int index) {
  UserDataManager* udm = UserDataManager::instance();
  const DailyMissionInfo* row = TableDataManager::instance()->GetDailyMissionInfo(index);
  if (std::optional<UserMissionRecord> r = udm->GetDailyMissionRecord(index); !r || !Ready(*r, row)) return std::nullopt;
  udm->UpdateDailyMissionRewardComplete(index);
  Reward reward;
  if (row) {
    reward.type = row->RewardTypeEnum;
    if (reward.type == PriceType::Gem) {
      reward.amount = row->RewardAmount;
      udm->AddGem(reward.amount);
    } else if (reward.type == PriceType::Gold) {
      reward.amount = row->RewardAmount;
      udm->AddGold(reward.amount);
    }
  }
  const std::string ab = GameManager::instance()->GetABTypeString();
  Analytics::instance()->LogDesignEvent("DailyMission:Reward:" + ab);
  QuillmoorEvent::instance()->SendEvent("DailyMissionReward");
  if (CheckMissionRefresh()) {
    Analytics::instance()->LogDesignEvent("DailyMission:RewardAll:" + ab);
    QuillmoorEvent::instance()->SendEvent("DailyMissionRewardAll");
  }
  return reward;
}

}  // namespace farm
