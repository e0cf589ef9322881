/*
 * Sells workers and their capacity and speed levels at one worker centre, for gold or for a
 * watched ad, and builds the upgrade row that the player upgrade panel uses too. OpenPopup settles
 * the centre, RefreshInfo fills three blocks from the saved record and the upgrade table and sets
 * the enable flags, and the handlers test those flags. Buy and BuyWithAd both go through Apply,
 * which changes the centre, and then Report. Levels are read through Record, so the panel and the
 * purchase work from the same corrected numbers.
 */
#include "ui/ui_popup_worker_center.h"

#include <algorithm>
#include <cstdio>

#include "characters/worker_center.h"
#include "core/common_func.h"
#include "core/game_manager.h"
#include "core/gold_exp_rate_info.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "services/analytics.h"
#include "services/quillmoor_ad_mediation.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"
#include "stage/stage_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {

constexpr int kTextGatherer = 10006, kTextKeeper = 10007, kTextCarry = 10008, kTextSpeed = 10009;
constexpr int kTextMax = 10030, kTextHire = 10005, kTextWorkers = 10043, kTextHireFirst = 10160;

const Color kInk = Color::Hex(0x5b4a3a);

// The centre's record with its levels kept within the table (an edited save
// must not read past it); a centre without a record has hired nobody yet.
UserWorkerCenterInfo Record(const WorkerCenter* c, int index) {
  // This is a copy, so the corrections below are not written back to the save. The default stands
  // for no workers and level 1 in both upgrades.
  UserWorkerCenterInfo rec = UserDataManager::instance()->GetWorkerCenterInfo(index).value_or(UserWorkerCenterInfo{index, 0, 1, 1});
  rec.workerAmount = std::max(0, rec.workerAmount);
  // A centre limits the level itself. Without one the range is 1 to 65536, so a saved 0 becomes 1
  // and a later lv + 1 stays far from integer overflow.
  rec.capacityLv = c ? c->KeptLevel(rec.capacityLv) : std::clamp(rec.capacityLv, 1, 1 << 16);
  rec.speedLv = c ? c->KeptLevel(rec.speedLv) : std::clamp(rec.speedLv, 1, 1 << 16);
  if (c) rec.workerAmount = std::min(rec.workerAmount, c->MaxWorkers());
  return rec;
}

std::string LvText(int lv) { return "Lv " + std::to_string(lv); }

void SetText(const eng::Ref<eng::Text>& t, const std::string& s) {
  if (eng::Text* x = t.get()) x->text = s;
}

// Offered: price and ad button shown; maxed: both hidden.
void ShowOffer(const UpgradeBlock& b, bool offered, int price) {
  ui::Show(b.priceInfo.get(), offered);
  ui::Show(b.buttonAds.get(), offered);
  if (offered) SetText(b.textPrice, CommonFunc::GetResouceAmount(price));
}

}  // namespace

std::string GeneralNumber(float v) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%g", static_cast<double>(v));
  return buf;
}

// ---------------------------------------------------------------- building

