#pragma once
// Placement of a UI node inside its parent's rectangle, as in the host toolkit:
// anchors (fractions of the parent rectangle), a pivot, an anchored position
// and a size delta. Scale and the rotation about the screen normal come from
// the node's Transform. Canvas space is the reference canvas (1080 x 1920
// portrait by default) with y up and the origin at the bottom-left; screen
// space is pixels with the origin at the top-left, like pointer events.
//
// The layout pass (UISystem, after the game's LateUpdate) turns these fields
// into rectangles; the results below are those of the last pass.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class Canvas;
class CanvasGroup;
class Graphic;
class LayoutGroup;
class RectMask;
class WorldLabel;
class UISystem;

class RectTransform : public Component {
 public:
  Vec2 anchorMin{0.5f, 0.5f};
  Vec2 anchorMax{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchoredPosition{0, 0};
  Vec2 sizeDelta{100, 100};

  // ---- edits in the host's terms ----
  void SetAnchors(Vec2 min, Vec2 max) {
    anchorMin = min;
    anchorMax = max;
  }
  // Fills the parent, inset by the given margins (canvas units).
  void Stretch(float left = 0, float bottom = 0, float right = 0, float top = 0);
  // Distance of the lower-left / upper-right corner from its anchor point.
  Vec2 offsetMin() const { return anchoredPosition - sizeDelta * pivot; }
  Vec2 offsetMax() const { return anchoredPosition + sizeDelta * (Vec2(1) - pivot); }
  void setOffsetMin(Vec2 v);
  void setOffsetMax(Vec2 v);
  // Makes the rectangle this size; stretched axes use the parent's last laid-out size.
  void SetSize(Vec2 size);

  // ---- results of the last layout pass ----
  // Local rectangle, relative to the pivot.
  const UIRect& rect() const { return rect_; }
  const Affine2& localToCanvas() const { return toCanvas_; }
  // Axis-aligned bounds in canvas units and in screen pixels.
  UIRect canvasBounds() const;
  UIRect screenBounds() const;
  // Corners in canvas space: bottom-left, top-left, top-right, bottom-right.
  void GetCanvasCorners(Vec2 out[4]) const;
  // The root canvas this node was laid out under (null before the first pass).
  Canvas* canvas() const { return canvas_; }
  bool ScreenToLocal(Vec2 screenPx, Vec2& local) const;
  Vec2 LocalToScreen(Vec2 local) const;
  bool ContainsScreenPoint(Vec2 screenPx) const;
  // Moves anchoredPosition so the pivot lands on the point (parent's last layout).
  void SetScreenPosition(Vec2 screenPx);
  void SetCanvasPosition(Vec2 canvasPoint);
  // Canvas-group state reaching this node in the last pass.
  float effectiveAlpha() const { return alpha_; }
  bool interactableInHierarchy() const { return interactable_; }
  bool blocksRaycastsInHierarchy() const { return blocks_; }
  // Frame of the last pass that placed this node; -1 before any.
  int64_t layoutFrame() const { return layoutFrame_; }

  // ---- engine side ----
  // Scale on top of the transform's (pressed buttons, distance-scaled labels).
  float visualScale = 1;
  // Skips drawing and hits without touching activation (a label behind the camera).
  bool culled = false;

  Graphic* graphic() const { return graphic_; }
  LayoutGroup* layoutGroup() const { return layout_; }
  CanvasGroup* canvasGroup() const { return group_; }
  RectMask* mask() const { return mask_; }
  Canvas* ownCanvas() const { return ownCanvas_; }
  RectTransform* parentRect() const;

 private:
  friend class UISystem;
  friend class Graphic;
  friend class LayoutGroup;
  friend class CanvasGroup;
  friend class RectMask;
  friend class Canvas;
  friend class WorldLabel;

  // Computes rect_ and toCanvas_ from the parent's results; nothing to do when
  // neither they nor this node's placement changed since the last time.
  void Compute(const UIRect& parentRect, const Affine2& parentToCanvas);
  // rect_ and toCanvas_ set by the pass itself (a canvas is the screen).
  void SetLaidOut(const UIRect& rect, const Affine2& toCanvas) {
    rect_ = rect;
    toCanvas_ = toCanvas;
    computed_ = false;
  }
  // Everything Compute reads, compared bit for bit.
  struct Inputs {
    Vec2 anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta;
    float visualScale;
    Quat rotation;
    Vec2 scale;
    UIRect parentRect;
    Affine2 parentToCanvas;
  };

  UIRect rect_;
  Affine2 toCanvas_;
  UIRect parentRectCache_;  // the parent's local rect used in the last pass
  Affine2 parentToCanvas_;
  Canvas* canvas_ = nullptr;
  float alpha_ = 1;
  bool interactable_ = true;
  bool blocks_ = true;
  bool hasClip_ = false;
  UIRect clip_;  // canvas units, valid when hasClip_
  int64_t layoutFrame_ = -1;
  Inputs computedFrom_{};
  bool computed_ = false;  // rect_ and toCanvas_ come from computedFrom_

  Graphic* graphic_ = nullptr;
  LayoutGroup* layout_ = nullptr;
  CanvasGroup* group_ = nullptr;
  RectMask* mask_ = nullptr;
  Canvas* ownCanvas_ = nullptr;
  WorldLabel* worldLabel_ = nullptr;
};

}  // namespace eng
