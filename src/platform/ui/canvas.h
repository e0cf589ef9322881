#pragma once
// The root of a UI tree and the pieces that change how a subtree shows:
//  - Canvas: a root (or, with overrideSorting, a nested layer drawn at its own
//    sorting order); holds the scale from the reference canvas to the screen.
//  - CanvasScaler: how that scale follows the window (match width, height or
//    a blend of the two, as the host toolkit does it: a blend in log space).
//  - CanvasGroup: alpha for a whole subtree, and whether it takes presses.
//  - RectMask: clips the node's descendants to its rectangle (scroll views).
#include <vector>

#include "platform/ui/ui_component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class Canvas : public UIComponent {
 public:
  // Canvases (root ones, and nested ones with overrideSorting) draw in
  // ascending sortingOrder; equal orders keep hierarchy order.
  int sortingOrder = 0;
  bool overrideSorting = false;

  bool isRootCanvas() const;
  Canvas* rootCanvas() const;
  // Reference canvas units per screen pixel, inverted: pixels = units * scaleFactor.
  float scaleFactor() const;
  // Size of the canvas in its own units (the screen divided by the scale).
  Vec2 size() const;
  Vec2 ScreenToCanvas(Vec2 px) const;
  Vec2 CanvasToScreen(Vec2 c) const;
  Vec2 CanvasToScreenVector(Vec2 v) const { return Vec2(v.x * scaleFactor(), -v.y * scaleFactor()); }

  // Follows a screen of this size (the layout pass calls it every frame).
  void UpdateScale(int pixelWidth, int pixelHeight);

  // Every enabled canvas of every scene, in the order they were enabled.
  static const std::vector<Canvas*>& all();

 protected:
  void OnEnable() override;
  void OnDisable() override;
  void Link(RectTransform& rt) override;
  void Unlink(RectTransform& rt) override;

 private:
  const Canvas* Root() const;
  mutable float scale_ = 0;  // 0: not computed yet
  mutable Vec2 size_{0, 0};
  mutable float pixelHeight_ = 0;
};

class CanvasScaler : public UIComponent {
 public:
  enum class Mode { ScaleWithScreenSize, ConstantPixelSize };
  Mode mode = Mode::ScaleWithScreenSize;
  Vec2 referenceResolution{1080, 1920};
  // 0 follows the width, 1 the height, in between a blend.
  float matchWidthOrHeight = 0;
  float constantScale = 1;  // ConstantPixelSize

  float ScaleFor(int pixelWidth, int pixelHeight) const;
  // Scale for a screen of w x h pixels against a reference size and match.
  static float Compute(Vec2 reference, float match, int w, int h);
  // The scale a canvas without a scaler uses.
  static float DefaultScale(int w, int h) { return Compute(Vec2(1080, 1920), 0, w, h); }
};

class CanvasGroup : public UIComponent {
 public:
  float alpha = 1;
  bool interactable = true;     // buttons below ignore presses when false
  bool blocksRaycasts = true;   // graphics below cannot be hit when false
  bool ignoreParentGroups = false;

 protected:
  void Link(RectTransform& rt) override;
  void Unlink(RectTransform& rt) override;
};

class RectMask : public UIComponent {
 protected:
  void Link(RectTransform& rt) override;
  void Unlink(RectTransform& rt) override;
};

}  // namespace eng