UpgradeBlock BuildUpgradeBlock(eng::RectTransform* panel, const char* name, float y, int captionId, const char* caption,
                               const char* iconFeed, const char* iconGather, std::function<void()> onBuy,
                               std::function<void()> onAds) {
  UpgradeBlock b;
  eng::Image* bg = ui::Img(panel, name, Vec2(0.5f, 1), Vec2(0, y), Vec2(820, 250), "panel", Color::Hex(0xf3e3c3));
  eng::RectTransform* row = ui::Rect(bg->gameObject());
  eng::Image* disc = ui::Img(row, "IconBack", Vec2(0, 0.5f), Vec2(105, 0), Vec2(170, 170), "circle", Color::Hex(0xffffff));
  disc->raycastTarget = false;
  // White shapes (the speed arrow) take the row's green so they read on the white disc.
  auto tint = [](const char* icon) { return std::string(icon) == "arrow" ? Color::Hex(0x4aa83a) : Color(1, 1, 1, 1); };
  eng::Image* feed = ui::Img(row, "IconFeed", Vec2(0, 0.5f), Vec2(105, 0), Vec2(120, 120), iconFeed, tint(iconFeed));
  feed->raycastTarget = false;
  b.iconFeed = feed->gameObject();
  // Both icons take the same spot, and opening the worker panel chooses which one shows. The
  // player panel passes null here, and its blocks have no second icon.
  if (iconGather) {
    eng::Image* gather = ui::Img(row, "IconGather", Vec2(0, 0.5f), Vec2(105, 0), Vec2(120, 120), iconGather, tint(iconGather));
    gather->raycastTarget = false;
    b.iconGather = gather->gameObject();
  }
  eng::Text* cap = ui::Label(row, "Caption", Vec2(0, 1), Vec2(345, -50), Vec2(320, 60), 40, eng::TextAnchor::MiddleLeft, kInk);
  cap->bold = true;
  ui::Localize(cap, captionId, caption);
  b.textLv = ui::Label(row, "Level", Vec2(0, 1), Vec2(345, -115), Vec2(320, 56), 38, eng::TextAnchor::MiddleLeft,
                       Color::Hex(0x3b8c2a));
  b.textInfo = ui::Label(row, "Info", Vec2(0, 1), Vec2(345, -180), Vec2(320, 56), 44, eng::TextAnchor::MiddleLeft, kInk);
  b.textInfo->bold = true;

  eng::Image* buy = ui::Img(row, "Buy", Vec2(1, 0.5f), Vec2(-165, 45), Vec2(270, 100), "panel", Color::Hex(0x6cbf4b));
  eng::RectTransform* br = ui::Rect(buy->gameObject());
  ui::Img(br, "Coin", Vec2(0, 0.5f), Vec2(50, 0), Vec2(64, 64), "coin")->raycastTarget = false;
  b.textPrice = ui::Label(br, "Price", Vec2(0.5f, 0.5f), Vec2(30, 0), Vec2(180, 90), 46);
  b.textPrice->bold = true;
  ui::OnClick(buy->gameObject(), std::move(onBuy));
  // priceInfo is the whole buy button, not just its price, so hiding it also takes away the press
  // that buys. buttonAds below works the same way.
  b.priceInfo = buy->gameObject();

  eng::Image* ads = ui::Img(row, "Ads", Vec2(1, 0.5f), Vec2(-165, -62), Vec2(270, 80), "panel", Color::Hex(0x3bb4ff));
  eng::RectTransform* ar = ui::Rect(ads->gameObject());
  ui::Img(ar, "Play", Vec2(0, 0.5f), Vec2(42, 0), Vec2(46, 46), "arrow")->raycastTarget = false;
  eng::Text* at = ui::Label(ar, "Text", Vec2(0.5f, 0.5f), Vec2(20, 0), Vec2(210, 70), 30);
  at->bold = true;
  ui::Localize(at, 10011, "Watch an ad");
  ui::OnClick(ads->gameObject(), std::move(onAds));
  b.buttonAds = ads->gameObject();

  // Over the whole row; it takes the presses so nothing under it is bought.
  eng::Image* cover = ui::Img(row, "Cover", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(820, 250), "panel", Color(0.35f, 0.3f, 0.25f, 0.7f));
  eng::RectTransform* cr = ui::Rect(cover->gameObject());
  ui::Img(cr, "Lock", Vec2(0.5f, 0.5f), Vec2(-230, 0), Vec2(90, 90), "lock")->raycastTarget = false;
  eng::Text* ct = ui::Label(cr, "Text", Vec2(0.5f, 0.5f), Vec2(60, 0), Vec2(520, 80), 40);
  ct->bold = true;
  ui::Localize(ct, kTextHireFirst, "Hire a worker first");
  // Kept in the block because RefreshInfo of the worker panel shows the cover while nobody is
  // hired; the player panel leaves it hidden.
  b.cover = cover->gameObject();
  cover->gameObject()->SetActive(false);
  return b;
}

