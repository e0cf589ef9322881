#include "autoplay/autoplay_popups.h"

#include "autoplay/autoplay_ui.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"

namespace farm {

bool BotPopupCloser::Step(eng::Scene& scene, double now, bool goalOwnsPopup) {
  UITap* finger = UITap::Of(scene);
  if (finger->busy()) return true;
  UIManager* ui = UIManager::Find();
  UIPopupManager* pm = ui ? ui->GetPopupManager() : nullptr;
  UIPopup* top = pm ? pm->Top() : nullptr;
  if (!top || goalOwnsPopup) {
    seen_ = false;
    return false;
  }
  if (!seen_) {
    seen_ = true;
    seenAt_ = now;
  }
  if (now - seenAt_ < readSeconds) return true;
  eng::RectTransform* panel = top->panel();
  eng::GameObject* close = panel ? UITap::FindButton(panel->gameObject(), "Close") : nullptr;
  if (close && finger->Tap(close)) {
    ++closed_;
    seen_ = false;
  }
  return true;
}

}  // namespace farm
