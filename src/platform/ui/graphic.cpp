/*
 * Ties a graphic to its node's RectTransform, clearing that pointer only if still its own, and
 * compares pass numbers to tell whether it was drawn.
 */
#include "platform/ui/graphic.h"

#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"

namespace eng {

bool Graphic::drawnLastFrame() const {
  Scene* sc = scene();
  UISystem* ui = sc ? sc->GetSystem<UISystem>() : nullptr;
  return ui && drawnFrame_ >= 0 && drawnFrame_ == ui->passId();
}

void Graphic::Link(RectTransform& rt) { rt.graphic_ = this; }

void Graphic::Unlink(RectTransform& rt) {
  if (rt.graphic_ == this) rt.graphic_ = nullptr;
}

}  // namespace eng
