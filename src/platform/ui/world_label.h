#pragma once
// Keeps a UI node over a point of the 3D world: each layout pass projects the
// point through the given function (a camera's world-to-screen: pixels,
// top-left origin, z the depth in front of the camera) or through the main
// camera, puts the node's pivot there, hides it while the point is behind the
// camera, and, if asked, scales it with the distance (price signs over
// buildings) and keeps it inside its parent. Through the main camera, a point is projected again only when
// it, the camera's world pose or field of view, or the screen changed.
#include <cstdint>
#include <functional>
#include <string>

#include "platform/core/ref.h"
#include "platform/ui/ui_component.h"
#include "platform/ui/ui_types.h"

namespace eng {

class Camera;
class Canvas;
class GameObject;
class RectTransform;
class Text;

using WorldToScreen = std::function<Vec3(const Vec3& world)>;

// The main camera as a layout pass sees it, with a stamp that changes whenever
// anything projecting through it reads does.
struct MainCameraView {
  const Camera* camera = nullptr;
  uint64_t stamp = 0;  // 0: no camera
};

// Hands out MainCameraViews; one per layout pass is enough.
class MainCameraViews {
 public:
  MainCameraView Now();

 private:
  // Which camera, the screen, the field of view and the world pose, compared bit
  // for bit: a camera set to where it already stands keeps its stamp.
  struct Pose {
    int camera;
    int width, height;
    float fieldOfView;
    Vec3 position;
    Quat rotation;
  };
  Pose last_{};
  uint64_t stamp_ = 0;
};

class WorldLabel : public UIComponent {
 public:
  WorldToScreen project;
  bool viaMainCamera = false;  // projects through Camera::main() while `project` is empty
  Ref<GameObject> target;   // followed when set
  Vec3 worldPoint{0, 0, 0}; // used without a target
  Vec3 worldOffset{0, 0, 0};
  Vec2 canvasOffset{0, 0};  // after projection, in canvas units
  bool scaleWithDistance = false;
  float referenceDepth = 10;  // depth at which the scale is 1
  float minScale = 0.4f;
  float maxScale = 1.5f;
  // While its point is within the parent, stepped in so its rectangle is too
  // (a bubble over something at the screen's edge stays readable).
  bool keepInsideParent = false;
  // Bands along the parent's edges the rectangle keeps out of, in the parent's
  // units: x left, y bottom, z right, w top (a HUD bar over the top). Its point
  // may still lie in them.
  Vec4 insideInset{0, 0, 0, 0};

  // Results of the last pass.
  bool onScreen() const { return onScreen_; }
  float appliedScale() const { return scale_; }
  Vec3 lastScreenPoint() const { return screen_; }

  // A node with a text label placed over a world point; an empty `project`
  // projects through the main camera.
  static WorldLabel* Create(RectTransform* parent, const std::string& text, float fontSize, WorldToScreen project);

  // Called by the layout pass before the node's rectangle is computed, with the
  // pass's main camera.
  void Place(RectTransform& rt, const UIRect& parentRect, const Affine2& parentToCanvas, const Canvas& canvas,
             const MainCameraView& mainCamera);

 protected:
  void Link(RectTransform& rt) override;
  void Unlink(RectTransform& rt) override;

 private:
  // How far the node must move to lie within the parent's rectangle `pr` less
  // `inset`.
  static Vec2 InsideShift(const RectTransform& rt, const UIRect& pr, const Vec4& inset, float scale);
  // Everything the canvas placement reads, compared bit for bit.
  struct PlaceKey {
    Vec3 screen;
    Vec2 canvasOffset;
    float canvasScale, canvasHeight;
    Affine2 parentToCanvas;
    UIRect parentRect;
    Vec2 anchorMin, anchorMax, pivot;
  };
  bool onScreen_ = false;
  float scale_ = 1;
  Vec3 screen_{0, 0, 0};
  uint64_t viewStamp_ = 0;  // the view screen_ was projected through (0: none)
  Vec3 viewWorld_{0, 0, 0};   // and the point
  PlaceKey placedFrom_{};
  bool placed_ = false;  // placedFrom_ and placedAt_ hold the last placement
  Vec2 placedAt_{0, 0};
};

// Puts a node's pivot over a world point once (uses the parent's last layout).
// False when the point is behind the camera.
bool PlaceAtWorldPoint(RectTransform& rt, const Vec3& world, const WorldToScreen& project);

}  // namespace eng
