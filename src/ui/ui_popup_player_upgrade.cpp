/*
 * Sells the farmer's feed capacity and speed levels, for gold or for a watched ad. RefreshInfo is
 * the hub: it reads the levels from the user record and the rows from the upgrade table, fills
 * both blocks and sets the enable flags. The buy handlers test those flags first, so a refresh has
 * to come before a purchase and again after it. Gold purchases pass through Charge and then Apply;
 * the ad path goes to Apply once the reward arrives.
 */
#include "ui/ui_popup_player_upgrade.h"

#include <algorithm>

#include "characters/player.h"
#include "characters/player_port.h"
#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "core/gold_exp_rate_info.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services/quillmoor_ad_mediation.h"
#include "stage/player_upgrade_center.h"
#include "stage/stage_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Vec2;

namespace {

constexpr int kTextPlayerUpgrade = 10037, kTextFeedCapacity = 10038, kTextSpeed = 10009, kTextLvMax = 10045;

void SetText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (eng::Text* x = t.get()) x->text = s;
}

// The centre's own limit wins. Without a centre the table's limit is used, and a table limit of 0
// or less is replaced by kNoMaxLv.
int MaxLv(const PlayerUpgradeCenter* c, int index) {
  if (c) return c->GetMaxLv();
  const int m = TableDataManager::instance()->GetPlayerUpgradeMaxLv(index);
  return m > 0 ? m : PlayerUpgradeCenter::kNoMaxLv;
}

// The next level's row, or none at the centre's last level or past the table.
const TablePlayerUpgradeData* NextRow(int lv, int maxLv) {
  // With maxLv 10, level 9 gives row 10 and level 10 gives none.
  return lv < maxLv ? TableDataManager::instance()->GetPlayerUpgradeInfo(lv + 1) : nullptr;
}

}  // namespace

UIPopupPlayerUpgradeCenter* BuildPlayerUpgradePopup(eng::RectTransform* layer) {
  eng::RectTransform* panel = nullptr;
  auto* p = BuildPopup<UIPopupPlayerUpgradeCenter>(
      layer, {.name = "Pop_PlayerUpgrade", .size = Vec2(900, 740), .titleId = kTextPlayerUpgrade, .title = "Player Upgrade"},
      &panel);
  eng::Ref<UIPopupPlayerUpgradeCenter> self(p);
  auto call = [self](void (UIPopupPlayerUpgradeCenter::*fn)()) {
    return [self, fn] {
      if (UIPopupPlayerUpgradeCenter* q = self.get()) (q->*fn)();
    };
  };
  p->feedCapacity = BuildUpgradeBlock(panel, "FeedCapacity", -290, kTextFeedCapacity, "Feed capacity", "feed", nullptr,
                                      call(&UIPopupPlayerUpgradeCenter::OnUpgradeFeedCapacity),
                                      call(&UIPopupPlayerUpgradeCenter::OnUpgradeFeedCapacityADS));
  p->speed = BuildUpgradeBlock(panel, "Speed", -560, kTextSpeed, "Move speed", "arrow", nullptr,
                               call(&UIPopupPlayerUpgradeCenter::OnUpgradeSpeed),
                               call(&UIPopupPlayerUpgradeCenter::OnUpgradeSpeedADS));
  return p;
}

void UIPopupPlayerUpgradeCenter::OpenPopup() {
  // A centre from an earlier open is kept. If the scene has none either, facility stays empty and
  // MaxLv falls back to the table.
  if (!facility && scene())
    if (PlayerUpgradeCenter* c = scene()->FindObjectOfType<PlayerUpgradeCenter>(true)) {
      facility = c;
      facilityIndex = c->GetObjectIndex();
    }
  RefreshInfo();
}

void UIPopupPlayerUpgradeCenter::OpenPopup(PlayerUpgradeCenter* center, int index) {
  facility = center;
  facilityIndex = index;
  RefreshInfo();
}

void UIPopupPlayerUpgradeCenter::RefreshInfo() {
  enableFeedCapacity = enableProductCapacity = enableSpeed = true;
  const UserDataManager* udm = UserDataManager::instance();
  const TableDataManager* t = TableDataManager::instance();
  const int maxLv = MaxLv(facility.get(), facilityIndex);
  const int base = GameConfigManager::instance()->defaultPlayerFeedAmount;

  // Fills one block with what the next level would give: at level 3 of 10 it reads "Lv 3" with row
  // 4's value and price. At level 10 there is no next row, so it shows the max text with row 10's
  // value, hides both buttons and clears the enable flag.
  auto fill = [&](UpgradeBlock& b, int lv, bool& enable, bool isSpeed) {
    const TablePlayerUpgradeData* next = NextRow(lv, maxLv);
    const TablePlayerUpgradeData* shown = next;
    if (next) {
      SetText(b.textLv, "Lv " + std::to_string(lv));
    } else {
      SetText(b.textLv, ui::Tr(kTextLvMax, "Lv Max"));
      shown = t->GetPlayerUpgradeInfo(lv);
      enable = false;
    }
    // FeedCap is an addition to the configured base, so base 10 and FeedCap 5 show 15, while Speed
    // is shown as it stands in the row. A level without a row clears the text.
    if (shown) SetText(b.textInfo, isSpeed ? GeneralNumber(shown->Speed) : std::to_string(base + shown->FeedCap));
    else SetText(b.textInfo, "");
    ui::Show(b.priceInfo.get(), next != nullptr);
    ui::Show(b.buttonAds.get(), next != nullptr);
    if (next) SetText(b.textPrice, CommonFunc::GetResouceAmount(isSpeed ? next->SpeedPrice : next->FeedCapPrice));
  };
  fill(feedCapacity, udm->FeedCapLv(), enableFeedCapacity, false);
  fill(speed, udm->SpeedLv(), enableSpeed, true);
  enableProductCapacity = NextRow(udm->ProductCapLv(), maxLv) != nullptr;
}

