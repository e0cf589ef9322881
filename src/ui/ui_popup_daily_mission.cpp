/*
 * Builds and runs the daily mission list and the short banner that announces a completed mission.
 * Opening the list fills pooled rows from the user's mission records, and each row then works out
 * its gauge and collect state from the current record and the mission manager. Collecting pays
 * through that manager, redraws the row, throws reward icons at the front counters and sends
 * RefreshMissionInfo, which makes the open list choose its bottom button again. Both popups close
 * from delayed calls, and an open serial makes a call left over from an earlier opening do
 * nothing.
 */
#include "ui/ui_popup_daily_mission.h"

#include <algorithm>
#include <string>

#include "characters/player.h"
#include "characters/player_port.h"
#include "core/common_func.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_animation.h"
#include "platform/ui/ui_system.h"
#include "progression/daily_mission_manager.h"
#include "services/quillmoor_ad_mediation.h"
#include "ui/ui_floating.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {

// Language row ids; where they are used, an English text goes along as the fallback.
constexpr int kTextTitle = 10012, kTextClaim = 10013, kTextCompleted = 10014, kTextNewMissions = 10015;
constexpr int kTextMissionComplete = 10016;
constexpr int kTextClaimAll = 10170, kTextRefreshDesc = 10171;

constexpr Vec2 kPanelSize(940, 1220);
// Three rows at full size need 3 * (230 + 20) = 750, so the usual list fits without scaling.
constexpr float kListHeight = 750;
constexpr float kRowHeight = 230, kRowGap = 20;
const Color kInk = Color::Hex(0x5b4a3a);

// May be null, so callers check it before use.
UIManager* Ui() { return UIManager::Find(); }

constexpr const char* kClipIntro = "UI_Mission_Popup_Intro_01";
constexpr const char* kClipOutro = "UI_Mission_Popup_Outro_01";
constexpr const char* kClipSlot = "UI_Mission_Slot_Refresh";
constexpr const char* kClipClear = "UI_Mission_Clear";

// Makes a clip with a single scale track. The keys given in this code set x and leave y at 0.
eng::UIClip ScaleClip(const char* name, const char* path, std::vector<eng::UIKey> keys) {
  eng::UIClip c;
  c.name = name;
  eng::UITrack t;
  t.path = path;
  t.property = eng::UIProperty::Scale;
  t.keys = std::move(keys);
  c.tracks.push_back(std::move(t));
  return c;
}

// Returns the clip's length so the caller can delay its follow-up by it. Without an animation
// component it returns 0, and the follow-up is still scheduled rather than lost.
float Play(eng::GameObject* go, const char* clip) {
  auto* a = go ? go->GetComponent<eng::UIAnimation>() : nullptr;
  if (!a) return 0;
  a->Play(clip);
  return a->GetClipLength(clip);
}

// A coloured button with a caption.
eng::GameObject* CaptionButton(eng::RectTransform* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size,
                               Color color, int textId, const char* text, float fontSize) {
  eng::Image* b = ui::Img(parent, name, anchor, pos, size, "panel", color);
  // The child's name matters: the list's builder looks up "Text" to move the caption of the ad
  // button.
  eng::Text* t = ui::Label(ui::Rect(b->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), size - Vec2(20, 10), fontSize);
  t->bold = true;
  ui::Localize(t, textId, text);
  return b->gameObject();
}

// The mission's text: the row's fallback, then its language row.
void MissionText(eng::Text* label, const DailyMissionInfo& row) { ui::Localize(label, row.DescLocalize, row.Desc); }

