#include "ui/ui_front.h"

#include <algorithm>
#include <cmath>

#include "core/common_func.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "services/ads_config.h"
#include "stage/stage_manager.h"
#include "ui/rolling_number.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {
constexpr float kShakeSeconds = 0.4f;

double GameClock() {
  TimeManager* tm = TimeManager::Find();
  return tm ? tm->GetScaledGameTime() : eng::Time::time;
}

// A counter block: dark pill, icon at the left, rolling amount.
eng::RectTransform* Counter(eng::RectTransform* root, const char* name, Vec2 pos, const char* icon, eng::Ref<eng::Text>& text,
                            eng::Ref<eng::GameObject>& iconOut) {
  eng::Image* bg = ui::Img(root, name, Vec2(1, 1), pos, Vec2(330, 96), "panel", Color(0, 0, 0, 0.45f));
  bg->raycastTarget = false;
  eng::RectTransform* rt = ui::Rect(bg->gameObject());
  iconOut = ui::Img(rt, "Icon", Vec2(0, 0.5f), Vec2(20, 0), Vec2(110, 110), icon)->gameObject();
  eng::Text* t = ui::Label(rt, "Amount", Vec2(0.5f, 0.5f), Vec2(30, 0), Vec2(250, 90), 60, eng::TextAnchor::MiddleCenter);
  t->bold = true;
  auto* roll = t->gameObject()->AddComponent<RollingNumber>();
  roll->m_numberText = t;
  text = t;
  return rt;
}

eng::GameObject* RoundButton(eng::RectTransform* root, const char* name, Vec2 anchor, Vec2 pos, const char* icon,
                             Color bgColor, std::function<void()> action) {
  eng::Image* bg = ui::Img(root, name, anchor, pos, Vec2(150, 150), "circle", bgColor);
  eng::RectTransform* rt = ui::Rect(bg->gameObject());
  ui::Img(rt, "Icon", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(104, 104), icon)->raycastTarget = false;
  ui::OnClick(bg->gameObject(), std::move(action));
  return bg->gameObject();
}

eng::GameObject* Badge(eng::GameObject* button, const char* name, Color color) {
  eng::Image* b = ui::Img(ui::Rect(button), name, Vec2(1, 1), Vec2(-18, -18), Vec2(46, 46), "circle", color);
  b->raycastTarget = false;
  b->gameObject()->SetActive(false);
  return b->gameObject();
}
}  // namespace

// ---- the bubble ----

void UIFreeGoldInfo::SetInfo(int amount) {
  goldAmount = amount;
  if (eng::Text* t = textGoldAmount.get()) t->text = "+" + CommonFunc::GetResouceAmount(amount);
}

