#include "ui/ui_tutorial.h"

#include <cmath>

#include "data/localize_manager.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "progression/tutorial_manager.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {
// English lines, used when the language table has no row.
const char* Fallback(int step) {
  switch (static_cast<TutorialType>(step)) {
    case TutorialType::initGold: return "Pick up the gold!";
    case TutorialType::buildHen: return "Stand on the pad to build the hen house";
    case TutorialType::buildFeed: return "Build the barn for feed";
    case TutorialType::getFeed: return "Fetch feed from the barn";
    case TutorialType::giveFeed: return "Pour the feed into the bucket";
    case TutorialType::getProduct: return "Collect the eggs";
    case TutorialType::buildFactory: return "Build the factory";
    case TutorialType::moveProduct: return "Carry the eggs into the factory";
    case TutorialType::sellProduct: return "Stand at the counter to sell";
    case TutorialType::getGold: return "Pick up your payment";
    case TutorialType::buyAnimal: return "Buy another hen";
    default: return "";
  }
}
}  // namespace

void UITutorial::Build(eng::RectTransform* root) {
  eng::Scene& scene = *root->gameObject()->scene();
  eng::RectTransform* dim = eng::NewUINode(scene, "Dim", root);
  dim->Stretch();
  dim->gameObject()->AddComponent<eng::Image>()->color = Color(0, 0, 0, 0.5f);
  dim_ = dim->gameObject();
  eng::Image* arrow = ui::Img(root, "Pointer", Vec2(0, 0), Vec2(0, 0), Vec2(120, 120), "arrow", Color::Hex(0xffe14d));
  arrow->raycastTarget = false;
  arrow_ = arrow->gameObject();

  // The step line sits under the HUD's top row, out of the thumb's way.
  eng::Image* banner = ui::Img(root, "Step", Vec2(0.5f, 1), Vec2(-40, -300), Vec2(820, 120), "panel", Color(0.12f, 0.1f, 0.06f, 0.8f));
  banner->raycastTarget = false;
  eng::Text* label = ui::Label(ui::Rect(banner->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(790, 110), 44,
                               eng::TextAnchor::MiddleCenter, Color::Hex(0xfff3c4));
  label_ = label;
  banner_ = banner->gameObject();
  // The hand: an arrow pointing down at the marker.
  eng::Image* hand = ui::Img(root, "Hand", Vec2(0, 0), Vec2(0, 0), Vec2(110, 110), "arrow", Color::Hex(0xffc21a));
  hand->raycastTarget = false;
  hand->gameObject()->transform()->setLocalEulerAngles(Vec3(0, 0, 180));
  hand_ = hand->gameObject();
  Hide();
  ui::Show(banner_.get(), false);
  ui::Show(hand_.get(), false);
}

void UITutorial::ShowPointer(Vec2 screenPx) {
  ui::Show(dim_.get(), true);
  ui::Show(arrow_.get(), true);
  if (eng::GameObject* a = arrow_.get()) ui::Rect(a)->SetScreenPosition(screenPx + Vec2(0, 90));
}

void UITutorial::Hide() {
  ui::Show(dim_.get(), false);
  ui::Show(arrow_.get(), false);
}

bool UITutorial::shown() const { return dim_ && dim_->activeSelf(); }
bool UITutorial::stepShown() const { return banner_ && banner_->activeSelf(); }
bool UITutorial::handShown() const { return hand_ && hand_->activeSelf(); }

void UITutorial::ShowStep(int step) {
  const LocalizeManager* lm = LocalizeManager::Find();
  const int language = lm ? static_cast<int>(lm->GetLanguageType()) : 0;
  if (step == shownStep_ && language == shownLanguage_) return;
  shownStep_ = step;
  shownLanguage_ = language;
  text_ = ui::Tr(kStepTextBase + step, Fallback(step));
  if (eng::Text* t = label_.get()) t->text = text_;
}

void UITutorial::LateUpdate() {
  const TutorialManager* tm = TutorialManager::Find();
  // A popup on top is read first: the guide waits behind it.
  const UIManager* screen = UIManager::Find();
  const bool popupOpen = screen && screen->GetPopupManager() && screen->GetPopupManager()->Top();
  const bool running = tm && tm->StartTutorial() && !popupOpen;
  ui::Show(banner_.get(), running);
  if (!running) {
    ui::Show(hand_.get(), false);
    return;
  }
  ShowStep(static_cast<int>(tm->current()));
  const eng::GameObject* marker = tm->shownMarker();
  eng::Camera* cam = marker ? eng::Camera::main() : nullptr;
  const Vec3 p = cam ? cam->WorldToScreenPoint(marker->transform()->position() + Vec3(0, 1.6f, 0)) : Vec3(0, 0, -1);
  const bool onScreen = p.z > 0;
  ui::Show(hand_.get(), onScreen);
  if (!onScreen) return;
  // Screen points have a top-left origin; the hand sits above the marker and taps at it.
  const float bob = 18.0f * static_cast<float>(std::sin(eng::Time::time * 6.0));
  if (eng::GameObject* h = hand_.get()) ui::Rect(h)->SetScreenPosition(Vec2(p.x, p.y - 40.0f + bob));
}

}  // namespace farm