UIPopupWorkerCenter* BuildWorkerCenterPopup(eng::RectTransform* layer) {
  eng::Text* title = nullptr;
  eng::RectTransform* panel = nullptr;
  auto* p = BuildPopup<UIPopupWorkerCenter>(
      layer, {.name = "Pop_WorkerCenter", .size = Vec2(900, 1010), .titleId = kTextKeeper, .title = "ANIMAL KEEPER"}, &panel,
      &title);
  p->textTitle = title;
  // The handlers hold the popup by Ref and look it up at each press, so a press after the popup is
  // gone does nothing.
  eng::Ref<UIPopupWorkerCenter> self(p);
  auto call = [self](void (UIPopupWorkerCenter::*fn)()) {
    return [self, fn] {
      if (UIPopupWorkerCenter* q = self.get()) (q->*fn)();
    };
  };
  p->hire = BuildUpgradeBlock(panel, "Hire", -290, kTextWorkers, "Workers", "feed", "egg", call(&UIPopupWorkerCenter::OnHire),
                              call(&UIPopupWorkerCenter::OnHireADS));
  p->capacity = BuildUpgradeBlock(panel, "Capacity", -560, kTextCarry, "Carry capacity", "feed", "egg",
                                  call(&UIPopupWorkerCenter::OnUpgradeCapacity), call(&UIPopupWorkerCenter::OnUpgradeCapacityADS));
  p->speed = BuildUpgradeBlock(panel, "Speed", -830, kTextSpeed, "Move speed", "arrow", "arrow",
                               call(&UIPopupWorkerCenter::OnUpgradeSpeed), call(&UIPopupWorkerCenter::OnUpgradeSpeedADS));
  // The hire button reads "Hire" above its price.
  if (eng::GameObject* buy = p->hire.priceInfo.get()) {
    eng::Text* h = ui::Label(ui::Rect(buy), "HireText", Vec2(0.5f, 1), Vec2(0, 22), Vec2(260, 44), 32, eng::TextAnchor::MiddleCenter,
                             Color::Hex(0x3b8c2a));
    h->bold = true;
    ui::Localize(h, kTextHire, "Hire");
  }
  return p;
}

// ---------------------------------------------------------------- opening

void UIPopupWorkerCenter::OpenPopup() {
  if (center) return RefreshInfo();
  // Takes the first centre that has a worker type and swaps it for an unlocked one only while the
  // one held is locked. With A locked, B unlocked and C unlocked the result is B; with all three
  // locked it is A.
  WorkerCenter* first = nullptr;
  // Locked buildings may be hidden still: they count too.
  for (WorkerCenter* c : scene()->FindObjectsOfType<WorkerCenter>(true))
    if (c->GetWorkerType() != WorkerType::None && (!first || (c->IsUnlock() && !first->IsUnlock()))) first = c;
  if (first) OpenPopup(first, first->GetObjectIndex());
  else RefreshInfo();
}

void UIPopupWorkerCenter::OpenPopup(WorkerCenter* c, int index) {
  center = c;
  facilityIndex = index;
  const bool gather = c && c->GetWorkerType() == WorkerType::Produce;
  if (eng::Text* t = textTitle.get()) {
    if (gather) ui::Localize(t, kTextGatherer, "GATHERER");
    else ui::Localize(t, kTextKeeper, "ANIMAL KEEPER");
  }
  for (UpgradeBlock* b : {&hire, &capacity, &speed}) {
    // A block without a gather icon keeps its first icon for both kinds of centre, so it is not
    // left blank.
    ui::Show(b->iconFeed.get(), !gather || !b->iconGather);
    ui::Show(b->iconGather.get(), gather);
  }
  RefreshInfo();
  // The spawn stop set here is lifted by PopupClose. The two calls have to stay paired, or the
  // stop would outlast the panel.
  Ports::raid().SetSpawnStop(true);
}

void UIPopupWorkerCenter::PopupClose() { Ports::raid().SetSpawnStop(false); }

