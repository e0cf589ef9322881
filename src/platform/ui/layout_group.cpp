/*
 * Places a node's active direct children by writing their anchors, sizes and positions, and can
 * resize the node to hold them. FitSize has to run first and works from the parent's rectangle,
 * because the node's own is not computed yet; Arrange then reads that own rectangle. Both gather
 * the children afresh into one list per thread, so its contents last only until the next
 * gathering.
 */
#include "platform/ui/layout_group.h"

#include <algorithm>
#include <cmath>
#include <typeinfo>

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"

namespace eng {

namespace {
// Reused to avoid allocating in every pass. It holds plain pointers, so nothing that gathers
// children again on this thread may run while it is being walked.
thread_local std::vector<RectTransform*> t_children;

float ChildSize(const RectTransform& c, int axis) {
  // Unstretched along the axis: the size it asks for; stretched: its last size.
  if (c.anchorMin[axis] == c.anchorMax[axis] || c.layoutFrame() < 0) return c.sizeDelta[axis];
  return c.rect().size()[axis];
}
}  // namespace

void LayoutGroup::Link(RectTransform& rt) { rt.layout_ = this; }
void LayoutGroup::Unlink(RectTransform& rt) {
  if (rt.layout_ == this) rt.layout_ = nullptr;
}

// Keeps the order of the transform's children, which is the order of placement. The type must be
// exactly RectTransform, which also makes the static_cast valid.
void LayoutGroup::Children(const RectTransform& self, std::vector<RectTransform*>& out) {
  out.clear();
  for (Transform* t : self.gameObject()->transform()->children()) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->isDestroyed()) continue;
    for (const auto& c : go->components()) {
      const Component& ref = *c;
      if (typeid(ref) == typeid(RectTransform)) {
        out.push_back(static_cast<RectTransform*>(c.get()));
        break;
      }
    }
  }
}

int LayoutGroup::activeChildCount() const {
  const RectTransform* rt = rectTransform();
  if (!rt) return 0;
  Children(*rt, t_children);
  return static_cast<int>(t_children.size());
}

// The anchored share of the parent plus sizeDelta: anchors 0 to 1 in a 400-wide parent with
// sizeDelta -20 give 380.
Vec2 LayoutGroup::OwnSize(const RectTransform& self, const UIRect& pr) {
  return pr.size() * (self.anchorMax - self.anchorMin) + self.sizeDelta;
}

// The inverse of OwnSize along one axis: for a size of 300 in a 400-wide parent with anchors 0 to
// 0.5, sizeDelta becomes 300 - 200 = 100.
void LayoutGroup::SetSizeAlong(RectTransform& self, const UIRect& pr, int axis, float size) {
  self.sizeDelta[axis] = size - pr.size()[axis] * (self.anchorMax[axis] - self.anchorMin[axis]);
}

// ---- GridLayout ----

void GridLayout::GridSize(int n, Vec2 size, int& cols, int& rows) const {
  const float aw = size.x - padding.left - padding.right;
  const float ah = size.y - padding.top - padding.bottom;
  n = std::max(n, 0);
  if (constraint == Constraint::FixedColumnCount) {
    cols = std::max(1, constraintCount);
    // Division rounded up, so 7 children in 3 columns take (7 + 2) / 3 = 3 rows. No children still
    // gives one row.
    rows = std::max(1, (n + cols - 1) / cols);
  } else if (constraint == Constraint::FixedRowCount) {
    rows = std::max(1, constraintCount);
    cols = std::max(1, (n + rows - 1) / rows);
  } else if (startAxis == Axis::Horizontal) {
    float step = cellSize.x + spacing.x;
    // The last cell has no gap after it, so one spacing is added to the width before dividing: 320
    // wide with cells of 100 and gaps of 10 gives 330 / 110 = 3. The 0.001 keeps rounding from
    // losing an exact fit, and a step of zero or less falls back to one column.
    cols = step > 0 ? std::max(1, static_cast<int>(std::floor((aw + spacing.x + 0.001f) / step))) : 1;
    rows = std::max(1, (n + cols - 1) / cols);
  } else {
    float step = cellSize.y + spacing.y;
    rows = step > 0 ? std::max(1, static_cast<int>(std::floor((ah + spacing.y + 0.001f) / step))) : 1;
    cols = std::max(1, (n + rows - 1) / rows);
  }
}

void GridLayout::FitSize(RectTransform& self, const UIRect& pr) {
  if (!fitContent) return;
  Children(self, t_children);
  int cols = 1, rows = 1;
  GridSize(static_cast<int>(t_children.size()), OwnSize(self, pr), cols, rows);
  const float w = padding.left + padding.right + cols * cellSize.x + std::max(0, cols - 1) * spacing.x;
  const float h = padding.top + padding.bottom + rows * cellSize.y + std::max(0, rows - 1) * spacing.y;
  // In a flexible grid the size along the start axis decides how many cells fit, so it is an input
  // and only the other axis is resized. A fixed count depends on neither, so both can be.
  const bool fitW = constraint != Constraint::Flexible || startAxis == Axis::Vertical;
  const bool fitH = constraint != Constraint::Flexible || startAxis == Axis::Horizontal;
  if (fitW) SetSizeAlong(self, pr, 0, w);
  if (fitH) SetSizeAlong(self, pr, 1, h);
}

