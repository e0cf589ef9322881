/*
 * Turns a node's anchors, pivot, position and size into a local rectangle and a transform to
 * canvas space, and answers bounds and hit queries from those two. Compute needs the parent's
 * finished results, so parents have to be computed before their children. The setters change
 * placement fields alone, so rect() and the queries keep their old answers until the next Compute.
 */
#include "platform/ui/rect_transform.h"

#include <cstring>

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"

namespace eng {

void RectTransform::Stretch(float left, float bottom, float right, float top) {
  anchorMin = Vec2(0, 0);
  anchorMax = Vec2(1, 1);
  setOffsetMin(Vec2(left, bottom));
  setOffsetMax(Vec2(-right, -top));
}

// Moves the lower-left corner and keeps the upper-right one still. With pivot 0.5, size 100 and
// position 0, going from -50 to -30 gives d = 20, size 80 and position 10, so offsetMax is still
// 10 + 40 = 50.
void RectTransform::setOffsetMin(Vec2 v) {
  Vec2 d = v - offsetMin();
  sizeDelta -= d;
  anchoredPosition += d * (Vec2(1) - pivot);
}

void RectTransform::setOffsetMax(Vec2 v) {
  Vec2 d = v - offsetMax();
  sizeDelta += d;
  anchoredPosition += d * pivot;
}

void RectTransform::SetSize(Vec2 size) {
  Vec2 span = anchorMax - anchorMin;
  // Inverse of the size formula in Compute: in a parent 400 wide, a fully stretched axis asked for
  // 300 gets -100, while point anchors have span 0 and store the size itself.
  sizeDelta = size - parentRectCache_.size() * span;
}

RectTransform* RectTransform::parentRect() const {
  Transform* p = gameObject()->transform()->parent();
  return p ? p->gameObject()->GetComponent<RectTransform>() : nullptr;
}

void RectTransform::Compute(const UIRect& pr, const Affine2& parentToCanvas) {
  parentRectCache_ = pr;
  parentToCanvas_ = parentToCanvas;
  const Transform* t = gameObject()->transform();
  const Vec3& ls = t->localScale();
  const Inputs in{anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta, visualScale,
                  t->localRotation(), Vec2(ls.x, ls.y), pr, parentToCanvas};
  // Padding would hold arbitrary bytes and break the memcmp. A new field that Compute reads must
  // join Inputs too, or a change to it would be skipped as unchanged.
  static_assert(sizeof(Inputs) == 27 * sizeof(float), "compared as plain floats");
  // Most of a screen stands still from frame to frame.
  if (computed_ && std::memcmp(&in, &computedFrom_, sizeof in) == 0) return;
  computedFrom_ = in;
  computed_ = true;
  Vec2 psize = pr.size();
  Vec2 span = anchorMax - anchorMin;
  Vec2 size = psize * span + sizeDelta;
  rect_ = UIRect(-pivot.x * size.x, -pivot.y * size.y, size.x, size.y);
  Vec2 pivotPos = pr.min() + psize * anchorMin + span * psize * pivot + anchoredPosition;

  const Quat& q = t->localRotation();
  float rot = 0;
  if (q.x != 0 || q.y != 0 || q.z != 0) {
    // Only the turn about the screen normal shows on a flat canvas.
    rot = 2.0f * std::atan2(q.z, q.w) * kRad2Deg;
  }
  Vec3 s = t->localScale();
  toCanvas_ = parentToCanvas * Affine2::TRS(pivotPos, rot, Vec2(s.x, s.y) * visualScale);
}

UIRect RectTransform::canvasBounds() const {
  Vec2 c[4];
  GetCanvasCorners(c);
  Vec2 lo = c[0], hi = c[0];
  for (int i = 1; i < 4; ++i) {
    lo = glm::min(lo, c[i]);
    hi = glm::max(hi, c[i]);
  }
  return UIRect(lo.x, lo.y, hi.x - lo.x, hi.y - lo.y);
}

UIRect RectTransform::screenBounds() const {
  UIRect b = canvasBounds();
  if (!canvas_) return b;
  // Screen y runs down, so the canvas top-left corner gives the smallest screen x and y, and width
  // and height come out positive.
  Vec2 p0 = canvas_->CanvasToScreen(Vec2(b.xMin(), b.yMax()));
  Vec2 p1 = canvas_->CanvasToScreen(Vec2(b.xMax(), b.yMin()));
  return UIRect(p0.x, p0.y, p1.x - p0.x, p1.y - p0.y);
}

void RectTransform::GetCanvasCorners(Vec2 out[4]) const {
  out[0] = toCanvas_.Apply(Vec2(rect_.xMin(), rect_.yMin()));
  out[1] = toCanvas_.Apply(Vec2(rect_.xMin(), rect_.yMax()));
  out[2] = toCanvas_.Apply(Vec2(rect_.xMax(), rect_.yMax()));
  out[3] = toCanvas_.Apply(Vec2(rect_.xMax(), rect_.yMin()));
}

bool RectTransform::ScreenToLocal(Vec2 screenPx, Vec2& local) const {
  if (!canvas_) return false;
  local = toCanvas_.Inverse().Apply(canvas_->ScreenToCanvas(screenPx));
  return true;
}

Vec2 RectTransform::LocalToScreen(Vec2 local) const {
  Vec2 c = toCanvas_.Apply(local);
  return canvas_ ? canvas_->CanvasToScreen(c) : c;
}

bool RectTransform::ContainsScreenPoint(Vec2 screenPx) const {
  Vec2 l;
  return ScreenToLocal(screenPx, l) && rect_.Contains(l);
}

void RectTransform::SetCanvasPosition(Vec2 canvasPoint) {
  Vec2 local = parentToCanvas_.Inverse().Apply(canvasPoint);
  const UIRect& pr = parentRectCache_;
  Vec2 span = anchorMax - anchorMin;
  // The pivot position from Compute without anchoredPosition; the two formulas must stay in step.
  Vec2 ref = pr.min() + pr.size() * anchorMin + span * pr.size() * pivot;
  anchoredPosition = local - ref;
}

void RectTransform::SetScreenPosition(Vec2 screenPx) {
  const Canvas* c = canvas_;
  if (!c) {
    // Never laid out: fall back to the canvas this node will be drawn under.
    c = gameObject()->GetComponentInParent<Canvas>();
    if (c) c = c->rootCanvas();
  }
  if (!c) return;
  SetCanvasPosition(c->ScreenToCanvas(screenPx));
}

}  // namespace eng
