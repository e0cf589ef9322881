#pragma once
// Layout groups place a node's active children. Like the host toolkit's,
// they run in the layout pass (after the game's LateUpdate), not when a
// field changes: children added, shown or resized this frame are placed at
// the end of the frame, and rectangles read before that are last frame's.
// Code that must read the new places at once calls UISystem::ForceLayout().
//
// With fitContent the group also resizes its own node to hold the children
// (what a content size fitter does for a scroll list's content).
#include <vector>

#include "platform/ui/ui_component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class RectTransform;

struct UIPadding {
  float left = 0, right = 0, top = 0, bottom = 0;
};

class LayoutGroup : public UIComponent {
 public:
  UIPadding padding;
  TextAnchor childAlignment = TextAnchor::UpperLeft;
  bool fitContent = false;

  // Active children that take part (those with a RectTransform).
  int activeChildCount() const;

  // Called by the layout pass: resize to fit (before the node's rectangle is
  // computed), then place the children (after).
  virtual void FitSize(RectTransform& self, const UIRect& parentRect) {}
  virtual void Arrange(RectTransform& self) = 0;

 protected:
  void Link(RectTransform& rt) override;
  void Unlink(RectTransform& rt) override;
  static void Children(const RectTransform& self, std::vector<RectTransform*>& out);
  static void SetSizeAlong(RectTransform& self, const UIRect& parentRect, int axis, float size);
  static Vec2 OwnSize(const RectTransform& self, const UIRect& parentRect);
};

class GridLayout : public LayoutGroup {
 public:
  enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
  enum class Axis { Horizontal, Vertical };
  enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

  Vec2 cellSize{100, 100};
  Vec2 spacing{0, 0};
  Corner startCorner = Corner::UpperLeft;
  Axis startAxis = Axis::Horizontal;
  Constraint constraint = Constraint::Flexible;
  int constraintCount = 2;

  // Columns and rows for n children in a rectangle of this size.
  void GridSize(int n, Vec2 size, int& cols, int& rows) const;

  void FitSize(RectTransform& self, const UIRect& parentRect) override;
  void Arrange(RectTransform& self) override;
};

// Children stacked top to bottom (VerticalLayout) or left to right
// (HorizontalLayout), each keeping its own size along the stacking axis.
class StackLayout : public LayoutGroup {
 public:
  float spacing = 0;
  // Stretch every child across the group (width of a vertical stack).
  bool controlCrossSize = true;

  void FitSize(RectTransform& self, const UIRect& parentRect) override;
  void Arrange(RectTransform& self) override;

 protected:
  explicit StackLayout(int axis) : axis_(axis) {}
  int axis_;  // 0: horizontal, 1: vertical
};

class VerticalLayout : public StackLayout {
 public:
  VerticalLayout() : StackLayout(1) {}
};

class HorizontalLayout : public StackLayout {
 public:
  HorizontalLayout() : StackLayout(0) {}
};

}  // namespace eng
