/*
 * Implements pressable controls on a shared base that tracks the pressed state and checks whether
 * input is allowed. Pointer handlers change state and raise events, while UpdateLook derives tint,
 * scale, check mark and slider anchors from the current state each time it runs. Fields changed
 * directly therefore show up at the next UpdateLook. Toggles in a group hold a reference to it,
 * and the group keeps plain pointers back, so joining and leaving must go through SetGroup.
 */
#include "platform/ui/selectable.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_registry.h"

namespace eng {

// ---- Selectable ----

bool Selectable::IsInteractable() const {
  if (!interactable || !isActiveAndEnabled()) return false;
  RectTransform* rt = rectTransform();
  // Before the first layout the canvas-group state is not known yet, so the control counts as
  // usable.
  return !rt || rt->layoutFrame() < 0 || rt->interactableInHierarchy();
}

Graphic* Selectable::Target() const {
  if (Graphic* g = targetGraphic.get()) return g;
  RectTransform* rt = rectTransform();
  return rt ? rt->graphic() : nullptr;
}

void Selectable::OnPointerDown(PointerEventData&) {
  if (IsInteractable()) pressed_ = true;
}

// Clears without asking IsInteractable, so a control disabled while held does not stay pressed.
void Selectable::OnPointerUp(PointerEventData&) { pressed_ = false; }

void Selectable::UpdateLook() {
  const bool usable = IsInteractable();
  const bool tint = transition == Transition::ColorTint || transition == Transition::ColorTintAndScale;
  const bool scale = transition == Transition::Scale || transition == Transition::ColorTintAndScale;
  // Disabled wins over pressed, and a transition without tint writes white, which clears a tint
  // left from an earlier setting.
  if (Graphic* g = Target()) g->stateTint = !tint ? Color(1, 1, 1, 1) : !usable ? disabledColor : pressed_ ? pressedColor : normalColor;
  if (RectTransform* rt = rectTransform()) rt->visualScale = scale && pressed_ && usable ? pressedScale : 1.0f;
}

void Selectable::OnEnable() { UIRegistry<Selectable>::Add(this); }

void Selectable::OnDisable() {
  UIRegistry<Selectable>::Remove(this);
  pressed_ = false;
  // The target graphic may sit on another node that stays visible, so the look is put back to
  // neutral here.
  if (Graphic* g = Target()) g->stateTint = Color(1, 1, 1, 1);
  if (RectTransform* rt = rectTransform()) rt->visualScale = 1;
}

// ---- Button ----

void Button::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) onClick.Invoke();
}

bool Button::Click() {
  if (!IsInteractable()) return false;
  onClick.Invoke();
  return true;
}

// ---- ToggleGroup / Toggle ----

Toggle* ToggleGroup::ActiveToggle() const {
  for (Toggle* t : toggles_)
    if (t->isOn()) return t;
  return nullptr;
}

void ToggleGroup::NotifyOn(Toggle* on) {
  for (Toggle* t : toggles_)
    if (t != on && t->isOn()) t->SetIsOn(false);
}

void Toggle::SetGroup(ToggleGroup* g) {
  // The group's list holds raw pointers, so a toggle has to be taken out before it goes away;
  // OnDestroyed relies on this.
  if (ToggleGroup* old = group_.get()) old->toggles_.erase(std::remove(old->toggles_.begin(), old->toggles_.end(), this), old->toggles_.end());
  group_.reset(g);
  if (g) {
    g->toggles_.push_back(this);
    // A toggle that joins while on wins over the one that was on.
    if (isOn_) g->NotifyOn(this);
  }
}

void Toggle::OnDestroyed() { SetGroup(nullptr); }

void Toggle::Set(bool on, bool notify) {
  // Done before the early return, so the check mark is corrected even when the value stays the
  // same.
  if (Graphic* gr = graphic.get()) gr->set_enabled(on);
  if (on == isOn_) return;
  isOn_ = on;
  // The others go off first, so listeners of this toggle see a group with one toggle on.
  if (on)
    if (ToggleGroup* g = group_.get()) g->NotifyOn(this);
  if (notify) onValueChanged.Invoke(on);
}

void Toggle::SetIsOn(bool on) { Set(on, true); }
void Toggle::SetIsOnWithoutNotify(bool on) { Set(on, false); }