// Reward icons fly from `from` to their counter, which shows the record's total on arrival.
void FlyReward(eng::RectTransform* from, PriceType type, int amount) {
  UIManager* m = Ui();
  // A zero or negative amount throws nothing and leaves the counter as it is.
  if (!m || amount <= 0) return;
  UIFront* front = m->GetFrontUI();
  const bool gem = type == PriceType::Gem;
  eng::GameObject* to = front ? (gem ? front->gemIcon.get() : front->goldIcon.get()) : nullptr;
  // Reads the total when it runs, not when the throw starts, so with several throws in the air
  // each arrival shows the record as it then stands.
  auto arrive = [gem] {
    UserDataManager* udm = UserDataManager::Find();
    if (!udm) return;
    if (gem)
      Ports::hud().SetGem(udm->Gem());
    else
      Ports::hud().SetGold(udm->Gold());
  };
  UIGoldGemThrow* t = m->GetGoldGemThrow();
  // With nothing to throw the icons, the counter is brought up to date at once.
  if (!t) {
    arrive();
    return;
  }
  t->StartThrow(gem ? UIGoldGemThrow::ResIconType::gem : UIGoldGemThrow::ResIconType::gold, amount,
                from ? ui::ScreenCentre(from) : Vec2(0), to ? ui::ScreenCentre(ui::Rect(to)) : Vec2(0), arrive);
}

// Builds one row with its widgets and no mission data. Row i hangs from the list's top: the centre
// of row 0 is at -115, row 1 at -365. SetInfo on the popup later places the row again to suit the
// number of missions.
UIItemDailyMissionInfo* BuildRow(eng::RectTransform* list, int i) {
  const float width = kPanelSize.x - 100;
  eng::Image* bg = ui::Img(list, "Mission", Vec2(0.5f, 1), Vec2(0, -(kRowHeight / 2) - i * (kRowHeight + kRowGap)),
                           Vec2(width, kRowHeight), "panel", Color::Hex(0xf3e2c0));
  // The background and decorations take no presses, which leaves the claim button as the row's
  // target.
  bg->raycastTarget = false;
  eng::RectTransform* r = ui::Rect(bg->gameObject());
  auto* item = bg->gameObject()->AddComponent<UIItemDailyMissionInfo>();

  ui::Img(r, "Icon", Vec2(0, 0.5f), Vec2(75, 0), Vec2(100, 100), "mission", Color::Hex(0x6cbf4b))->raycastTarget = false;
  item->textMission = ui::Label(r, "Desc", Vec2(0.5f, 0.5f), Vec2(-75, 50), Vec2(430, 100), 38, eng::TextAnchor::MiddleLeft, kInk);
  item->textMission->bold = true;

  eng::Image* back = ui::Img(r, "Gauge", Vec2(0.5f, 0.5f), Vec2(-75, -45), Vec2(430, 50), "panel", Color::Hex(0xcdb995));
  back->raycastTarget = false;
  eng::Image* fill = ui::Img(ui::Rect(back->gameObject()), "Fill", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(420, 40), "",
                             Color::Hex(0x6cbf4b));
  // Filled makes fillAmount control how much of the bar is drawn; RefreshInfo sets it between 0
  // and 1.
  fill->type = eng::Image::Type::Filled;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  item->imageGauge = fill;
  item->textProgress = ui::Label(ui::Rect(back->gameObject()), "Progress", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(420, 50), 34);
  item->textProgress->bold = true;

  // The reward and what can be done with it.
  eng::Image* icon = ui::Img(r, "RewardIcon", Vec2(1, 0.5f), Vec2(-215, 55), Vec2(70, 70), "coin");
  icon->raycastTarget = false;
  item->imageReward = icon;
  item->textRewardAmount =
      ui::Label(r, "RewardAmount", Vec2(1, 0.5f), Vec2(-105, 55), Vec2(140, 70), 42, eng::TextAnchor::MiddleLeft, kInk);
  item->textRewardAmount->bold = true;

  // Holds the live claim button and its grey twin in the same spot. The Complete node further down
  // has the same position and size, so RefreshInfo must show just one of the three.
  eng::RectTransform* get = ui::Node(r, "GetReward", Vec2(1, 0.5f), Vec2(-150, -45), Vec2(240, 100));
  item->getReward = get->gameObject();
  item->buttonGetReward = CaptionButton(get, "Claim", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(240, 100), Color::Hex(0xffa928),
                                        kTextClaim, "Claim", 44);
  // Gets no click handler, so pressing it collects nothing.
  item->imageGetRewardDisable = CaptionButton(get, "ClaimDisabled", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(240, 100),
                                              Color::Hex(0xb3aba0), kTextClaim, "Claim", 44);
  // The handler keeps a Ref and tests it on each press instead of holding a bare pointer to the
  // row.
  eng::Ref<UIItemDailyMissionInfo> self(item);
  ui::OnClick(item->buttonGetReward.get(), [self] {
    if (UIItemDailyMissionInfo* it = self.get()) it->OnGetReward();
  });

  eng::RectTransform* done = ui::Node(r, "Complete", Vec2(1, 0.5f), Vec2(-150, -45), Vec2(240, 100));
  ui::Img(done, "Check", Vec2(0, 0.5f), Vec2(35, 0), Vec2(70, 70), "check", Color::Hex(0x3fa34d))->raycastTarget = false;
  eng::Text* dt = ui::Label(done, "Text", Vec2(0.5f, 0.5f), Vec2(35, 0), Vec2(170, 90), 36, eng::TextAnchor::MiddleCenter,
                            Color::Hex(0x3fa34d));
  dt->bold = true;
  ui::Localize(dt, kTextCompleted, "Completed");
  item->complete = done->gameObject();
  // Hidden until RefreshInfo finds the reward taken.
  done->gameObject()->SetActive(false);
  return item;
}

}  // namespace

