#include "stage/player_upgrade_center.h"

#include <algorithm>

#include "core/ports.h"
#include "stage/player_facility_contact.h"
#include "core/game_config_manager.h"
#include "core/game_manager.h"
#include "stage/game_play_manager.h"
#include "core/gold_exp_rate_info.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/anim/legacy_animation.h"
#include "platform/core/game_object.h"
#include "stage/stage_manager.h"

namespace farm {


void PlayerUpgradeCenter::Start() {
  Facility::Start();
  if (!contactZone) contactZone = gameObject()->GetComponentInChildren<PlayerFacilityContact>(true);
  if (PlayerFacilityContact* z = contactZone.get()) {
    z->SetFacility(this);
    eng::Ref<PlayerUpgradeCenter> self(this);
    z->SetCallback(
        [self] {
          if (PlayerUpgradeCenter* c = self.get()) c->OpenPopup();
        },
        [self] {
          if (PlayerUpgradeCenter* c = self.get()) c->ClosePopup();
        });
  }
}

void PlayerUpgradeCenter::Load() { Facility::Load(); }

void PlayerUpgradeCenter::UnlockComplete() {
  Facility::UnlockComplete();
  if (eng::GameObject* u = unlockState.get())
    if (eng::LegacyAnimation* a = u->GetComponent<eng::LegacyAnimation>()) a->Play();
  unlockFlag = true;
  eng::Ref<PlayerUpgradeCenter> self(this);
  GameManager::instance()->Delay(kUnlockQuietTime, [self] {
    if (PlayerUpgradeCenter* c = self.get()) c->unlockFlag = false;
  });
}

void PlayerUpgradeCenter::OpenPopup() {
  if (unlockFlag) return;
  popupOpen_ = true;
  Ports::popup().OpenPlayerUpgrade(this, ObjectIndex);
}

void PlayerUpgradeCenter::ClosePopup() {
  const bool was = popupOpen_;
  popupOpen_ = false;
  if (was) Ports::popup().ClosePlayerUpgrade();
}

int PlayerUpgradeCenter::GetMaxLv() const {
  const int m = TableDataManager::instance()->GetPlayerUpgradeMaxLv(ObjectIndex);
  return m > 0 ? m : kNoMaxLv;
}

namespace {

PlayerUpgradeOffer MakeOffer(int level, int maxLv, bool capacity) {
  PlayerUpgradeOffer o;
  o.level = level;
  const TableDataManager* t = TableDataManager::instance();
  const int base = capacity ? GameConfigManager::instance()->defaultPlayerFeedAmount : 0;
  const TablePlayerUpgradeData* next = level < maxLv ? t->GetPlayerUpgradeInfo(level + 1) : nullptr;
  if (next) {
    o.available = true;
    o.price = capacity ? next->FeedCapPrice : next->SpeedPrice;
    o.value = capacity ? static_cast<float>(base + next->FeedCap) : next->Speed;
  } else if (const TablePlayerUpgradeData* cur = t->GetPlayerUpgradeInfo(level)) {
    o.value = capacity ? static_cast<float>(base + cur->FeedCap) : cur->Speed;
  }
  return o;
}

}  // namespace

PlayerUpgradeOffer PlayerUpgradeCenter::GetFeedCapacityOffer() const {
  const int lv = UserDataManager::instance()->FeedCapLv();
  return MakeOffer(lv, GetMaxLv(), true);
}

PlayerUpgradeOffer PlayerUpgradeCenter::GetSpeedOffer() const {
  const int lv = UserDataManager::instance()->SpeedLv();
  return MakeOffer(lv, GetMaxLv(), false);
}

}  // namespace farm