void UIPopupPlayerUpgradeCenter::OnUpgradeFeedCapacity() { Buy(What::FeedCapacity); }
void UIPopupPlayerUpgradeCenter::OnUpgradeSpeed() { Buy(What::Speed); }
void UIPopupPlayerUpgradeCenter::OnUpgradeFeedCapacityADS() { BuyWithAd(What::FeedCapacity); }
void UIPopupPlayerUpgradeCenter::OnUpgradeSpeedADS() { BuyWithAd(What::Speed); }

namespace {

// Charges `price` and gives its experience; false (the gold counter shakes)
// when the gold is short.
bool Charge(int price, float expRate) {
  UserDataManager* udm = UserDataManager::instance();
  StageManager* sm = StageManager::Find();
  if (udm->Gold() < price) {
    if (sm) sm->HudGoldNotEnough();
    else Ports::hud().GoldNotEnough();
    return false;
  }
  udm->UseGold(price);
  Ports::hud().SetGold(udm->Gold());
  // Read before AddExp, because the HUD is given the experience and level from before the gain.
  const float prevExp = udm->Exp();
  const int prevLv = udm->Lv();
  // A price of 200 with expRate 1 and UpgradePlayer 0.5 gives 100 experience.
  udm->AddExp(expRate * static_cast<float>(price) * GoldExpRateInfo::instance()->UpgradePlayer);
  if (sm) sm->HudSetExp(prevExp, prevLv);
  else Ports::hud().SetExp(prevExp, prevLv);
  return true;
}

}  // namespace

void UIPopupPlayerUpgradeCenter::Apply(What what) const {
  // The record goes up first, so the level is raised even when there is no farmer to tell.
  UserDataManager* udm = UserDataManager::instance();
  // The farmer reports each upgrade ("UpgradePlayerCap" / "UpgradePlayerSpeed").
  Player* p = MyPlayer();
  if (what == What::FeedCapacity) {
    udm->UpgradeFeedCapLv();
    if (p) p->UpgradeFeedCapacity();
  } else {
    udm->UpgradeSpeedLv();
    if (p) p->UpgradeSpeed();
  }
}

void UIPopupPlayerUpgradeCenter::Buy(What what) {
  const bool cap = what == What::FeedCapacity;
  if (!(cap ? enableFeedCapacity : enableSpeed)) return;
  const UserDataManager* udm = UserDataManager::instance();
  // The enable flag dates from the last refresh, so the row is looked up again from the level held
  // now.
  const TablePlayerUpgradeData* row = NextRow(cap ? udm->FeedCapLv() : udm->SpeedLv(), MaxLv(facility.get(), facilityIndex));
  if (!row) return;
  const PlayerUpgradeCenter* c = facility.get();
  // A negative table price counts as 0, and without a centre the experience rate is 1. Charge
  // comes before Apply, so short gold leaves the level untouched.
  if (!Charge(std::max(0, cap ? row->FeedCapPrice : row->SpeedPrice), c ? c->GetExpRate() : 1.0f)) return;
  Apply(what);
  RefreshInfo();
}

void UIPopupPlayerUpgradeCenter::BuyWithAd(What what) {
  const bool cap = what == What::FeedCapacity;
  if (!(cap ? enableFeedCapacity : enableSpeed)) return;
  eng::Ref<UIPopupPlayerUpgradeCenter> self(this);
  // The popup may be gone by the time the callback runs, hence the Ref and the null test. This
  // path takes no gold and gives no experience.
  RequestRewardedAd(cap ? "PlayerCap" : "PlayerSpeed", [self, what, cap] {
    UIPopupPlayerUpgradeCenter* p = self.get();
    if (!p) return;
    // Still on offer when the ad ends (the level may have been bought meanwhile).
    p->RefreshInfo();
    if (!(cap ? p->enableFeedCapacity : p->enableSpeed)) return;
    p->Apply(what);
    p->RefreshInfo();
  });
}

void UIPopupPlayerUpgradeCenter::OnUpgradeProductCapacity() {
  // Brings the flag up to date first, then buys in the same order as Buy: row, charge, level,
  // refresh.
  RefreshInfo();
  if (!enableProductCapacity) return;
  UserDataManager* udm = UserDataManager::instance();
  const TablePlayerUpgradeData* row = NextRow(udm->ProductCapLv(), MaxLv(facility.get(), facilityIndex));
  if (!row) return;
  const PlayerUpgradeCenter* c = facility.get();
  if (!Charge(std::max(0, row->ProductCapPrice), c ? c->GetExpRate() : 1.0f)) return;
  udm->UpgradeProductCapLv();
  RefreshInfo();
}

}  // namespace farm