// ---- one row ----

void UIItemDailyMissionInfo::SetInfo(const UserMissionRecord& r) {
  // The row keeps its own copy; its index is the key for later lookups in the user data and the
  // mission manager.
  record = r;
  tableInfo = TableDataManager::instance()->GetDailyMissionInfo(r.index);
  if (const DailyMissionInfo* row = tableInfo) {
    MissionText(textMission.get(), *row);
    if (eng::Text* t = textRewardAmount.get()) t->text = CommonFunc::GetResouceAmount(row->RewardAmount);
    if (eng::Image* i = imageReward.get()) i->sprite = row->RewardTypeEnum == PriceType::Gem ? "gem" : "coin";
  } else {
    // A mission the tables no longer have: nothing left over from the cell's last mission.
    ui::Localize(textMission.get(), 0, "");
    // RefreshInfo returns early without a table row, so whatever it would have drawn has to be
    // reset here. The reused cell ends up with an empty gauge and a grey claim button.
    for (eng::Text* t : {textRewardAmount.get(), textProgress.get()})
      if (t) t->text.clear();
    if (eng::Image* g = imageGauge.get()) g->fillAmount = 0;
    ui::Show(getReward.get(), true);
    ui::Show(buttonGetReward.get(), false);
    ui::Show(imageGetRewardDisable.get(), true);
    ui::Show(complete.get(), false);
  }
  RefreshInfo();
}

// Redraws gauge, progress text and collect state. If the day's records no longer contain this
// index, the last copy stays in use.
void UIItemDailyMissionInfo::RefreshInfo() {
  // The record as it is now: progress may have come in since the row was filled.
  if (std::optional<UserMissionRecord> r = UserDataManager::instance()->GetDailyMissionRecord(record.index)) record = *r;
  const DailyMissionInfo* row = tableInfo;
  if (!row) return;
  // With a goal of 4, a score of 3 fills 0.75 of the bar. A score of 6 is held at 1, while the
  // text still reads 6/4.
  const int goal = row->ClearCondition;
  // A goal of 0 counts as reached.
  const float ratio = goal > 0 ? std::clamp(static_cast<float>(record.score) / static_cast<float>(goal), 0.0f, 1.0f) : 1.0f;
  if (eng::Image* g = imageGauge.get()) g->fillAmount = ratio;
  if (eng::Text* t = textProgress.get()) t->text = std::to_string(record.score) + "/" + std::to_string(goal);
  // State 2 marks a reward already collected. It rules out the ready check, so a taken mission
  // shows the completed mark even if its goal is met.
  const bool taken = record.state == 2;
  const bool ready = !taken && DailyMissionManager::instance()->IsRewardReady(record.index);
  // Exactly one outcome is visible: taken shows the mark, ready the live button, anything else the
  // grey one.
  ui::Show(getReward.get(), !taken);
  ui::Show(complete.get(), taken);
  ui::Show(buttonGetReward.get(), ready);
  ui::Show(imageGetRewardDisable.get(), !taken && !ready);
}

