/*
 * Closes the popup on top by sending a pointer press and release to its Close node, spread over
 * two calls of Step. The first call that sees a popup starts the reading time; once that is over
 * the press goes out, and the next call releases it.
 */
#include "autoplay/autoplay_popups.h"

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"

namespace farm {

namespace {
constexpr int kFinger = 7;  // its own finger, apart from the stick's
}

bool BotPopupCloser::Step(eng::Scene& scene, double now) {
  // The release comes before the popup lookup, so a press is followed by its Up even if the popup
  // or the UI has gone meanwhile.
  if (pressed_) {
    eng::Input::PushPointer({eng::PointerEvent::Type::Up, kFinger, at_});
    pressed_ = false;
    ++closed_;
    return true;
  }
  UIManager* ui = UIManager::Find();
  UIPopupManager* pm = ui ? ui->GetPopupManager() : nullptr;
  UIPopup* top = pm ? pm->Top() : nullptr;
  if (!top) {
    seen_ = false;
    return false;
  }
  if (!seen_) {
    seen_ = true;
    seenAt_ = now;
  }
  if (now - seenAt_ < readSeconds) return true;
  eng::RectTransform* panel = top->panel();
  eng::Transform* close = panel ? panel->gameObject()->transform()->Find("Close") : nullptr;
  eng::RectTransform* rt = close ? close->gameObject()->GetComponent<eng::RectTransform>() : nullptr;
  if (!rt) return true;
  // Brings the layout up to date first, so the bounds read below give the button's present place.
  if (eng::UISystem* sys = scene.GetSystem<eng::UISystem>()) sys->ForceLayout();
  const eng::UIRect r = rt->screenBounds();
  at_ = r.min() + r.size() * 0.5f;
  eng::Input::PushPointer({eng::PointerEvent::Type::Down, kFinger, at_});
  pressed_ = true;
  seen_ = false;
  return true;
}

}  // namespace farm