void UIPopupWorkerCenter::RefreshInfo() {
  enableHire = enableCapacity = enableSpeed = true;
  const TableDataManager* t = TableDataManager::instance();
  WorkerCenter* c = center.get();
  const UserWorkerCenterInfo rec = Record(c, facilityIndex);

  SetText(hire.textLv, "");
  // A hire row is numbered by the worker count it leads to: with 2 workers row 3 is read and the
  // text is "2 > 3". A missing row, or a hire price of 0 or less, ends hiring and shows the
  // maximum.
  const TableWorkerUpgradeInfo* nextHire = t->GetWorkerUpgradeInfo(facilityIndex, rec.workerAmount + 1);
  if (nextHire && nextHire->HirePrice > 0) {
    SetText(hire.textInfo, std::to_string(rec.workerAmount) + " > " + std::to_string(rec.workerAmount + 1));
    ShowOffer(hire, true, nextHire->HirePrice);
  } else {
    SetText(hire.textInfo, ui::Tr(kTextMax, "MAX"));
    ShowOffer(hire, false, 0);
    enableHire = false;
  }

  // Levels read the same table as hires, by level number. At level 4, row 5 supplies the value
  // shown and the price. If row 5 is missing, the block shows row 4's value, or "-" when that is
  // missing too, and offers nothing.
  auto level = [&](UpgradeBlock& b, int lv, bool& enable, bool isSpeed) {
    const TableWorkerUpgradeInfo* next = t->GetWorkerUpgradeInfo(facilityIndex, lv + 1);
    const TableWorkerUpgradeInfo* row = next;
    if (next) {
      SetText(b.textLv, LvText(lv));
    } else {
      SetText(b.textLv, ui::Tr(10045, "Lv Max"));
      // The saved level may be past the table: the row in force.
      row = t->GetWorkerUpgradeInfo(facilityIndex, lv);
      enable = false;
    }
    SetText(b.textInfo, !row ? "-" : isSpeed ? GeneralNumber(row->Speed) : std::to_string(row->Capacity));
    ShowOffer(b, next != nullptr, next ? (isSpeed ? next->SpeedPrice : next->CapacityPrice) : 0);
  };
  level(capacity, rec.capacityLv, enableCapacity, false);
  level(speed, rec.speedLv, enableSpeed, true);

  // Upgrades wait for the first worker. The covers block the presses, and the cleared flags make
  // the handlers refuse as well.
  const bool none = rec.workerAmount <= 0;
  ui::Show(capacity.cover.get(), none);
  ui::Show(speed.cover.get(), none);
  if (none) enableCapacity = enableSpeed = false;
  // A centre that is not (or no longer) there sells nothing.
  if (!c || !c->IsUnlock()) enableHire = enableCapacity = enableSpeed = false;
}

// ---------------------------------------------------------------- purchases

bool UIPopupWorkerCenter::Enabled(What what) const {
  switch (what) {
    case What::Hire: return enableHire;
    case What::Capacity: return enableCapacity;
    case What::Speed: return enableSpeed;
  }
  return false;
}

void UIPopupWorkerCenter::OnHire() { Buy(What::Hire); }
void UIPopupWorkerCenter::OnUpgradeCapacity() { Buy(What::Capacity); }
void UIPopupWorkerCenter::OnUpgradeSpeed() { Buy(What::Speed); }
void UIPopupWorkerCenter::OnHireADS() { BuyWithAd(What::Hire); }
void UIPopupWorkerCenter::OnUpgradeCapacityADS() { BuyWithAd(What::Capacity); }
void UIPopupWorkerCenter::OnUpgradeSpeedADS() { BuyWithAd(What::Speed); }

bool UIPopupWorkerCenter::Apply(What what) {
  // True means the change was made. A hire can fail, and its answer comes from the centre; for the
  // two upgrades the record is raised first and the centre is told after.
  WorkerCenter* c = center.get();
  if (!c) return false;
  UserDataManager* udm = UserDataManager::instance();
  switch (what) {
    case What::Hire: return c->Hire();
    case What::Capacity:
      udm->UpgradeWorkerCapacity(facilityIndex);
      c->UpgradeCapacity();
      return true;
    case What::Speed:
      udm->UpgradeWorkerSpeed(facilityIndex);
      c->UpgradeSpeed();
      return true;
  }
  return false;
}