// The manager decides whether to pay, and an empty result means nothing was paid. The row is
// redrawn in both cases, so it shows the true state after a refusal too. The message goes out only
// after a payment and leads the open list to update its buttons.
bool UIItemDailyMissionInfo::OnGetReward() {
  std::optional<DailyMissionManager::Reward> reward = DailyMissionManager::instance()->CollectReward(record.index);
  RefreshInfo();
  if (!reward) return false;
  FlyReward(ui::Rect(gameObject()), reward->type, reward->amount);
  GameMessageProcess::Send(MessageDefine::RefreshMissionInfo);
  return true;
}

// ---- the list ----

UIPopupDailyMission* BuildDailyMissionPopup(eng::RectTransform* layer) {
  auto* p = BuildPopup<UIPopupDailyMission>(
      layer, {.name = "Pop_DailyMission", .size = kPanelSize, .titleId = kTextTitle, .title = "Daily Missions"});
  eng::RectTransform* panel = p->panel();
  // The slot wraps the list so that the refresh pulse can scale the rows without touching the
  // panel. Its centre lies 160 + 375 = 535 below the panel's top, so it covers 160 to 910.
  eng::RectTransform* slot = ui::Node(panel, "Slot", Vec2(0.5f, 1), Vec2(0, -160 - kListHeight / 2),
                                      Vec2(kPanelSize.x - 60, kListHeight));
  p->slot = slot;
  p->list = ui::Node(slot, "List", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(kPanelSize.x - 60, kListHeight));
  for (int i = 0; i < UIPopupDailyMission::kInitialCells; ++i) {
    // Rows made in advance stay hidden until SetInfo has a mission for them.
    UIItemDailyMissionInfo* row = BuildRow(p->list.get(), i);
    row->gameObject()->SetActive(false);
    p->items.push_back(row);
  }

  eng::Ref<UIPopupDailyMission> self(p);
  p->buttonGetAll = CaptionButton(panel, "ClaimAll", Vec2(0.5f, 0), Vec2(0, 150), Vec2(520, 130), Color::Hex(0xffa928),
                                  kTextClaimAll, "Claim all", 52);
  ui::OnClick(p->buttonGetAll.get(), [self] {
    if (UIPopupDailyMission* q = self.get()) q->OnGetRewardAll();
  });
  // Sits at the same bottom position as the claim-all button, so the two must not be visible
  // together; RefreshInfo sees to that.
  eng::RectTransform* refresh = ui::Node(panel, "Refresh", Vec2(0.5f, 0), Vec2(0, 150), Vec2(840, 260));
  eng::Text* desc = ui::Label(refresh, "Desc", Vec2(0.5f, 1), Vec2(0, -50), Vec2(840, 90), 34, eng::TextAnchor::MiddleCenter, kInk);
  ui::Localize(desc, kTextRefreshDesc, "Every reward is taken. Watch an ad for new missions!");
  eng::GameObject* watch = CaptionButton(refresh, "Watch", Vec2(0.5f, 0), Vec2(0, 65), Vec2(600, 130), Color::Hex(0x3bb4ff),
                                         kTextNewMissions, "New missions", 52);
  ui::Img(ui::Rect(watch), "AdIcon", Vec2(0, 0.5f), Vec2(65, 0), Vec2(90, 90), "star", Color::Hex(0xffe066))->raycastTarget = false;
  // Shifts the caption right to make room for the icon at the button's left edge.
  if (eng::Transform* caption = watch->transform()->Find("Text")) ui::Rect(caption->gameObject())->anchoredPosition = Vec2(45, 0);
  ui::OnClick(watch, [self] {
    if (UIPopupDailyMission* q = self.get()) q->OnRefresh();
  });
  p->buttonRefresh = refresh->gameObject();
  p->buttonWatch = watch;

  auto* anim = p->gameObject()->AddComponent<eng::UIAnimation>();
  anim->AddClip(ScaleClip(kClipIntro, "Panel", {{0, Vec2(0.7f, 0), eng::UIEase::OutBack}, {0.35f, Vec2(1, 0)}}));
  anim->AddClip(ScaleClip(kClipOutro, "Panel", {{0, Vec2(1, 0), eng::UIEase::InQuad}, {0.25f, Vec2(0.7f, 0)}}));
  // A separate animation component on the slot, so the pulse does not replace the intro or outro
  // playing on the popup itself.
  auto* pulse = slot->gameObject()->AddComponent<eng::UIAnimation>();
  pulse->AddClip(ScaleClip(kClipSlot, "", {{0, Vec2(1, 0), eng::UIEase::OutQuad}, {0.2f, Vec2(1.06f, 0), eng::UIEase::InQuad},
                                          {0.4f, Vec2(1, 0)}}));

  // Ignored while the popup is not active in the hierarchy; OpenPopup refreshes the buttons
  // itself.
  GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        UIPopupDailyMission* q = self.get();
        if (q && m.messageID == MessageDefine::RefreshMissionInfo && q->gameObject()->activeInHierarchy()) q->RefreshInfo();
      },
      p);
  return p;
}

