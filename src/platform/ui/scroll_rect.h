#pragma once
// A scrolling list: the content rectangle moves inside a viewport when
// dragged, keeps moving with inertia after release, and springs back
// (elastic) or stops (clamped) at its ends. Drags that start on buttons in
// the list reach it (see pointer_events.h); the button then does not click.
//
// Bounds come from the layout pass, which runs after the game's LateUpdate.
// A normalized position set before the content has been laid out (cells
// just added) is kept and applied after the next layout, so "scroll to top"
// right after filling a list lands on the real top.
#include <optional>

#include "platform/core/ref.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class RectTransform;

class ScrollRect : public UIComponent, public PointerHandler {
 public:
  enum class MovementType { Unrestricted, Elastic, Clamped };

  Ref<RectTransform> content;
  Ref<RectTransform> viewport;  // the node's own rectangle when unset
  bool horizontal = false;
  bool vertical = true;
  MovementType movementType = MovementType::Elastic;
  float elasticity = 0.1f;        // seconds to spring back
  bool inertia = true;
  float decelerationRate = 0.135f;  // velocity kept after one second
  UIEvent<Vec2> onValueChanged;

  Vec2 velocity() const { return velocity_; }
  void StopMovement() { velocity_ = Vec2(0); }
  bool dragging() const { return dragging_; }

  // 0 = left / bottom, 1 = right / top.
  Vec2 normalizedPosition() const { return Vec2(horizontalNormalizedPosition(), verticalNormalizedPosition()); }
  float horizontalNormalizedPosition() const;
  float verticalNormalizedPosition() const;
  void SetNormalizedPosition(Vec2 p);
  void SetHorizontalNormalizedPosition(float v) { pendingX_ = v; }
  void SetVerticalNormalizedPosition(float v) { pendingY_ = v; }
  // Top for a vertical list, left for a horizontal one.
  void ScrollToTop();

  uint32_t pointerEvents() const override {
    return kPointerInitializeDrag | kPointerBeginDrag | kPointerDrag | kPointerEndDrag;
  }
  void OnInitializePotentialDrag(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

  // After layout: moves the content (inertia, spring, pending positions).
  // True when the content moved and must be laid out again.
  bool Tick(float dt);

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  RectTransform* View() const;
  bool UpdateBounds();
  Vec2 CalculateOffset(Vec2 delta) const;
  float Normalized(int axis) const;
  void ApplyNormalized(int axis, float v);

  Vec2 velocity_{0, 0};
  bool dragging_ = false;
  Vec2 pointerStart_{0, 0};
  Vec2 contentStart_{0, 0};
  Vec2 prevPosition_{0, 0};
  bool hasPrev_ = false;
  // Content bounds in viewport space and the content position they were taken at.
  UIRect view_;
  UIRect bounds_;
  Vec2 boundsAt_{0, 0};
  Vec2 contentPivot_{0.5f, 0.5f};
  bool boundsValid_ = false;
  std::optional<float> pendingX_, pendingY_;
};

}  // namespace eng
