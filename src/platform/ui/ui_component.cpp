/*
 * Finds the node's RectTransform on first use and caches it; Link runs before OnAwake and
 * OnDestroyed before Unlink, so both hooks see the component still attached.
 */
#include "platform/ui/ui_component.h"

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace eng {

RectTransform* UIComponent::rectTransform() const {
  if (!rt_ && gameObject()) rt_ = gameObject()->GetComponent<RectTransform>();
  return rt_;
}

void UIComponent::Awake() {
  RectTransform* rt = rectTransform();
  if (!rt) rt_ = rt = gameObject()->AddComponent<RectTransform>();
  Link(*rt);
  OnAwake();
}

void UIComponent::OnDestroy() {
  OnDestroyed();
  if (RectTransform* rt = rectTransform()) Unlink(*rt);
  rt_ = nullptr;
}

}  // namespace eng
