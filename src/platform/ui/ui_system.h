#pragma once
// The UI's place in the frame. Add it to the scene after the InputSystem.
//  - FrameBegin: this frame's pointer events go to the top-most raycast
//    target under the pointer (reverse draw order; inactive nodes, canvas
//    groups that block no raycasts and scroll-view masks respected) and bubble
//    up to handlers: down, up, click, and drags past a threshold. Presses that
//    land on the UI are claimed, so they never steer the joystick; presses on
//    no node go to the joystick. The back key is the game's (Input::backPressed).
//  - AfterLateUpdate: UI animation clips advance, control looks update, every
//    canvas is laid out (layout groups included), scroll views move, and the
//    whole UI is batched into one draw list (headless too, unless the scene's
//    render system collects nothing). The hit-test list is built with the
//    batching, or, with no batching, when a raycast first reads it after the
//    pass, from that pass's rectangles.
//  - Drawing happens in the render system's overlay, after the 3D pass.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/ref.h"
#include "platform/core/scene.h"
#include "platform/ui/pointer_events.h"
#include "platform/ui/ui_mesh.h"
#include "platform/ui/ui_renderer.h"
#include "platform/ui/world_label.h"

namespace eng {

class Canvas;
class GameObject;
class Graphic;
class RectTransform;
class RenderSystem;
struct OverlayContext;
struct PointerEvent;

class UISystem : public SceneSystem {
 public:
  explicit UISystem(Scene& scene);
  ~UISystem() override;
  UISystem(const UISystem&) = delete;
  UISystem& operator=(const UISystem&) = delete;

  void FrameBegin() override;
  void AfterLateUpdate() override;

  // Draws in the render system's overlay; the GL renderer is made on the
  // first frame a GL context is live.
  void AttachTo(RenderSystem& render);
  void SetRenderer(std::unique_ptr<UIRenderer> renderer);
  UIRenderer* renderer() const { return renderer_.get(); }

  // A layout pass now (no animation or scrolling time passes), for code that
  // must read rectangles or hit-test right after building a screen.
  void ForceLayout();

  // The top-most raycast target under a screen point, as of the last pass.
  Graphic* Raycast(Vec2 screenPx) const;
  // A pointer pressed on the UI and not released yet.
  bool PointerOnUI(int pointerId) const;

  // Movement, in reference-canvas units, before a press becomes a drag.
  float dragThreshold = 20;

  const UIDrawList& drawList() const { return list_; }
  int64_t passId() const { return passId_; }
  struct Stats {
    int nodes = 0;
    int graphics = 0;
    int glyphs = 0;
    int vertices = 0;
    int batches = 0;
    int raycastTargets = 0;  // graphics and targets: of the last hit-test list built
  };
  const Stats& stats() const { return stats_; }

  // A root canvas scaled from the 1080 x 1920 reference (match 0 follows the
  // width, 1 the height).
  GameObject* CreateCanvas(const std::string& name, int sortingOrder = 0, float match = 0);

 private:
  struct NodeState {
    float alpha = 1;
    bool interactable = true;
    bool blocks = true;
    bool hasClip = false;
    UIRect clip;
  };
  struct DrawRoot {
    Ref<RectTransform> rt;  // read again when the hit-test list is built later
    int order;
    int seq;
  };
  struct RayEntry {
    Ref<Graphic> graphic;
    Ref<Canvas> canvas;
    Affine2 inverse;
    UIRect rect;
    bool hasClip;
    UIRect clip;
  };
  struct PointerState {
    int id = 0;
    bool active = false;
    PointerEventData data;
    Ref<GameObject> press;
    Ref<GameObject> drag;
    float scale = 1;
  };

  void RunPass(float dt, float unscaledDt, bool advance);
  void LayoutAll();
  void LayoutNode(RectTransform* rt, const UIRect& pr, const Affine2& pm, const NodeState& in, Canvas* root, int order);
  void DrawNode(RectTransform* rt, bool isRoot);
  // The hit-test list of the last pass, built now if the pass left it out.
  void EnsureRays() const;
  void WalkDrawRoots();
  bool emit_ = true;  // this pass builds the mesh (and the hit-test list with it)
  int64_t raysPass_ = -1;  // pass whose hit-test list rays_ holds
  void Emit(Graphic& g, const RectTransform& rt, const Color& modulate);
  uint8_t ClipSlot(const RectTransform& rt);
  void DrawOverlay(const OverlayContext& ctx);

  PointerState* StateFor(int id, bool create);
  void OnDown(const PointerEvent& e);
  void OnMove(const PointerEvent& e);
  void OnUp(const PointerEvent& e, bool cancelled);
  GameObject* HitObject(Vec2 px, float* scale) const;

  Scene& scene_;
  UIDrawList list_;
  std::vector<Canvas*> roots_;
  std::vector<DrawRoot> drawRoots_;
  std::vector<RayEntry> rays_;
  std::vector<PointerState> pointers_;
  std::unique_ptr<UIRenderer> renderer_;
  std::shared_ptr<bool> alive_;
  bool glTried_ = false;
  int64_t passId_ = 0;
  int drawSeq_ = 0;
  // The main camera, looked up once a pass by the first label that needs it.
  MainCameraViews cameraViews_;
  MainCameraView passCamera_;
  bool passCameraFound_ = false;
  Stats stats_;
};

// A new UI node (an object with a RectTransform) under `parent`, or at the
// scene root.
RectTransform* NewUINode(Scene& scene, const std::string& name, RectTransform* parent = nullptr);

}  // namespace eng
