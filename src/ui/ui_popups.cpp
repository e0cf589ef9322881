/*
 * Builds two popups and runs them: one pays gold for a rewarded ad, the other switches sound and
 * vibration and hides a timed tap sequence. Each builder creates the nodes, stores refs to them in
 * the popup and hooks the buttons up through refs, so a late callback can tell that its popup is
 * gone. The gold goes from the ad's callback into the record at once; the coins, the counter and
 * the close follow after a delay. The flag complete spans that payout and blocks both a second
 * reward and the close button. The settings handlers write the chosen state to the record, and
 * each switch also restarts the tap sequence.
 */
#include "ui/ui_popups.h"

#include "core/common_func.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "core/game_settings.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/device/app_info.h"
#include "platform/log/log.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "services/quillmoor_ad_mediation.h"
#include "ui/game_sound.h"
#include "ui/ui_floating.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {

// Text ids for titles and labels; the builders pass each one together with its English wording.
constexpr int kTextSettings = 10026, kTextSound = 10027, kTextVibration = 10028, kTextFreeGold = 10029;
constexpr int kTextWatchAd = 10011, kTextPrivacy = 10052, kTextFreeGoldDesc = 10053;

}  // namespace

// ---- free gold ----

UIPopupFreeGold* BuildFreeGoldPopup(eng::RectTransform* layer) {
  auto* p = BuildPopup<UIPopupFreeGold>(layer, {.name = "Pop_FreeGold", .size = Vec2(820, 880), .titleId = kTextFreeGold, .title = "Free gold"});
  eng::RectTransform* panel = p->panel();
  // The glow is made before the coin so that it lies behind it; neither takes taps.
  ui::Img(panel, "Glow", Vec2(0.5f, 0.5f), Vec2(0, 90), Vec2(360, 360), "star", Color::Hex(0xffe9a8))->raycastTarget = false;
  ui::Img(panel, "Coin", Vec2(0.5f, 0.5f), Vec2(0, 90), Vec2(240, 240), "coin")->raycastTarget = false;
  eng::Text* amount = ui::Label(panel, "Amount", Vec2(0.5f, 0.5f), Vec2(0, -110), Vec2(700, 110), 90);
  amount->bold = true;
  amount->color = Color::Hex(0xd98a00);
  p->textGoldAmount = amount;
  eng::Text* desc = ui::Label(panel, "Desc", Vec2(0.5f, 0.5f), Vec2(0, -200), Vec2(700, 80), 40);
  desc->color = Color::Hex(0x5b4a3a);
  ui::Localize(desc, kTextFreeGoldDesc, "Watch an ad to get the gold!");
  eng::Image* watch = ui::Img(panel, "Watch", Vec2(0.5f, 0), Vec2(0, 120), Vec2(480, 140), "panel", Color::Hex(0x3bb4ff));
  eng::Text* wt = ui::Label(ui::Rect(watch->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(460, 120), 52);
  wt->bold = true;
  ui::Localize(wt, kTextWatchAd, "Watch an ad");
  // The button keeps a ref instead of the raw pointer, so a tap that arrives after the popup is
  // destroyed does nothing.
  eng::Ref<UIPopupFreeGold> self(p);
  ui::OnClick(watch->gameObject(), [self] {
    if (UIPopupFreeGold* q = self.get()) q->OnGetReward();
  });
  p->buttonWatch = watch->gameObject();
  return p;
}

// Sets the amount that the next reward pays and clears complete, so every opening starts with the
// button ready. For 500 the label is a plus sign followed by whatever GetResouceAmount makes of
// 500.
void UIPopupFreeGold::OpenPopup(int amount) {
  goldAmount = amount;
  if (eng::Text* t = textGoldAmount.get()) t->text = "+" + CommonFunc::GetResouceAmount(amount);
  complete = false;
}

// Asks for the ad and pays in its callback, in steps: record first, then the front UI's notice,
// half a second later the coin flight, and at its end the counter and the close. Each later step
// looks the popup and the UI manager up again, because either may have gone in the meantime; the
// gold is in the record by then, so stopping early loses just the show.
void UIPopupFreeGold::OnGetReward() {
  if (complete) return;
  eng::Ref<UIPopupFreeGold> self(this);
  RequestRewardedAd("GoldReward", [self] {
    UIPopupFreeGold* p = self.get();
    // complete is set here and not when the ad is requested, so two quick taps can both get as far
    // as the request. This second check drops an answer that comes while another is being paid
    // out.
    if (!p || p->complete) return;
    p->complete = true;
    // Copied now, so that the flight shows the amount that was paid even if goldAmount changes
    // during the delay.
    const int amount = p->goldAmount;
    UserDataManager::instance()->AddGold(amount);
    UIManager* ui = UIManager::instance();
    ui->GetFrontUI()->ShowFreeGold();
    GameManager::instance()->Delay(0.5f, [self, amount] {
      UIPopupFreeGold* q = self.get();
      UIManager* m = UIManager::Find();
      if (!q || !m) return;
      auto finish = [self] {
        UIPopupFreeGold* r = self.get();
        UIManager* mm = UIManager::Find();
        if (!r || !mm) return;
        // Cleared before the close below, because OnClosePopup refuses while it is set.
        r->complete = false;
        // The counter is set from the record when the flight ends, so it also takes in gold gained
        // or spent while the coins were in the air.
        mm->GetFrontUI()->SetGoldAmount(UserDataManager::instance()->Gold());
        // Closes itself, not whatever popup happens to be on top.
        if (UIPopupManager* pm = mm->GetPopupManager()) pm->Close(r);
      };
      // The coins start at the middle of the panel and end at the gold icon; a missing end falls
      // back to the screen origin, so the flight is still started and finish is still handed over.
      eng::RectTransform* from = q->panel();
      eng::GameObject* to = m->GetFrontUI()->goldIcon.get();
      m->GetGoldGemThrow()->StartThrow(UIGoldGemThrow::ResIconType::gold, amount,
                                       from ? ui::ScreenCentre(from) : Vec2(0), to ? ui::ScreenCentre(ui::Rect(to)) : Vec2(0),
                                       finish);
    });
  });
}

// Does nothing while a payout runs; the popup is then closed by the finish step of OnGetReward.
void UIPopupFreeGold::OnClosePopup() {
  if (complete) return;
  UIPopup::OnClosePopup();
}

// ---- settings ----

namespace {

// A grid cell with a caption; the two looks (on, off) sit on top of each other.
eng::RectTransform* SwitchCell(eng::RectTransform* grid, const char* name, int captionId, const char* caption,
                               const char* iconOn, const char* iconOff, eng::Ref<eng::GameObject> looks[2],
                               std::function<void()> onTapOn, std::function<void()> onTapOff) {
  // Fills looks[0] with the "on" button and looks[1] with the "off" one, both at the same spot, so
  // the caller has to show exactly one. A tap acts on the look that is visible: onTapOn runs while
  // the setting is on, and so must switch it off.
  eng::RectTransform* cell = eng::NewUINode(*grid->gameObject()->scene(), name, grid);
  const char* icons[2] = {iconOn, iconOff};
  const Color colors[2] = {Color::Hex(0x6cbf4b), Color::Hex(0x9a9a9a)};
  std::function<void()> taps[2] = {std::move(onTapOn), std::move(onTapOff)};
  for (int i = 0; i < 2; ++i) {
    eng::Image* b = ui::Img(cell, i == 0 ? "On" : "Off", Vec2(0.5f, 1), Vec2(0, -75), Vec2(150, 150), "circle", colors[i]);
    ui::Img(ui::Rect(b->gameObject()), "Icon", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(100, 100), icons[i])->raycastTarget = false;
    ui::OnClick(b->gameObject(), std::move(taps[i]));
    looks[i] = b->gameObject();
  }
  eng::Text* t = ui::Label(cell, "Caption", Vec2(0.5f, 0), Vec2(0, 20), Vec2(200, 50), 36);
  t->color = Color::Hex(0x5b4a3a);
  ui::Localize(t, captionId, caption);
  return cell;
}

// A fully transparent image that is there just to catch taps. It gets a plain Button without a
// transition instead of going through ui::OnClick, so nothing on screen reacts to a press.
eng::GameObject* HiddenArea(eng::RectTransform* panel, const char* name, Vec2 anchor, Vec2 pos, std::function<void()> tap) {
  eng::Image* area = ui::Img(panel, name, anchor, pos, Vec2(140, 140), "", Color(1, 1, 1, 0));
  // Taps on it must not click.
  auto* b = area->gameObject()->AddComponent<eng::Button>();
  b->transition = eng::Selectable::Transition::None;
  b->onClick.AddListener(std::move(tap));
  return area->gameObject();
}

}  // namespace

UIPopupSetting* BuildSettingPopup(eng::RectTransform* layer) {
  auto* p = BuildPopup<UIPopupSetting>(layer, {.name = "Pop_Setting", .size = Vec2(820, 760), .titleId = kTextSettings, .title = "Settings"});
  eng::RectTransform* panel = p->panel();
  eng::RectTransform* grid = ui::Node(panel, "Grid", Vec2(0.5f, 0.5f), Vec2(0, -30), Vec2(700, 260));
  auto* layout = grid->gameObject()->AddComponent<eng::GridLayout>();
  // Three cells of 200 with two gaps of 30 take 660 of the grid's 700 units. ResizeGrid changes
  // the cell height when the popup opens.
  layout->cellSize = Vec2(200, 220);
  layout->spacing = Vec2(30, 0);
  layout->constraint = eng::GridLayout::Constraint::FixedRowCount;
  layout->constraintCount = 1;
  p->grid = grid;
  eng::Ref<UIPopupSetting> self(p);
  // Turns a handler of the popup into a button callback that checks the ref first, so the buttons
  // below share one guard against a destroyed popup.
  auto call = [self](void (UIPopupSetting::*fn)()) {
    return [self, fn] {
      if (UIPopupSetting* q = self.get()) (q->*fn)();
    };
  };
  // The disable handler goes with the "on" look and the enable handler with the "off" look, since
  // a tap reverses what is shown.
  SwitchCell(grid, "Sound", kTextSound, "Sound", "sound_on", "sound_off", p->button_Sound, call(&UIPopupSetting::OnSoundDisable),
             call(&UIPopupSetting::OnSoundEnable));
  SwitchCell(grid, "Haptic", kTextVibration, "Vibration", "vibrate_on", "vibrate_off", p->button_Haptic,
             call(&UIPopupSetting::OnHapticDisable), call(&UIPopupSetting::OnHapticEnable));
  eng::RectTransform* privacy = eng::NewUINode(*panel->gameObject()->scene(), "Privacy", grid);
  eng::Image* pb = ui::Img(privacy, "Button", Vec2(0.5f, 1), Vec2(0, -75), Vec2(150, 150), "circle", Color::Hex(0x7d8bd6));
  ui::Img(ui::Rect(pb->gameObject()), "Icon", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(100, 100), "lock")->raycastTarget = false;
  ui::OnClick(pb->gameObject(), call(&UIPopupSetting::OnShowPrivacy));
  eng::Text* pt = ui::Label(privacy, "Caption", Vec2(0.5f, 0), Vec2(0, 20), Vec2(200, 50), 36);
  pt->color = Color::Hex(0x5b4a3a);
  ui::Localize(pt, kTextPrivacy, "Privacy");

  // The three areas sit in the top left, bottom left and bottom right corners, 80 units in from
  // each edge; the sequence visits them in that order.
  HiddenArea(panel, "Debug1", Vec2(0, 1), Vec2(80, -80), call(&UIPopupSetting::OnDebugTouch));
  HiddenArea(panel, "Debug2", Vec2(0, 0), Vec2(80, 80), call(&UIPopupSetting::OnDebugTouch2));
  HiddenArea(panel, "Debug3", Vec2(1, 0), Vec2(-80, 80), call(&UIPopupSetting::OnDebugTouch3));
  eng::Text* version = ui::Label(panel, "Version", Vec2(0.5f, 0), Vec2(-60, 60), Vec2(400, 50), 32);
  version->color = Color::Hex(0x8a7a6a);
  p->versionInfo = version;
  eng::Text* ab = ui::Label(panel, "AB", Vec2(0.5f, 0), Vec2(180, 60), Vec2(80, 50), 32);
  ab->color = Color::Hex(0x8a7a6a);
  p->abType = ab;
  // Shown only once the developer sequence was entered.
  version->text = "v" + eng::AppInfo::Version();
  version->gameObject()->SetActive(false);
  ab->gameObject()->SetActive(false);
  return p;
}

void UIPopupSetting::ShowSound(bool off) {
  ui::Show(button_Sound[0].get(), !off);
  ui::Show(button_Sound[1].get(), off);
}

void UIPopupSetting::ShowHaptic(bool off) {
  ui::Show(button_Haptic[0].get(), !off);
  ui::Show(button_Haptic[1].get(), off);
}

// Brings the switches in line with the record. A stored 0 means on and any other value off, so the
// flags passed here mean "off". A half-entered tap sequence from an earlier opening is dropped.
void UIPopupSetting::OpenPopup() {
  UserDataManager* udm = UserDataManager::instance();
  ShowSound(udm->GetSoundState() != 0);
  ShowHaptic(udm->GetVibState() != 0);
  ResizeGrid();
  ResetDebug();
  GameManager* gm = GameManager::instance();
  if (eng::Text* a = abType.get()) {
    if (gm->ABTestType == 1) a->text = "A";
    if (gm->ABTestType == 2) a->text = "B";
  }
}

// Picks the cell height from the number of active children: 2 give 220, 3 give 200, 4 give 170 and
// 5 give 140. With any other number the cell size stays as it was, which also keeps the table
// index within 0 to 3.
void UIPopupSetting::ResizeGrid() {
  eng::RectTransform* g = grid.get();
  if (!g) return;
  auto* layout = g->gameObject()->GetComponent<eng::GridLayout>();
  if (!layout) return;
  int n = 0;
  for (int i = 0; i < g->gameObject()->transform()->childCount(); ++i)
    n += g->gameObject()->transform()->GetChild(i)->gameObject()->activeSelf();
  static constexpr float kHeights[] = {220, 200, 170, 140};
  if (n >= 2 && n <= 5) layout->cellSize = Vec2(200, kHeights[n - 2]);
}

// Mutes the game and the ad SDK together, so ads follow the same switch, and stores 1 for off.
// Either one may not exist yet; the record is written regardless.
void UIPopupSetting::OnSoundDisable() {
  ShowSound(true);
  if (GameSound* s = GameSound::Find()) s->SetMuted(true);
  if (auto* ads = QuillmoorAdMediation::Find()) ads->sdk().SetMuted(true);
  UserDataManager::instance()->SetSoundState(1);
  ResetDebug();
}

void UIPopupSetting::OnSoundEnable() {
  ShowSound(false);
  if (GameSound* s = GameSound::Find()) s->SetMuted(false);
  if (auto* ads = QuillmoorAdMediation::Find()) ads->sdk().SetMuted(false);
  UserDataManager::instance()->SetSoundState(0);
  ResetDebug();
}

void UIPopupSetting::OnHapticEnable() {
  ShowHaptic(false);
  UserDataManager::instance()->SetVibState(0);
  ResetDebug();
}

void UIPopupSetting::OnHapticDisable() {
  ShowHaptic(true);
  UserDataManager::instance()->SetVibState(1);
  ResetDebug();
}

void UIPopupSetting::ResetDebug() {
  debugState = 0;
  debugState2 = 0;
}

// Counts taps on the first area, with the clock running from the first of them. A tap after the
// limit starts a new run and counts as its first: with taps at 0, 1, 2, 3 and 6 seconds, the last
// one leaves debugState at 1, not 5.
void UIPopupSetting::OnDebugTouch() {
  const double now = eng::Time::realtimeSinceStartup;
  if (debugState == 0) startTime = now;
  if (now - startTime > debugTimeLimit) {
    ResetDebug();
    startTime = now;
  }
  ++debugState;
}

// Accepts one tap after exactly debugTaps taps on the first area. A sixth tap there, a second tap
// here or a late one fails the test and drops the whole sequence. The time still counts from the
// first tap of all, since startTime is not renewed.
void UIPopupSetting::OnDebugTouch2() {
  const double now = eng::Time::realtimeSinceStartup;
  if (debugState == debugTaps && debugState2 == 0 && now - startTime <= debugTimeLimit) {
    debugState2 = 1;
    return;
  }
  ResetDebug();
}

void UIPopupSetting::OnDebugTouch3() {
  const double now = eng::Time::realtimeSinceStartup;
  // Worked out before ResetDebug clears the counters it reads. The reset then runs either way, so
  // a wrong tap here means starting over and a finished sequence cannot be used twice.
  const bool entered = debugState == debugTaps && debugState2 == 1 && now - startTime <= debugTimeLimit;
  ResetDebug();
  if (!entered) return;
  // Release builds switch the developer panel off; the gesture then does nothing.
  if (!GameSettings::Main().devPanelEnabled) {
    eng::Log::Info("Developer panel is switched off in this build");
    return;
  }
  GameManager::instance()->DebugMode = true;
  GameMessageProcess::Send(MessageDefine::EnableDebugUI);
  ui::Show(versionInfo ? versionInfo->gameObject() : nullptr, true);
  ui::Show(abType ? abType->gameObject() : nullptr, true);
}

// Reads the state from the version label itself, which starts hidden and is shown by the finished
// sequence.
bool UIPopupSetting::developerShown() const { return versionInfo && versionInfo->gameObject()->activeSelf(); }

}  // namespace farm
