#pragma once
// Keeps a UI node over a point of the 3D world: each layout pass projects the
// point through the given function (a camera's world-to-screen: pixels,
// top-left origin, z the depth in front of the camera), puts the node's pivot
// there, hides it while the point is behind the camera, and, if asked,
// scales it with the distance (price signs over buildings).
#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class Canvas;
class GameObject;
class RectTransform;
class Text;

using WorldToScreen = std::function<Vec3(const Vec3& world)>;

class WorldLabel : public UIComponent {
 public:
  WorldToScreen project;
  Ref<GameObject> target;   // followed when set
  Vec3 worldPoint{0, 0, 0}; // used without a target
  Vec3 worldOffset{0, 0, 0};
  Vec2 canvasOffset{0, 0};  // after projection, in canvas units
  bool scaleWithDistance = false;
  float referenceDepth = 10;  // depth at which the scale is 1
  float minScale = 0.4f;
  float maxScale = 1.5f;

  // Results of the last pass.
  bool onScreen() const { return onScreen_; }
  float appliedScale() const { return scale_; }
  Vec3 lastScreenPoint() const { return screen_; }

  // A node with a text label placed over a world point.
  static WorldLabel* Create(RectTransform* parent, const std::string& text, float fontSize, WorldToScreen project);

  // Called by the layout pass before the node's rectangle is computed.
  void Place(RectTransform& rt, const UIRect& parentRect, const Affine2& parentToCanvas, const Canvas& canvas);

 protected:
  void Link(RectTransform& rt) override;
  void Unlink(RectTransform& rt) override;

 private:
  bool onScreen_ = false;
  float scale_ = 1;
  Vec3 screen_{0, 0, 0};
};

// Puts a node's pivot over a world point once (uses the parent's last layout).
// False when the point is behind the camera.
bool PlaceAtWorldPoint(RectTransform& rt, const Vec3& world, const WorldToScreen& project);

}  // namespace eng