void UIFreeGoldInfo::SetGauge(float value) {
  if (eng::Image* g = imageGauge.get()) g->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void UIFreeGoldInfo::Show() { gameObject()->SetActive(true); }

void UIFreeGoldInfo::Hide() { gameObject()->SetActive(false); }

void UIFreeGoldInfo::OnSelect() {
  if (UIManager* m = UIManager::Find()) m->GetPopupManager()->Open_FreeGold(goldAmount);
}

// ---- the HUD ----

void UIFront::Build(eng::RectTransform* root) {
  // Level: a star badge with the level, the experience bar beside it.
  eng::Image* lvBg = ui::Img(root, "Level", Vec2(0, 1), Vec2(250, -95), Vec2(420, 96), "panel", Color(0, 0, 0, 0.45f));
  lvBg->raycastTarget = false;
  eng::RectTransform* lv = ui::Rect(lvBg->gameObject());
  eng::Image* bar = ui::Img(lv, "ExpBack", Vec2(0.5f, 0.5f), Vec2(50, 0), Vec2(270, 34), "panel", Color(0.15f, 0.15f, 0.15f, 0.9f));
  bar->raycastTarget = false;
  eng::Image* fill = ui::Img(ui::Rect(bar->gameObject()), "ExpFill", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(262, 26), "",
                             Color::Hex(0x7ed957));
  fill->type = eng::Image::Type::Filled;
  fill->fillMethod = eng::Image::FillMethod::Horizontal;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  expGauge = fill;
  ui::Img(lv, "Star", Vec2(0, 0.5f), Vec2(30, 0), Vec2(170, 170), "star", Color::Hex(0xe8890c))->raycastTarget = false;
  eng::Text* lvText = ui::Label(lv, "Lv", Vec2(0, 0.5f), Vec2(30, -4), Vec2(150, 80), 40);
  lvText->bold = true;
  lvText->text = "Lv.1";
  text_Lv = lvText;

  eng::RectTransform* g = Counter(root, "Gold", Vec2(-200, -95), "coin", goldAmount, goldIcon);
  gold = g->gameObject();
  goldHome_ = g->anchoredPosition;
  eng::RectTransform* m = Counter(root, "Gem", Vec2(-200, -205), "gem", gemAmount, gemIcon);
  gem = m->gameObject();
  gemHome_ = m->anchoredPosition;

  eng::Ref<UIFront> self(this);
  buttonSetting = RoundButton(root, "Setting", Vec2(1, 1), Vec2(-95, -330), "gear", Color(0, 0, 0, 0.4f), [self] {
    if (UIFront* f = self.get()) f->OnOpenSetting();
  });
  buttonMission = RoundButton(root, "Mission", Vec2(0, 1), Vec2(100, -230), "mission", Color(0, 0, 0, 0.4f), [self] {
    if (UIFront* f = self.get()) f->OnDailyMission();
  });
  missionClearNoti = Badge(buttonMission.get(), "ClearNoti", Color::Hex(0xff3b3b));
  missionRefreshNoti = Badge(buttonMission.get(), "RefreshNoti", Color::Hex(0x3bb4ff));
  buttonCostume = RoundButton(root, "Costume", Vec2(0, 1), Vec2(100, -400), "costume", Color(0, 0, 0, 0.4f), [self] {
    if (UIFront* f = self.get()) f->OnCostume();
  });
  eng::Image* arrow = ui::Img(ui::Rect(buttonCostume.get()), "OpenArrow", Vec2(1, 0.5f), Vec2(70, 0), Vec2(90, 90), "arrow",
                              Color::Hex(0xffe14d));
  arrow->raycastTarget = false;
  arrow->gameObject()->transform()->setLocalEulerAngles(eng::Vec3(0, 0, 90));
  costumeOpenArrow = arrow->gameObject();

  // The free-gold bubble: a coin in a ring that empties as the offer runs out.
  eng::Image* bubble = ui::Img(root, "FreeGold", Vec2(0, 0.7f), Vec2(110, 0), Vec2(170, 170), "circle", Color::Hex(0xfff3c4));
  eng::RectTransform* b = ui::Rect(bubble->gameObject());
  eng::Image* ring = ui::Img(b, "Gauge", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(180, 180), "ring", Color::Hex(0xf5a623));
  ring->type = eng::Image::Type::Filled;
  ring->fillMethod = eng::Image::FillMethod::Radial360;
  ring->fillOrigin = eng::Image::FillOrigin::Top;
  ring->raycastTarget = false;
  ui::Img(b, "Coin", Vec2(0.5f, 0.5f), Vec2(0, 18), Vec2(90, 90), "coin")->raycastTarget = false;
  eng::Text* amount = ui::Label(b, "Amount", Vec2(0.5f, 0), Vec2(0, 30), Vec2(200, 60), 40);
  amount->bold = true;
  amount->color = Color::Hex(0x6b4300);
  auto* info = bubble->gameObject()->AddComponent<UIFreeGoldInfo>();
  info->textGoldAmount = amount;
  info->imageGauge = ring;
  freeGold = info;
  eng::Ref<UIFreeGoldInfo> bubbleRef(info);
  ui::OnClick(bubble->gameObject(), [bubbleRef] {
    if (UIFreeGoldInfo* i = bubbleRef.get()) i->OnSelect();
  });

  bubble->gameObject()->SetActive(false);
  buttonMission->SetActive(false);
  buttonCostume->SetActive(false);
  gem->SetActive(false);
  arrow->gameObject()->SetActive(false);
}

float UIFront::ExpRatio(int lv, float exp) {
  TableDataManager* t = TableDataManager::Find();
  if (!t) return 0;
  float lo = static_cast<float>(t->GetExp(lv)), hi = static_cast<float>(t->GetExp(lv + 1));
  if (!(hi > lo)) return 1;
  float r = (exp - lo) / (hi - lo);
  return std::isfinite(r) ? std::clamp(r, 0.0f, 1.0f) : 0.0f;
}

void UIFront::SetLevelText(int lv) {
  if (eng::Text* t = text_Lv.get()) t->text = "Lv." + std::to_string(lv);
}

void UIFront::InitUI() {
  ui::Show(freeGold ? freeGold->gameObject() : nullptr, false);
  ui::Show(buttonMission.get(), false);
  ui::Show(buttonCostume.get(), false);
  ui::Show(gem.get(), false);
  ui::Show(costumeOpenArrow.get(), false);
  UserDataManager* udm = UserDataManager::instance();
  if (goldAmount) goldAmount->GetComponent<RollingNumber>()->SetValue(udm->Gold());
  if (gemAmount) gemAmount->GetComponent<RollingNumber>()->SetValue(udm->Gem());
  exp_ = ExpAnim{};
  exp_.shownLv = exp_.currentLv = udm->Lv();
  SetLevelText(udm->Lv());
  if (eng::Image* g = expGauge.get()) g->fillAmount = ExpRatio(udm->Lv(), udm->Exp());
}

void UIFront::SetGoldAmount(int amount) {
  eng::Text* t = goldAmount.get();
  if (!t) return;
  if (auto* r = t->GetComponent<RollingNumber>(); r && t->gameObject()->activeInHierarchy())
    r->PlayToTime(amount);
  else
    t->text = CommonFunc::GetResouceAmount(amount);
}

void UIFront::SetGemAmount(int amount) {
  eng::Text* t = gemAmount.get();
  if (!t) return;
  if (auto* r = t->GetComponent<RollingNumber>(); r && t->gameObject()->activeInHierarchy())
    r->PlayToTime(amount);
  else
    t->text = CommonFunc::GetResouceAmount(amount);
}

void UIFront::SetExp(float /*prevExp*/, int prevLv) {
  UserDataManager* udm = UserDataManager::instance();
  const int lv = udm->Lv();
  const float exp = udm->Exp();
  const float fill = expGauge ? expGauge->fillAmount : 0;
  float total = 0, finalRatio = 0;
  for (int l = prevLv; l <= lv; ++l) {
    float share = 1;
    if (l == lv) share = finalRatio = ExpRatio(l, exp);
    if (l == prevLv) share -= fill;
    total += share;
  }
  exp_.running = total > 0;
  exp_.shownLv = prevLv;
  exp_.currentLv = lv;
  exp_.total = total;
  exp_.speed = total;
  exp_.added = 0;
  exp_.finalRatio = finalRatio;
  exp_.last = GameClock();
  if (!exp_.running) {
    if (eng::Image* g = expGauge.get()) g->fillAmount = finalRatio;
    SetLevelText(lv);
  }
  if (prevLv < lv) GameMessageProcess::Send(MessageDefine::UpgradePlayerLv);
}

void UIFront::StepExp() {
  if (!exp_.running) return;
  double now = GameClock();
  float dt = static_cast<float>(now - exp_.last);
  exp_.last = now;
  if (dt <= 0) return;
  eng::Image* g = expGauge.get();
  float d = dt * exp_.speed;
  exp_.added += d;
  if (g) {
    float v = g->fillAmount;
    float next = v + d;
    // A frame may cross several levels; each full bar is one level more.
    while (next >= 1 && exp_.shownLv < exp_.currentLv) {
      next -= 1;
      ++exp_.shownLv;
      SetLevelText(exp_.shownLv);
    }
    g->fillAmount = std::clamp(next, 0.0f, 1.0f);
  }
  if (exp_.added >= exp_.total) {
    if (g) g->fillAmount = exp_.finalRatio;
    exp_.shownLv = exp_.currentLv;
    SetLevelText(exp_.currentLv);
    exp_.running = false;
  }
}

void UIFront::ShowGoldNotEnough() { goldShake_ = kShakeSeconds; }
void UIFront::ShowGemNotEnough() { gemShake_ = kShakeSeconds; }
void UIFront::ShowGem() { ui::Show(gem.get(), true); }
void UIFront::ShowMissionButton() { ui::Show(buttonMission.get(), true); }
void UIFront::ShowCostumeButton() { ui::Show(buttonCostume.get(), true); }

void UIFront::ShowMissionButtonFirst(Action finish) {
  ShowMissionButton();
  if (finish) GameManager::instance()->Delay(0.5f, std::move(finish));
}

void UIFront::ShowCostumeButtonFirst(Action finish) {
  ShowCostumeButton();
  eng::Ref<UIFront> self(this);
  GameManager::instance()->Delay(0.5f, [self, finish = std::move(finish)] {
    if (UIFront* f = self.get()) ui::Show(f->costumeOpenArrow.get(), true);
    if (finish) finish();
  });
}

void UIFront::ShowMissionClearNoti(bool show) { ui::Show(missionClearNoti.get(), show); }
void UIFront::ShowMissionRefreshNoti(bool show) { ui::Show(missionRefreshNoti.get(), show); }

void UIFront::StartShowIdleGoldReward() {
  idle_ = IdleGold{};
  idle_.running = true;
  idle_.last = GameClock();
  if (UIFreeGoldInfo* b = freeGold.get()) b->Hide();
}

void UIFront::StepIdleGold() {
  if (!idle_.running) return;
  double now = GameClock();
  idle_.elapsed += now - idle_.last;
  idle_.last = now;
  AdsConfig* ads = AdsConfig::Find();
  const double interval = ads ? ads->freeGoldInterval : 90;
  const double showTime = ads ? ads->freeGoldShowTime : 10;
  UIFreeGoldInfo* b = freeGold.get();
  if (!idle_.showing) {
    if (idle_.elapsed < interval) return;
    int amount = 100;
    const TableStageInfo* row = TableDataManager::instance()->GetStageInfo(UserDataManager::instance()->StageNo());
    if (row) amount = row->FreeGoldMax >= row->FreeGoldMin ? eng::Random::Range(row->FreeGoldMin, row->FreeGoldMax + 1)
                                                           : row->FreeGoldMin;
    if (b) {
      b->Show();
      b->SetInfo(amount);
      b->SetGauge(1);
    }
    idle_.showing = true;
    idle_.elapsed = 0;
    return;
  }
  if (b) b->SetGauge(showTime > 0 ? static_cast<float>(1 - idle_.elapsed / showTime) : 0);
  if (idle_.elapsed >= showTime) {
    if (b) b->Hide();
    idle_.elapsed = 0;
    idle_.showing = false;
  }
}

void UIFront::StepShake() {
  auto shake = [](float& left, eng::GameObject* go, Vec2 home) {
    if (left <= 0 || !go) return;
    left -= eng::Time::unscaledDeltaTime;
    float k = std::max(left, 0.0f) / kShakeSeconds;
    ui::Rect(go)->anchoredPosition = home + Vec2(std::sin(left * 70.0f) * 18.0f * k, 0);
  };
  shake(goldShake_, gold.get(), goldHome_);
  shake(gemShake_, gem.get(), gemHome_);
}

void UIFront::Update() {
  StepExp();
  StepIdleGold();
  StepShake();
}

void UIFront::OnDailyMission() {
  if (UIManager* m = UIManager::Find()) m->GetPopupManager()->Open_DailyMission(false, nullptr, nullptr);
}

void UIFront::OnCostume() {
  // Only while the camera is free: no facility event queued or playing.
  if (StageManager* sm = StageManager::Find(); sm && !sm->IsEventWait()) return;
  ui::Show(costumeOpenArrow.get(), false);
  if (UIManager* m = UIManager::Find()) m->GetPopupManager()->Open_Costume();
}

void UIFront::OnOpenSetting() {
  if (UIManager* m = UIManager::Find()) m->GetPopupManager()->Open_Setting();
}

}  // namespace farm
