#include "ui/ui_manager.h"

#include "core/game_manager.h"
#include "data/localize_manager.h"
#include "data/ui_localize.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/device/app_info.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_dialog.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_floating.h"
#include "ui/ui_front.h"
#include "ui/ui_tutorial.h"
#include "ui/ui_play.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {
constexpr int kLoadingTextId = 10000;  // "Loading..."
constexpr int kExitTitle = 10032, kExitMessage = 10033, kExitYes = 10034, kExitNo = 10035;

eng::RectTransform* Layer(eng::RectTransform* parent, const char* name) {
  eng::RectTransform* rt = eng::NewUINode(*parent->gameObject()->scene(), name, parent);
  rt->Stretch();
  return rt;
}
}  // namespace

void UIManager::Awake() {
  SceneSingleton<UIManager>::Awake();
  if (m_Instance == this) Build();
}

void UIManager::Build() {
  if (built_) return;
  eng::Scene* s = scene();
  auto* ui = s ? s->GetSystem<eng::UISystem>() : nullptr;
  if (!ui) return;  // without a UI system the state above still reads back
  built_ = true;
  eng::RectTransform* root = ui->CreateCanvas("UIRoot", 100)->GetComponent<eng::RectTransform>();

  // Drawing order is the order of the layers: play, HUD, notices, popups, icons, covers.
  eng::RectTransform* playRoot = Layer(root, "UIPlay");
  play_ = playRoot->gameObject()->AddComponent<UIPlay>();
  play_->Build(playRoot);
  eng::RectTransform* frontRoot = Layer(root, "UIFront");
  front_ = frontRoot->gameObject()->AddComponent<UIFront>();
  front_->Build(frontRoot);
  eng::RectTransform* notifyRoot = Layer(root, "UINotify");
  notify_ = notifyRoot->gameObject()->AddComponent<UINotify>();
  notify_->Build(notifyRoot);

  eng::RectTransform* notice = ui::Node(root, "Notice", Vec2(0.5f, 0.8f), Vec2(0, 0), Vec2(970, 220));
  auto* bg = notice->gameObject()->AddComponent<eng::Image>();
  bg->color = Color(0.1f, 0.1f, 0.12f, 0.85f);
  bg->sprite = "panel";
  bg->type = eng::Image::Type::Sliced;
  bg->raycastTarget = false;  // a notice never blocks the joystick
  noticeText_ = ui::Label(notice, "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(920, 200), 40);
  noticeNode_ = notice->gameObject();
  noticeNode_->SetActive(false);

  eng::RectTransform* popupRoot = Layer(root, "UIPopupManager");
  popups_ = popupRoot->gameObject()->AddComponent<UIPopupManager>();
  popups_->Build(popupRoot);
  eng::RectTransform* throwRoot = Layer(root, "UIGoldGemThrow");
  throw_ = throwRoot->gameObject()->AddComponent<UIGoldGemThrow>();
  throw_->Build(throwRoot);
  eng::RectTransform* tutorialRoot = Layer(root, "UITutorial");
  tutorial_ = tutorialRoot->gameObject()->AddComponent<UITutorial>();
  tutorial_->Build(tutorialRoot);

  eng::RectTransform* ads = Layer(root, "AdsCover");
  ads->gameObject()->AddComponent<eng::Image>()->color = Color(0, 0, 0, 0.55f);
  ui::Label(ads, "Wait", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(600, 120), 56)->text = "...";
  adsCoverNode_ = ads->gameObject();
  adsCoverNode_->SetActive(false);

  eng::RectTransform* cover = Layer(root, "LoadingCover");
  cover->gameObject()->AddComponent<eng::Image>()->color = Color(0.36f, 0.62f, 0.33f, 1);
  ui::Img(cover, "Logo", Vec2(0.5f, 0.62f), Vec2(0, 0), Vec2(360, 360), "chicken")->raycastTarget = false;
  eng::Text* title = ui::Label(cover, "Title", Vec2(0.5f, 0.5f), Vec2(0, 60), Vec2(1000, 160), 96);
  title->text = "Loading...";
  title->gameObject()->AddComponent<UILocalize>()->WordCode = kLoadingTextId;
  eng::Image* back = ui::Img(cover, "ProgressBack", Vec2(0.5f, 0.5f), Vec2(0, -80), Vec2(700, 50), "panel", Color(0, 0, 0, 0.35f));
  back->raycastTarget = false;
  eng::Image* fill = ui::Img(ui::Rect(back->gameObject()), "Fill", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(684, 34), "",
                             Color::Hex(0xffd23f));
  fill->type = eng::Image::Type::Filled;
  fill->fillAmount = 0;
  fill->raycastTarget = false;
  progressFill_ = fill;
  coverMessage_ = ui::Label(cover, "Message", Vec2(0.5f, 0.5f), Vec2(0, -260), Vec2(1000, 400), 40);
  cover_ = cover->gameObject();
  cover_->SetActive(false);
}

void UIManager::Ready() {
  Build();
  loadingCover_ = true;
  progress_ = 0;
  if (cover_) cover_->SetActive(true);
  if (adsCoverNode_) adsCoverNode_->SetActive(false);
}

void UIManager::LoadComplete() {
  progress_ = 1;
  loadingCover_ = false;
  if (cover_) cover_->SetActive(false);
  if (UIFront* f = front_.get()) f->InitUI();
  if (UIPopupManager* p = popups_.get()) {
    p->InitUI();
    // Next frame, once the world it may show has been loaded and placed.
    if (!popupOnLoad_.empty())
      GameManager::instance()->Delay(0, [name = popupOnLoad_] {
        if (UIManager* m = UIManager::Find())
          if (UIPopupManager* pm = m->GetPopupManager()) pm->OpenByName(name);
      });
  }
}

bool OpenPopupOnLoad(const std::string& name, std::string* error) {
  UIManager* ui = UIManager::Find();
  UIPopupManager* p = ui ? ui->GetPopupManager() : nullptr;
  if (p && p->FindPopup(name)) {
    ui->SetPopupOnLoad(name);
    return true;
  }
  if (error) {
    *error = "--popup: no popup named '" + name + "'; the popups are:";
    if (p)
      for (const std::string& n : p->PopupNames()) *error += " " + n;
  }
  return false;
}

void UIManager::SetLoadingProgress(float progress) { progress_ = progress < 0 ? 0 : (progress > 1 ? 1 : progress); }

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

UIFront* UIManager::GetFrontUI() const { return front_.get(); }
UIPlay* UIManager::GetPlayUI() const { return play_.get(); }
UIPopupManager* UIManager::GetPopupManager() const { return popups_.get(); }
UINotify* UIManager::GetNotify() const { return notify_.get(); }
UIGoldGemThrow* UIManager::GetGoldGemThrow() const { return throw_.get(); }
UITutorial* UIManager::GetTutorialUI() const { return tutorial_.get(); }

bool UIManager::GoToBack() {
  UIPopupManager* p = popups_.get();
  return p && p->ClosePopup(true);
}

bool UIManager::exitDialogShown() const {
  eng::Scene* s = scene();
  return s && eng::UIDialog::Current(*s) != nullptr;
}

void UIManager::OpenExitDialog() {
  eng::Scene* s = scene();
  if (!s || !s->GetSystem<eng::UISystem>()) return;
  eng::UIDialog::Options o;
  o.title = ui::Tr(kExitTitle, "Exit?");
  o.message = ui::Tr(kExitMessage, "Do you wants exit game?");
  o.confirmText = ui::Tr(kExitYes, "Yes");
  o.cancelText = ui::Tr(kExitNo, "No");
  o.onConfirm = [] { eng::AppInfo::RequestQuit(); };
  if (auto* lm = LocalizeManager::Find()) o.font = lm->GetTextFont();
  eng::UIDialog::Open(*s, std::move(o));
}

void UIManager::Update() {
  if (eng::Input::backPressed()) {
    if (eng::Scene* s = scene(); s && eng::UIDialog::Current(*s))
      eng::UIDialog::Current(*s)->Cancel();
    else if (!GoToBack())
      OpenExitDialog();
  }
  // The ad cover never traps the player: it gives up after 10 s of real time.
  if (adsCover_ && eng::Time::realtimeSinceStartup - adsCoverSince_ >= 10.0) adsCover_ = false;
  ui::Show(cover_.get(), loadingCover_);
  ui::Show(adsCoverNode_.get(), adsCover_);
  if (eng::Image* f = progressFill_.get(); f && f->fillAmount != progress_) f->fillAmount = progress_;
  if (eng::Text* m = coverMessage_.get(); m && m->text != loadingMessage_) m->text = loadingMessage_;
  // Said for as long as the disk refuses the progress (a full disk, say).
  static const std::string kSavingFailed =
      "Your progress is not being saved: the device's storage is full or cannot be written.";
  if (UserDataManager::instance()->savingFailed()) ShowNotice(kSavingFailed, 1);
  if (eng::GameObject* n = noticeNode_.get()) {
    bool shown = noticeShown();
    ui::Show(n, shown);
    if (shown && noticeText_ && noticeText_->text != notice_) noticeText_->text = notice_;
  }
}

}  // namespace farm
