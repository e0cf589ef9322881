#pragma once
// Controls the player presses: the shared part (interactable, the pressed and
// disabled looks) and Button, Toggle (with ToggleGroup) and Slider.
#include "platform/ui/graphic.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class Selectable : public UIComponent, public PointerHandler {
 public:
  bool interactable = true;
  enum class Transition { None, ColorTint, Scale, ColorTintAndScale };
  Transition transition = Transition::ColorTint;
  // The graphic that shows the look; the node's own graphic when unset.
  Ref<Graphic> targetGraphic;
  Color normalColor{1, 1, 1, 1};
  Color pressedColor{0.78f, 0.78f, 0.78f, 1};
  Color disabledColor{0.78f, 0.78f, 0.78f, 0.5f};
  float pressedScale = 0.94f;

  // Interactable here and in every canvas group above (last layout pass).
  bool IsInteractable() const;
  bool isPressed() const { return pressed_; }

  uint32_t pointerEvents() const override { return kPointerDown | kPointerUp; }
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

  // Applies the look for the current state (the layout pass calls it).
  virtual void UpdateLook();

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Graphic* Target() const;
  bool pressed_ = false;
};

class Button : public Selectable {
 public:
  UIEvent<> onClick;

  uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
  void OnPointerClick(PointerEventData& e) override;
  // What a tap does, for code that presses buttons (tests, the bot): false
  // when the button is not active or not interactable.
  bool Click();
};

class Toggle;

// At most one toggle of a group is on (with allowSwitchOff, possibly none).
class ToggleGroup : public UIComponent {
 public:
  bool allowSwitchOff = false;
  Toggle* ActiveToggle() const;

 private:
  friend class Toggle;
  void NotifyOn(Toggle* t);
  std::vector<Toggle*> toggles_;
};

class Toggle : public Selectable {
 public:
  UIEvent<bool> onValueChanged;
  Ref<Graphic> graphic;  // the check mark, enabled while on

  bool isOn() const { return isOn_; }
  void SetIsOn(bool on);
  void SetIsOnWithoutNotify(bool on);
  void SetGroup(ToggleGroup* g);
  ToggleGroup* group() const { return group_.get(); }

  uint32_t pointerEvents() const override { return Selectable::pointerEvents() | kPointerClick; }
  void OnPointerClick(PointerEventData& e) override;
  bool Click();
  void UpdateLook() override;

 protected:
  void OnDestroyed() override;

 private:
  void Set(bool on, bool notify);
  bool isOn_ = false;
  Ref<ToggleGroup> group_;
};

class Slider : public Selectable {
 public:
  enum class Direction { LeftToRight, RightToLeft, BottomToTop, TopToBottom };
  Direction direction = Direction::LeftToRight;
  float minValue = 0;
  float maxValue = 1;
  bool wholeNumbers = false;
  // The filled part (its anchors follow the value) and the knob.
  Ref<RectTransform> fillRect;
  Ref<RectTransform> handleRect;
  UIEvent<float> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v);
  void SetValueWithoutNotify(float v);
  float normalizedValue() const;
  void SetNormalizedValue(float t);

  uint32_t pointerEvents() const override {
    return Selectable::pointerEvents() | kPointerInitializeDrag | kPointerDrag | kPointerBeginDrag | kPointerEndDrag;
  }
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

  // Moves the fill and the knob to the value.
  void UpdateVisuals();
  void UpdateLook() override;

 private:
  float Clamp(float v) const;
  void Set(float v, bool notify);
  void SetFromPointer(const PointerEventData& e);
  float value_ = 0;
};

}  // namespace eng
