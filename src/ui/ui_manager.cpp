#include "ui/ui_manager.h"

#include "core/common_func.h"
#include "data/ui_localize.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace farm {

namespace {
constexpr int kLoadingTextId = 10000;  // "Loading..."

eng::Text* AddLabel(eng::Scene& scene, const char* name, eng::RectTransform* parent, float y, float h, float size) {
  eng::RectTransform* rt = eng::NewUINode(scene, name, parent);
  rt->SetAnchors(eng::Vec2(0, 0.5f), eng::Vec2(1, 0.5f));
  rt->anchoredPosition = eng::Vec2(0, y);
  rt->sizeDelta = eng::Vec2(-80, h);
  auto* t = rt->gameObject()->AddComponent<eng::Text>();
  t->fontSize = size;
  t->alignment = eng::TextAnchor::MiddleCenter;
  t->color = eng::Color(1, 1, 1, 1);
  return t;
}
}  // namespace

void UIManager::Build() {
  if (built_) return;
  eng::Scene* s = scene();
  auto* ui = s ? s->GetSystem<eng::UISystem>() : nullptr;
  if (!ui) return;  // headless without UI: the state above still reads back
  built_ = true;
  eng::RectTransform* root = ui->CreateCanvas("UIRoot", 100)->GetComponent<eng::RectTransform>();

  eng::RectTransform* cover = eng::NewUINode(*s, "LoadingCover", root);
  cover->Stretch();
  cover->gameObject()->AddComponent<eng::Image>()->color = eng::Color(0.36f, 0.62f, 0.33f, 1);
  eng::Text* title = AddLabel(*s, "Title", cover, 120, 160, 96);
  title->text = "Loading...";
  title->gameObject()->AddComponent<UILocalize>()->WordCode = kLoadingTextId;
  coverMessage_ = AddLabel(*s, "Message", cover, -120, 400, 40);
  cover_ = cover->gameObject();

  eng::RectTransform* ads = eng::NewUINode(*s, "AdsCover", root);
  ads->Stretch();
  ads->gameObject()->AddComponent<eng::Image>()->color = eng::Color(0, 0, 0, 0.55f);
  AddLabel(*s, "Wait", ads, 0, 120, 56)->text = "...";
  adsCoverNode_ = ads->gameObject();

  // Level and gold at the top until the full HUD exists.
  eng::RectTransform* bar = eng::NewUINode(*s, "TopBar", root);
  bar->SetAnchors(eng::Vec2(0, 1), eng::Vec2(1, 1));
  bar->pivot = eng::Vec2(0.5f, 1);
  bar->sizeDelta = eng::Vec2(0, 140);
  auto* barBg = bar->gameObject()->AddComponent<eng::Image>();
  barBg->color = eng::Color(0, 0, 0, 0.25f);
  barBg->raycastTarget = false;
  levelText_ = AddLabel(*s, "Level", bar, 0, 120, 56);
  levelText_->alignment = eng::TextAnchor::MiddleLeft;
  goldText_ = AddLabel(*s, "Gold", bar, 0, 120, 56);
  goldText_->alignment = eng::TextAnchor::MiddleRight;
  goldText_->color = eng::Color(1.0f, 0.86f, 0.3f, 1);
  topBar_ = bar->gameObject();
  topBar_->SetActive(false);

  eng::RectTransform* notice = eng::NewUINode(*s, "Notice", root);
  notice->SetAnchors(eng::Vec2(0.05f, 0.8f), eng::Vec2(0.95f, 0.8f));
  notice->sizeDelta = eng::Vec2(0, 220);
  auto* bg = notice->gameObject()->AddComponent<eng::Image>();
  bg->color = eng::Color(0.1f, 0.1f, 0.12f, 0.85f);
  bg->raycastTarget = false;  // a notice never blocks the joystick
  noticeText_ = AddLabel(*s, "Text", notice, 0, 200, 40);
  noticeNode_ = notice->gameObject();
}

void UIManager::Ready() {
  Build();
  loadingCover_ = true;
}

void UIManager::LoadComplete() {
  loadingCover_ = false;
  if (topBar_) topBar_->SetActive(true);
}

void UIManager::ShowLoadingAdsReward(bool show) {
  adsCover_ = show;
  adsCoverSince_ = eng::Time::realtimeSinceStartup;
}

void UIManager::ShowLoadingMessage(const std::string& text) { loadingMessage_ = text; }

void UIManager::ShowNotice(const std::string& text, float seconds) {
  notice_ = text;
  noticeUntil_ = eng::Time::realtimeSinceStartup + seconds;
}

bool UIManager::noticeShown() const { return !notice_.empty() && eng::Time::realtimeSinceStartup < noticeUntil_; }

void UIManager::Update() {
  // The ad cover never traps the player: it gives up after 10 s of real time.
  if (adsCover_ && eng::Time::realtimeSinceStartup - adsCoverSince_ >= 10.0) adsCover_ = false;
  if (cover_) cover_->SetActive(loadingCover_);
  if (adsCoverNode_) adsCoverNode_->SetActive(adsCover_);
  if (coverMessage_ && coverMessage_->text != loadingMessage_) coverMessage_->text = loadingMessage_;
  // Said for as long as the disk refuses the progress (a full disk, say).
  static const std::string kSavingFailed =
      "Your progress is not being saved: the device's storage is full or cannot be written.";
  if (UserDataManager::instance()->savingFailed()) ShowNotice(kSavingFailed, 1);
  if (topBar_ && topBar_->activeSelf()) {
    auto* udm = UserDataManager::instance();
    if (udm->Lv() != shownLv_) {
      shownLv_ = udm->Lv();
      levelText_->text = "Lv." + std::to_string(shownLv_);
    }
    if (udm->Gold() != shownGold_) {
      shownGold_ = udm->Gold();
      goldText_->text = "<sprite name=coin> " + CommonFunc::GetResouceAmount(shownGold_);
    }
  }
  if (noticeNode_) {
    bool shown = noticeShown();
    noticeNode_->SetActive(shown);
    if (shown && noticeText_ && noticeText_->text != notice_) noticeText_->text = notice_;
  }
}

}  // namespace farm