// Grows the pool up to index i and returns that cell. Cells are not removed, so a longer list
// costs new rows just once.
UIItemDailyMissionInfo* UIPopupDailyMission::Cell(size_t i) {
  while (items.size() <= i) items.push_back(BuildRow(list.get(), static_cast<int>(items.size())));
  return items[i].get();
}

void UIPopupDailyMission::SetInfo() {
  // Hiding all cells first keeps surplus ones from showing old missions when the new list is
  // shorter, or when there is no day's record at all.
  for (auto& it : items)
    if (UIItemDailyMissionInfo* row = it.get()) row->gameObject()->SetActive(false);
  std::optional<UserDailyMissionInfo> info = UserDataManager::instance()->GetDailyMissionInfo();
  if (!info) return;
  const size_t n = info->missionList.size();
  // More missions than the list was laid out for: the rows share its height.
  const float step = n == 0 ? 0 : std::min(kRowHeight + kRowGap, kListHeight / static_cast<float>(n));
  // Three missions give a step of 250 and a scale of 1. Five give a step of 150 and a scale of
  // 0.6: rows are 138 high, the first is centred at -69 and the last at -669, ending at 738 within
  // the 750.
  const float scale = std::min(1.0f, step / (kRowHeight + kRowGap));
  for (size_t i = 0; i < n; ++i) {
    UIItemDailyMissionInfo* row = Cell(i);
    if (!row) continue;
    eng::RectTransform* rt = ui::Rect(row->gameObject());
    rt->anchoredPosition = Vec2(0, -(kRowHeight * scale / 2) - static_cast<float>(i) * step);
    rt->transform()->setLocalScale(eng::Vec3(scale, scale, 1));
    row->gameObject()->SetActive(true);
    row->SetInfo(info->missionList[i]);
  }
}

// Tests the row's own active flag, not the hierarchy, so the count does not depend on the popup
// being visible.
size_t UIPopupDailyMission::shownRows() const {
  size_t n = 0;
  for (const auto& it : items)
    if (const UIItemDailyMissionInfo* row = it.get(); row && row->gameObject()->activeSelf()) ++n;
  return n;
}