void GridLayout::Arrange(RectTransform& self) {
  Children(self, t_children);
  const int n = static_cast<int>(t_children.size());
  if (n == 0) return;
  const UIRect r = self.rect();
  int cols = 1, rows = 1;
  GridSize(n, r.size(), cols, rows);
  // Cells actually used along each axis, for alignment.
  int cx, cy;
  if (startAxis == Axis::Horizontal) {
    // Three children in a grid of five fixed columns use only three, and alignment then centres
    // those three rather than five.
    cx = std::min(cols, n);
    cy = (n + cx - 1) / cx;
  } else {
    cy = std::min(rows, n);
    cx = (n + cy - 1) / cy;
  }
  const float needW = cx * cellSize.x + std::max(0, cx - 1) * spacing.x;
  const float needH = cy * cellSize.y + std::max(0, cy - 1) * spacing.y;
  const float aw = r.w - padding.left - padding.right, ah = r.h - padding.top - padding.bottom;
  // The slack is negative when the cells do not fit, and a centred grid then overhangs both sides
  // equally.
  const float x0 = padding.left + (aw - needW) * AnchorX(childAlignment);
  const float y0 = padding.top + (ah - needH) * AnchorYFromTop(childAlignment);
  const bool right = startCorner == Corner::UpperRight || startCorner == Corner::LowerRight;
  const bool lower = startCorner == Corner::LowerLeft || startCorner == Corner::LowerRight;
  for (int i = 0; i < n; ++i) {
    int px, py;
    if (startAxis == Axis::Horizontal) {
      px = i % cx;
      py = i / cx;
    } else {
      py = i % cy;
      px = i / cy;
    }
    // Mirroring after numbering changes the starting corner but keeps the fill order along the
    // start axis: column 0 of 3 becomes 2.
    if (right) px = cx - 1 - px;
    if (lower) py = cy - 1 - py;
    RectTransform* c = t_children[static_cast<size_t>(i)];
    c->anchorMin = c->anchorMax = Vec2(0, 1);
    c->sizeDelta = cellSize;
    const float left = x0 + px * (cellSize.x + spacing.x);
    const float top = y0 + py * (cellSize.y + spacing.y);
    // Offsets run from the parent's top-left corner to the child's pivot, with y negated because
    // it grows upwards. For left 110, top 0, a cell of 100 and a centred pivot, this is (160,
    // -50).
    c->anchoredPosition = Vec2(left + c->pivot.x * cellSize.x, -(top + (1 - c->pivot.y) * cellSize.y));
  }
}

// ---- StackLayout ----

void StackLayout::FitSize(RectTransform& self, const UIRect& pr) {
  if (!fitContent) return;
  Children(self, t_children);
  float total = axis_ == 1 ? padding.top + padding.bottom : padding.left + padding.right;
  // Spacing goes between children only, so three children add two gaps.
  for (size_t i = 0; i < t_children.size(); ++i) total += ChildSize(*t_children[i], axis_) + (i > 0 ? spacing : 0);
  SetSizeAlong(self, pr, axis_, total);
}

void StackLayout::Arrange(RectTransform& self) {
  Children(self, t_children);
  const UIRect r = self.rect();
  const int a = axis_, b = 1 - axis_;
  const float padStart = a == 1 ? padding.top : padding.left;
  const float padEnd = a == 1 ? padding.bottom : padding.right;
  const float crossLo = b == 0 ? padding.left : padding.bottom;
  const float crossHi = b == 0 ? padding.right : padding.top;
  float total = 0;
  for (size_t i = 0; i < t_children.size(); ++i) total += ChildSize(*t_children[i], a) + (i > 0 ? spacing : 0);
  const float avail = r.size()[a] - padStart - padEnd;
  const float along = a == 1 ? AnchorYFromTop(childAlignment) : AnchorX(childAlignment);
  // Slack is held at zero, so children that do not fit begin at the start padding and run past the
  // end.
  float pos = padStart + std::max(0.0f, avail - total) * along;
  // Cross-axis fraction from the low edge (left, or bottom).
  const float across = b == 0 ? AnchorX(childAlignment) : 1.0f - AnchorYFromTop(childAlignment);
  const float crossAvail = r.size()[b] - crossLo - crossHi;
  for (RectTransform* c : t_children) {
    // Read before this child's fields are overwritten below. Afterwards the child is unstretched
    // along the axis with this size as its sizeDelta, so the next pass reads the same value.
    const float size = ChildSize(*c, a);
    const float csize = controlCrossSize ? crossAvail : ChildSize(*c, b);
    Vec2 amin(0), amax(0), sd(0), ap(0);
    // Stacking axis: measured from the start edge (top, or left).
    if (a == 1) {
      amin.y = amax.y = 1;
      sd.y = size;
      ap.y = -(pos + (1 - c->pivot.y) * size);
    } else {
      amin.x = amax.x = 0;
      sd.x = size;
      ap.x = pos + c->pivot.x * size;
    }
    // Cross axis: stretched with the padding, or placed by the alignment.
    if (controlCrossSize) {
      amin[b] = 0;
      amax[b] = 1;
      // With paddings 10 and 30 in a width of 200, sizeDelta -40 gives 160. A centred pivot moves
      // by 5 - 15 = -10, so the child spans 10 to 170.
      sd[b] = -(crossLo + crossHi);
      ap[b] = crossLo * (1 - c->pivot[b]) - crossHi * c->pivot[b];
    } else {
      amin[b] = amax[b] = 0;
      sd[b] = csize;
      // Measured from the low edge: the padding, then the aligned share of the slack, then the
      // distance to the pivot.
      ap[b] = crossLo + (crossAvail - csize) * across + c->pivot[b] * csize;
    }
    c->anchorMin = amin;
    c->anchorMax = amax;
    c->sizeDelta = sd;
    c->anchoredPosition = ap;
    pos += size + spacing;
  }
}

}  // namespace eng
