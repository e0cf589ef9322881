/*
 * Moves a content rectangle inside a view by dragging, inertia, spring and requested positions.
 * Tick runs after layout: it measures the content in view space, applies pending positions, then
 * advances the motion and reports whether a new layout is needed. Drag events arrive between ticks
 * and write the content position directly, using the bounds of the last Tick. Those bounds stay
 * usable because the code adds the distance the content has moved since boundsAt_.
 */
#include "platform/ui/scroll_rect.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_registry.h"

namespace eng {

namespace {

// A critically damped spring towards target, without overshoot.
float SmoothDamp(float current, float target, float& vel, float smoothTime, float dt) {
  // Keeps the division below finite when elasticity is zero.
  smoothTime = std::max(0.0001f, smoothTime);
  const float omega = 2.0f / smoothTime;
  const float x = omega * dt;
  const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
  const float change = current - target;
  const float temp = (vel + omega * change) * dt;
  vel = (vel - omega * temp) * e;
  float out = target + (change + temp) * e;
  // A step that passed the target lands on it and loses its speed, so the spring cannot swing back
  // and forth.
  if ((target - current > 0) == (out > target)) {
    out = target;
    vel = dt > 0 ? (out - target) / dt : 0;
  }
  return out;
}

// How far past its end the content follows the finger: less and less.
float RubberDelta(float over, float viewSize) {
  if (viewSize <= 0) return 0;
  // Approaches viewSize but does not reach it: in a view of 100, pulling 100 past the end shows
  // about 35, and pulling 1000 shows about 85.
  return (1.0f - 1.0f / (std::fabs(over) * 0.55f / viewSize + 1.0f)) * viewSize * (over < 0 ? -1.0f : 1.0f);
}

}  // namespace

void ScrollRect::OnEnable() { UIRegistry<ScrollRect>::Add(this); }

void ScrollRect::OnDisable() {
  UIRegistry<ScrollRect>::Remove(this);
  dragging_ = false;
  velocity_ = Vec2(0);
}

RectTransform* ScrollRect::View() const {
  RectTransform* v = viewport.get();
  return v ? v : rectTransform();
}

bool ScrollRect::UpdateBounds() {
  RectTransform* c = content.get();
  RectTransform* v = View();
  boundsValid_ = false;
  // Without a layout of both rectangles there is nothing to measure. Tick then returns early and
  // keeps the pending positions for a later call.
  if (!c || !v || c->layoutFrame() < 0 || v->layoutFrame() < 0) return false;
  view_ = v->rect();
  const Affine2 toView = v->localToCanvas().Inverse() * c->localToCanvas();
  const UIRect& r = c->rect();
  Vec2 p[4] = {toView.Apply(r.min()), toView.Apply(Vec2(r.xMin(), r.yMax())), toView.Apply(r.max()),
               toView.Apply(Vec2(r.xMax(), r.yMin()))};
  Vec2 lo = p[0], hi = p[0];
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, p[i]);
    hi = glm::max(hi, p[i]);
  }
  bounds_ = UIRect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
  boundsAt_ = c->anchoredPosition;
  contentPivot_ = c->pivot;
  boundsValid_ = true;
  return true;
}

Vec2 ScrollRect::CalculateOffset(Vec2 delta) const {
  Vec2 offset(0);
  if (!boundsValid_ || movementType == MovementType::Unrestricted) return offset;
  const bool axes[2] = {horizontal, vertical};
  for (int a = 0; a < 2; ++a) {
    if (!axes[a]) continue;
    float lo = bounds_.min()[a] + delta[a], hi = bounds_.max()[a] + delta[a];
    const float vlo = view_.min()[a], vhi = view_.max()[a];
    // Content smaller than the view behaves as if it filled it, about its pivot.
    const float excess = (vhi - vlo) - (hi - lo);
    // With a view of 0..100, content at 30..70 and pivot 1, excess is 60 and the range becomes
    // -30..70. The offset is then +30, which puts the content against the top.
    if (excess > 0) {
      lo -= excess * contentPivot_[a];
      hi += excess * (1 - contentPivot_[a]);
    }
    if (lo > vlo + 1e-3f)
      offset[a] = vlo - lo;
    else if (hi < vhi - 1e-3f)
      offset[a] = vhi - hi;
  }
  return offset;
}

float ScrollRect::Normalized(int axis) const {
  if (!boundsValid_) return 0;
  RectTransform* c = content.get();
  const float shift = c ? c->anchoredPosition[axis] - boundsAt_[axis] : 0;
  const float range = bounds_.size()[axis] - view_.size()[axis];
  // Content that fits has no range to divide by, so the answer is just one end or the other.
  if (range <= 0) return view_.min()[axis] > bounds_.min()[axis] + shift ? 1.0f : 0.0f;
  return (view_.min()[axis] - (bounds_.min()[axis] + shift)) / range;
}

// A waiting request is reported as the position, so reading back right after setting gives the
// value that was set.
float ScrollRect::horizontalNormalizedPosition() const { return pendingX_ ? *pendingX_ : Normalized(0); }
float ScrollRect::verticalNormalizedPosition() const { return pendingY_ ? *pendingY_ : Normalized(1); }

void ScrollRect::SetNormalizedPosition(Vec2 p) {
  pendingX_ = p.x;
  pendingY_ = p.y;
}