void UIPopupDailyMission::RefreshInfo() {
  // Before the feature opens there is nothing to refresh.
  DailyMissionManager* dm = DailyMissionManager::instance();
  // The unlock test comes first, so the manager is not asked about a refresh while the feature is
  // locked.
  const bool refresh = dm->isUnlock && dm->CheckMissionRefresh();
  // Looks only at active rows, so SetInfo must have run before this for the answer to match the
  // day's list.
  bool anyReady = false;
  for (const auto& it : items)
    if (const UIItemDailyMissionInfo* row = it.get(); row && row->gameObject()->activeSelf())
      anyReady = anyReady || DailyMissionManager::instance()->IsRewardReady(row->GetMissionIndex());
  ui::Show(buttonRefresh.get(), refresh);
  // An offered refresh takes precedence; with neither a refresh nor a ready reward, both buttons
  // are hidden.
  ui::Show(buttonGetAll.get(), !refresh && anyReady);
}

void UIPopupDailyMission::OpenPopup(bool isFirst, Action openPopup) {
  // Stays set for this whole opening and keeps Update from closing the list when the player walks.
  firstOpen = isFirst;
  closing_ = false;
  // A new serial cancels a close still pending from an earlier outro. The rows are then filled
  // before RefreshInfo, which reads them.
  ++openSerial_;
  SetInfo();
  RefreshInfo();
  const float intro = Play(gameObject(), kClipIntro);
  // The opener's follow-up runs after the intro whatever happens to the list,
  // so what it grants is granted once.
  if (openPopup) GameManager::instance()->Delay(intro, std::move(openPopup));
}

void UIPopupDailyMission::OnClosePopup() {
  // A second press, or the player still moving in Update, must not restart the outro or schedule
  // another close.
  if (closing_) return;
  closing_ = true;
  const float outro = Play(gameObject(), kClipOutro);
  eng::Ref<UIPopupDailyMission> self(this);
  const int serial = openSerial_;
  // If the list is closed at serial 1 and reopened during the outro, the serial is 2 when this
  // runs, and the new opening stays up.
  GameManager::instance()->Delay(outro, [self, serial] {
    UIPopupDailyMission* p = self.get();
    if (!p || p->openSerial_ != serial) return;
    if (UIPopupManager* m = p->Manager()) m->Close(p);
  });
}

// Undoes what the outro leaves behind: the clip ends with the panel at 0.7 scale, so it is stopped
// and the scale put back to 1 for the next opening.
void UIPopupDailyMission::PopupClose() {
  closing_ = false;
  if (auto* a = GetComponent<eng::UIAnimation>()) a->Stop();
  if (eng::RectTransform* pr = panel()) pr->transform()->setLocalScale(eng::Vec3(1, 1, 1));
}

void UIPopupDailyMission::UpdateRecord(int missionIndex) {
  for (auto& it : items)
    if (UIItemDailyMissionInfo* row = it.get(); row && row->gameObject()->activeSelf() && row->GetMissionIndex() == missionIndex) {
      row->RefreshInfo();
      // A mission is expected in one row only, so the search ends at the first match. The buttons
      // are refreshed even if no row matched.
      break;
    }
  RefreshInfo();
}

void UIPopupDailyMission::OnGetRewardAll() {
  bool paid = false;
  // OnGetReward stands on the left of the or, so it runs for each shown row. With paid first,
  // short-circuiting would stop collecting after the first success.
  for (auto& it : items)
    if (UIItemDailyMissionInfo* row = it.get(); row && row->gameObject()->activeSelf()) paid = row->OnGetReward() || paid;
  if (paid) RefreshInfo();
}

void UIPopupDailyMission::OnRefresh() {
  DailyMissionManager* dm = DailyMissionManager::instance();
  // Checked before the ad is requested, so no ad is shown for a refresh that is not due.
  if (!dm->isUnlock || !dm->CheckMissionRefresh()) return;
  eng::Ref<UIPopupDailyMission> self(this);
  QuillmoorAdMediation::instance()->RequestRewardedAd("MissionRefresh", [self] {
    // The ad may end much later, so manager and popup are looked up again. The new missions are
    // granted before the popup is tested, which means the player gets them even if the list has
    // gone.
    DailyMissionManager* dm = DailyMissionManager::Find();
    if (!dm) return;
    dm->RefreshDailyMission();
    UIPopupDailyMission* p = self.get();
    if (!p) return;
    p->SetInfo();
    p->RefreshInfo();
    ui::Show(p->buttonRefresh.get(), false);
    // The new set also clears the refresh notice on the front UI.
    if (UIManager* m = Ui(); m && m->GetFrontUI()) m->GetFrontUI()->ShowMissionRefreshNoti(false);
    if (eng::RectTransform* sl = p->slot.get()) Play(sl->gameObject(), kClipSlot);
  });
}