void UIPopupWorkerCenter::Buy(What what) {
  WorkerCenter* c = center.get();
  if (!Enabled(what) || !c) return;
  UserDataManager* udm = UserDataManager::instance();
  const UserWorkerCenterInfo rec = Record(c, facilityIndex);
  // The row after the current count or level holds the price: at capacity level 3 the cost is
  // CapacityPrice of row 4.
  const int lv = what == What::Hire ? rec.workerAmount : what == What::Capacity ? rec.capacityLv : rec.speedLv;
  const TableWorkerUpgradeInfo* row = TableDataManager::instance()->GetWorkerUpgradeInfo(facilityIndex, lv + 1);
  if (!row) return;
  const int price = std::max(0, what == What::Hire ? row->HirePrice : what == What::Capacity ? row->CapacityPrice : row->SpeedPrice);
  StageManager* sm = StageManager::Find();
  if (udm->Gold() < price) {
    if (sm) sm->HudGoldNotEnough();
    else Ports::hud().GoldNotEnough();
    return;
  }
  // The hire is asked for first: nothing is charged when no worker comes.
  if (what == What::Hire && !Apply(what)) return;
  udm->UseGold(price);
  Ports::hud().SetGold(udm->Gold());
  // Both are read before AddExp, because the HUD is handed the old values.
  const float prevExp = udm->Exp();
  const int prevLv = udm->Lv();
  // The hire closed this panel on the way: the centre is still `c`.
  udm->AddExp(c->GetExpRate() * static_cast<float>(price) * GoldExpRateInfo::instance()->UpgradeWorker);
  // A hire was already carried out above, so just the upgrades are applied here, after the
  // payment.
  if (what != What::Hire) Apply(what);
  if (sm) sm->HudSetExp(prevExp, prevLv);
  else Ports::hud().SetExp(prevExp, prevLv);
  RefreshInfo();
  // A hire is reported with the worker count now in the record, an upgrade with the level just
  // reached: going from 3 to 4 reports 4.
  Report(what, what == What::Hire ? udm->GetWorkerAmount(facilityIndex) : lv + 1);
}

void UIPopupWorkerCenter::BuyWithAd(What what) {
  if (!Enabled(what) || !center) return;
  // Indexed by the enum's value, so the names must stay in the order of What. kNames in Report has
  // the same need.
  static constexpr const char* kKinds[] = {"WorkerHire", "WorkerCap", "WorkerSpeed"};
  const char* kind = kKinds[static_cast<int>(what)];
  eng::Ref<UIPopupWorkerCenter> self(this);
  // Centre and index are copied at the request, since the panel may be showing another centre when
  // the reward arrives.
  eng::Ref<WorkerCenter> forCentre = center;
  const int index = facilityIndex;
  RequestRewardedAd(kind, [self, forCentre, index, what] {
    UIPopupWorkerCenter* p = self.get();
    // The reward is for the centre the ad was asked at, still on offer.
    if (!p || !forCentre || p->center.get() != forCentre.get() || p->facilityIndex != index || !p->Enabled(what)) return;
    UserDataManager* udm = UserDataManager::instance();
    // The record is read before Apply raises the level, so lv + 1 is the new one; a hire doesn't
    // use lv. No gold or experience changes hands in this callback.
    const UserWorkerCenterInfo rec = Record(forCentre.get(), index);
    const int lv = what == What::Capacity ? rec.capacityLv : rec.speedLv;
    if (!p->Apply(what)) return;
    // The hire closes this panel; it opens again once the camera is back.
    if (p->center) p->RefreshInfo();
    p->Report(what, what == What::Hire ? udm->GetWorkerAmount(index) : lv + 1);
  });
}

void UIPopupWorkerCenter::Report(What what, int level) const {
  static constexpr const char* kNames[] = {"WorkerHire", "WorkerCap", "WorkerSpeed"};
  const std::string name = kNames[static_cast<int>(what)];
  const QuillmoorTimer* timer = QuillmoorTimer::Find();
  // The time is cut to a whole number, 12.9 to 12, and is 0 without a timer.
  const float played = timer ? static_cast<float>(static_cast<long long>(timer->GetGameTime())) : 0.0f;
  const GameManager* gm = GameManager::Find();
  // The event name joins its parts with colons: a capacity upgrade to level 4 at facility 2 with
  // the type string "A" gives "WorkerCap:2:4:A". Without a GameManager the last part is empty but
  // its colon stays.
  if (Analytics* a = Analytics::Find())
    a->LogDesignEvent(name + ":" + std::to_string(facilityIndex) + ":" + std::to_string(level) + ":" +
                          (gm ? gm->GetABTypeString() : ""),
                      played);
  if (QuillmoorEvent* q = QuillmoorEvent::Find()) q->SendEvent(name, std::to_string(facilityIndex), std::to_string(level));
}

}  // namespace farm