void ScrollRect::ScrollToTop() {
  // Leftover speed would carry the list away from the top again.
  StopMovement();
  if (vertical) pendingY_ = 1.0f;
  if (horizontal) pendingX_ = 0.0f;
}

void ScrollRect::ApplyNormalized(int axis, float v) {
  RectTransform* c = content.get();
  if (!c || !boundsValid_) return;
  const float range = bounds_.size()[axis] - view_.size()[axis];
  if (range <= 0) return;
  // With the view at 0..100 and content 200 long, range is 100: v = 1 puts the content's lower
  // edge at -100 and v = 0 puts it at 0.
  const float desiredMin = view_.min()[axis] - std::clamp(v, 0.0f, 1.0f) * range;
  const float shift = c->anchoredPosition[axis] - boundsAt_[axis];
  Vec2 p = c->anchoredPosition;
  p[axis] += desiredMin - (bounds_.min()[axis] + shift);
  c->anchoredPosition = p;
}

// A touch stops a coasting list at once, before any drag begins.
void ScrollRect::OnInitializePotentialDrag(PointerEventData&) { velocity_ = Vec2(0); }

void ScrollRect::OnBeginDrag(PointerEventData& e) {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!c || !v || !isActiveAndEnabled()) return;
  if (!v->ScreenToLocal(e.position, pointerStart_)) return;
  contentStart_ = c->anchoredPosition;
  dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& e) {
  RectTransform* c = content.get();
  RectTransform* v = View();
  if (!dragging_ || !c || !v) return;
  Vec2 local;
  if (!v->ScreenToLocal(e.position, local)) return;
  // Measured from the start of the drag, not summed from deltas, so neither rounding nor the
  // rubber band builds up over events.
  Vec2 pos = contentStart_ + (local - pointerStart_);
  if (!horizontal) pos.x = c->anchoredPosition.x;
  if (!vertical) pos.y = c->anchoredPosition.y;
  Vec2 offset = CalculateOffset(pos - boundsAt_);
  // This is the nearest allowed position. Elastic movement then steps back out by the damped
  // distance, while clamped movement stays at the end.
  pos += offset;
  if (movementType == MovementType::Elastic) {
    for (int a = 0; a < 2; ++a)
      if (offset[a] != 0) pos[a] -= RubberDelta(offset[a], view_.size()[a]);
  }
  c->anchoredPosition = pos;
}

// velocity_ is kept, and the next Tick coasts on it.
void ScrollRect::OnEndDrag(PointerEventData&) { dragging_ = false; }

bool ScrollRect::Tick(float dt) {
  RectTransform* c = content.get();
  if (!c || !UpdateBounds()) return false;
  const Vec2 before = c->anchoredPosition;
  if (pendingX_) {
    if (horizontal || !vertical) ApplyNormalized(0, *pendingX_);
    pendingX_.reset();
  }
  if (pendingY_) {
    ApplyNormalized(1, *pendingY_);
    pendingY_.reset();
  }
  if (dt > 0) {
    Vec2 pos = c->anchoredPosition;
    const Vec2 offset = CalculateOffset(pos - boundsAt_);
    const bool axes[2] = {horizontal, vertical};
    if (!dragging_ && (offset != Vec2(0) || velocity_ != Vec2(0))) {
      for (int a = 0; a < 2; ++a) {
        if (!axes[a]) {
          velocity_[a] = 0;
          continue;
        }
        if (movementType == MovementType::Elastic && offset[a] != 0) {
          float speed = velocity_[a];
          pos[a] = SmoothDamp(pos[a], pos[a] + offset[a], speed, elasticity, dt);
          velocity_[a] = std::fabs(speed) < 1 ? 0 : speed;
        } else if (inertia) {
          // Raising to dt makes the slowdown independent of frame rate: two half-second steps
          // multiply to the same factor as one full second.
          velocity_[a] *= std::pow(decelerationRate, dt);
          if (std::fabs(velocity_[a]) < 1) velocity_[a] = 0;
          pos[a] += velocity_[a] * dt;
        } else {
          velocity_[a] = 0;
        }
      }
      if (movementType == MovementType::Clamped) {
        Vec2 o = CalculateOffset(pos - boundsAt_);
        pos += o;
        for (int a = 0; a < 2; ++a)
          if (o[a] != 0) velocity_[a] = 0;
      }
      c->anchoredPosition = pos;
    }
    if (dragging_ && inertia && hasPrev_) {
      Vec2 v = (c->anchoredPosition - prevPosition_) / dt;
      // Smooths the finger's speed over several frames: at dt = 0.02 the weight is 0.2, so a jump
      // from 0 to 500 first gives 100.
      velocity_ = velocity_ + (v - velocity_) * std::min(1.0f, dt * 10.0f);
    }
  }
  const Vec2 now = c->anchoredPosition;
  // Comparing with the previous Tick also catches moves made by drag events in between.
  const bool moved = (hasPrev_ && now != prevPosition_) || now != before;
  prevPosition_ = now;
  hasPrev_ = true;
  if (moved) onValueChanged.Invoke(normalizedPosition());
  // UpdateBounds set boundsAt_ at the start of this call, so this tells whether the content has
  // moved since, whether by Tick or by a listener.
  return c->anchoredPosition != boundsAt_;
}

}  // namespace eng