void UIPopupDailyMission::Update() {
  // Walking away closes the list, except the first time it is shown.
  if (!firstOpen && !closing_)
    if (Player* player = MyPlayer(); player && player->IsMove()) OnClosePopup();
}

// ---- the banner ----

int PreviewMissionIndex() {
  // Falls back from the day's first mission to the table's first row, and to 0 when both are
  // empty.
  if (std::optional<UserDailyMissionInfo> info = UserDataManager::instance()->GetDailyMissionInfo();
      info && !info->missionList.empty())
    return info->missionList.front().index;
  const auto& rows = TableDataManager::instance()->dailyMissionRows();
  return rows.empty() ? 0 : rows.front().Index;
}

UIPopupDailyMissionClear* BuildDailyMissionClearPopup(eng::RectTransform* layer) {
  // A banner: clear, no title band, no close button; it goes by itself.
  auto* p = BuildPopup<UIPopupDailyMissionClear>(
      layer, {.name = "Pop_DailyMissionClear", .size = Vec2(900, 330), .dim = 0.0f, .close = false});
  eng::RectTransform* panel = p->panel();
  panel->anchoredPosition = Vec2(0, 250);
  ui::Img(panel, "Star", Vec2(0, 0.5f), Vec2(110, 0), Vec2(160, 160), "star", Color::Hex(0xffc928))->raycastTarget = false;
  eng::Text* title = ui::Label(panel, "Title", Vec2(0.5f, 0.5f), Vec2(70, 60), Vec2(640, 90), 58,
                               eng::TextAnchor::MiddleCenter, Color::Hex(0x3fa34d));
  title->bold = true;
  ui::Localize(title, kTextMissionComplete, "Mission complete!");
  p->textMission = ui::Label(panel, "Desc", Vec2(0.5f, 0.5f), Vec2(70, -50), Vec2(640, 100), 40,
                             eng::TextAnchor::MiddleCenter, kInk);
  auto* anim = p->gameObject()->AddComponent<eng::UIAnimation>();
  // Grows in by 0.3 s, holds until 1.8 s and shrinks to 0.85 by 2.0 s.
  anim->AddClip(ScaleClip(kClipClear, "Panel", {{0, Vec2(0.6f, 0), eng::UIEase::OutBack}, {0.3f, Vec2(1, 0)},
                                               {1.8f, Vec2(1, 0), eng::UIEase::InQuad}, {2.0f, Vec2(0.85f, 0)}}));
  // The banner only tells; presses go through to the game.
  for (eng::GameObject* go : {p->gameObject()->transform()->GetChild(0)->gameObject(), panel->gameObject()})
    if (auto* img = go->GetComponent<eng::Image>()) img->raycastTarget = false;
  return p;
}

void UIPopupDailyMissionClear::OpenPopup(int index) {
  const DailyMissionInfo* row = TableDataManager::instance()->GetDailyMissionInfo(index);
  // An index the table does not know leaves text, serial and animation untouched.
  if (!row) return;
  MissionText(textMission.get(), *row);
  // Say a second banner opens 1.5 s after the first: the first one's close at 2.0 s sees a newer
  // serial and does nothing, and the second closes at 3.5 s.
  const int serial = ++openSerial_;
  const float shown = Play(gameObject(), kClipClear);
  eng::Ref<UIPopupDailyMissionClear> self(this);
  GameManager::instance()->Delay(shown, [self, serial] {
    UIPopupDailyMissionClear* p = self.get();
    // A later banner keeps its own time.
    if (!p || p->openSerial_ != serial) return;
    p->OnClosePopup();
  });
}

}  // namespace farm