bool Toggle::Click() {
  if (!IsInteractable()) return false;
  // In a group that needs one toggle on, tapping the one that is on keeps it on.
  ToggleGroup* g = group_.get();
  if (isOn_ && g && !g->allowSwitchOff) return true;
  SetIsOn(!isOn_);
  return true;
}

void Toggle::OnPointerClick(PointerEventData&) { Click(); }

void Toggle::UpdateLook() {
  Selectable::UpdateLook();
  if (Graphic* gr = graphic.get()) gr->set_enabled(isOn_);
}

// ---- Slider ----

float Slider::Clamp(float v) const {
  float lo = std::min(minValue, maxValue), hi = std::max(minValue, maxValue);
  // NaN fails every comparison and would pass through the clamp, so it becomes the lower bound.
  if (!(v == v)) v = lo;  // NaN
  v = std::clamp(v, lo, hi);
  return wholeNumbers ? std::round(v) : v;
}

void Slider::Set(float v, bool notify) {
  v = Clamp(v);
  if (v == value_) return;
  value_ = v;
  // Fill and knob are moved before the event, so listeners see them at the new value.
  UpdateVisuals();
  if (notify) onValueChanged.Invoke(v);
}

void Slider::SetValue(float v) { Set(v, true); }
void Slider::SetValueWithoutNotify(float v) { Set(v, false); }

float Slider::normalizedValue() const {
  if (maxValue == minValue) return 0;
  // Swapped bounds work as well: from 10 to 0, a value of 7.5 gives -2.5 / -10 = 0.25.
  return std::clamp((value_ - minValue) / (maxValue - minValue), 0.0f, 1.0f);
}

void Slider::SetNormalizedValue(float t) { SetValue(minValue + (maxValue - minValue) * std::clamp(t, 0.0f, 1.0f)); }

void Slider::UpdateVisuals() {
  const float t = normalizedValue();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  const int axis = horizontal ? 0 : 1;
  if (RectTransform* f = fillRect.get()) {
    Vec2 mn = f->anchorMin, mx = f->anchorMax;
    // At t = 0.25 a reversed fill spans 0.75..1 and a normal one 0..0.25; the anchors of the other
    // axis are left alone.
    if (reversed) {
      mn[axis] = 1 - t;
      mx[axis] = 1;
    } else {
      mn[axis] = 0;
      mx[axis] = t;
    }
    f->SetAnchors(mn, mx);
  }
  if (RectTransform* h = handleRect.get()) {
    Vec2 mn = h->anchorMin, mx = h->anchorMax;
    mn[axis] = mx[axis] = reversed ? 1 - t : t;
    h->SetAnchors(mn, mx);
  }
}

void Slider::UpdateLook() {
  Selectable::UpdateLook();
  UpdateVisuals();
}

void Slider::SetFromPointer(const PointerEventData& e) {
  // The knob slides over its parent; without a knob the fill's parent, else the slider.
  RectTransform* area = rectTransform();
  if (RectTransform* h = handleRect.get()) {
    if (RectTransform* p = h->parentRect()) area = p;
  } else if (RectTransform* f = fillRect.get()) {
    if (RectTransform* p = f->parentRect()) area = p;
  }
  Vec2 local;
  if (!area || !area->ScreenToLocal(e.position, local)) return;
  const UIRect& r = area->rect();
  const bool horizontal = direction == Direction::LeftToRight || direction == Direction::RightToLeft;
  const bool reversed = direction == Direction::RightToLeft || direction == Direction::TopToBottom;
  // r.x is relative to the pivot: in a rectangle from -50 with width 100, local x = 25 gives 0.75,
  // or 0.25 when reversed.
  float t = horizontal ? (r.w > 0 ? (local.x - r.x) / r.w : 0) : (r.h > 0 ? (local.y - r.y) / r.h : 0);
  t = std::clamp(t, 0.0f, 1.0f);
  SetNormalizedValue(reversed ? 1 - t : t);
}

void Slider::OnPointerDown(PointerEventData& e) {
  Selectable::OnPointerDown(e);
  if (IsInteractable()) SetFromPointer(e);
}

// Checked on each event, since the slider can be disabled in mid-drag.
void Slider::OnDrag(PointerEventData& e) {
  if (IsInteractable()) SetFromPointer(e);
}

}  // namespace eng
