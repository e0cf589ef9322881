/*
 * Keeps a UI node over a world point by projecting the point to the screen, converting it through
 * the canvas into the parent's space, and solving for the anchored position that puts the pivot
 * there. MainCameraViews::Now stamps the camera's state, and Place reprojects through that camera
 * only when the stamp or the point changed. A second comparison, on PlaceKey, skips the canvas
 * maths when its inputs are the same.
 */
#include "platform/ui/world_label.h"

#include <algorithm>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace eng {

void WorldLabel::Link(RectTransform& rt) { rt.worldLabel_ = this; }
void WorldLabel::Unlink(RectTransform& rt) {
  // A label that the node no longer points at must not reset what another label has set.
  if (rt.worldLabel_ == this) {
    rt.worldLabel_ = nullptr;
    rt.culled = false;
    rt.visualScale = 1;
  }
}

MainCameraView MainCameraViews::Now() {
  Camera* cam = Camera::main();
  if (!cam) return {};
  const Transform* t = cam->transform();
  const Pose pose{cam->GetInstanceID(), Screen::width, Screen::height, cam->fieldOfView, t->position(), t->rotation()};
  // memcmp would also read padding, so the size must be exactly 4 + 3 + 4 words.
  static_assert(sizeof(Pose) == 11 * sizeof(float), "compared as plain words");
  // Stamps are unique across every pass owner, so a label never mistakes one's for another's.
  static uint64_t next = 0;
  if (stamp_ == 0 || std::memcmp(&pose, &last_, sizeof pose) != 0) {
    last_ = pose;
    stamp_ = ++next;
  }
  return MainCameraView{cam, stamp_};
}

void WorldLabel::Place(RectTransform& rt, const UIRect& pr, const Affine2& parentToCanvas, const Canvas& canvas,
                       const MainCameraView& view) {
  const bool viaCamera = !project && viaMainCamera;
  if (!project && !viaCamera) return;
  Vec3 world = worldPoint;
  if (GameObject* t = target.get()) world = t->transform()->position();
  world += worldOffset;
  if (!viaCamera) {
    screen_ = project(world);
  } else if (!view.camera) {
    // A camera that returns unmoved keeps its stamp, so without this reset the label would take
    // the -1 depth below as current and stay hidden.
    viewStamp_ = 0;
    screen_ = Vec3(0, 0, -1);
  } else if (view.stamp != viewStamp_ || std::memcmp(&world, &viewWorld_, sizeof world) != 0) {
    viewStamp_ = view.stamp;
    viewWorld_ = world;
    screen_ = view.camera->WorldToScreenPoint(world);
  }
  onScreen_ = screen_.z > 0;
  rt.culled = !onScreen_;
  if (!onScreen_) return;
  const PlaceKey key{screen_, canvasOffset, canvas.scaleFactor(), static_cast<float>(Screen::height), parentToCanvas,
                     pr, rt.anchorMin, rt.anchorMax, rt.pivot};
  static_assert(sizeof(PlaceKey) == 23 * sizeof(float), "compared as plain floats");
  if (!placed_ || std::memcmp(&key, &placedFrom_, sizeof key) != 0) {
    placedFrom_ = key;
    placed_ = true;
    const Vec2 c = canvas.ScreenToCanvas(Vec2(screen_.x, screen_.y)) + canvasOffset;
    const Vec2 local = parentToCanvas.Inverse().Apply(c);
    const Vec2 span = rt.anchorMax - rt.anchorMin;
    // InsideShift's pivot formula solved for anchoredPosition. In a 200 by 100 parent at the
    // origin with both anchors at 0.5, a local point (150, 80) gives (50, 30).
    placedAt_ = local - (pr.min() + pr.size() * rt.anchorMin + span * pr.size() * rt.pivot);
  }
  rt.anchoredPosition = placedAt_;
  // Depth is above zero here. With the default limits and a reference of 10, depth 20 gives 0.5
  // and depth 40 gives 0.25, raised to 0.4.
  scale_ = scaleWithDistance && referenceDepth > 0 ? std::clamp(referenceDepth / screen_.z, minScale, maxScale) : 1.0f;
  rt.visualScale = scale_;
  // The shift goes on top of placedAt_, which stays unshifted, so it can't build up from pass to
  // pass.
  if (keepInsideParent) rt.anchoredPosition += InsideShift(rt, pr, insideInset, scale_);
}

Vec2 WorldLabel::InsideShift(const RectTransform& rt, const UIRect& pr, const Vec4& inset, float scale) {
  const Vec2 span = rt.anchorMax - rt.anchorMin;
  const Vec2 size = (pr.size() * span + rt.sizeDelta) * scale;
  const Vec2 pivotPos = pr.min() + pr.size() * rt.anchorMin + span * pr.size() * rt.pivot + rt.anchoredPosition;
  const Vec2 lo = pivotPos - size * rt.pivot, hi = lo + size;
  Vec2 shift(0);
  if (!pr.Contains(pivotPos)) return shift;  // its point is off the parent: nothing to show there
  const Vec2 min = pr.min() + Vec2(inset.x, inset.y);
  // Insets larger than the parent give an empty band at min instead of an inverted one.
  const Vec2 max = glm::max(min, pr.max() - Vec2(inset.z, inset.w));
  for (int a = 0; a < 2; ++a) {
    if (size[a] >= max[a] - min[a]) shift[a] = (min[a] + max[a]) * 0.5f - (lo[a] + hi[a]) * 0.5f;  // wider: centred
    else if (lo[a] < min[a]) shift[a] = min[a] - lo[a];
    else if (hi[a] > max[a]) shift[a] = max[a] - hi[a];
  }
  return shift;
}

WorldLabel* WorldLabel::Create(RectTransform* parent, const std::string& text, float fontSize, WorldToScreen project) {
  if (!parent) return nullptr;
  GameObject* go = parent->scene()->Create("WorldLabel", parent->gameObject());
  RectTransform* rt = go->AddComponent<RectTransform>();
  rt->sizeDelta = Vec2(fontSize * 8, fontSize * 1.6f);
  Text* t = go->AddComponent<Text>();
  t->text = text;
  t->fontSize = fontSize;
  t->alignment = TextAnchor::MiddleCenter;
  t->horizontalOverflow = HorizontalOverflow::Overflow;
  WorldLabel* w = go->AddComponent<WorldLabel>();
  // Read before the move below, which may empty `project`.
  w->viaMainCamera = !project;
  w->project = std::move(project);
  w->scaleWithDistance = true;
  return w;
}

bool PlaceAtWorldPoint(RectTransform& rt, const Vec3& world, const WorldToScreen& project) {
  if (!project) return false;
  Vec3 s = project(world);
  if (s.z <= 0) return false;
  rt.SetScreenPosition(Vec2(s.x, s.y));
  return true;
}

}  // namespace eng
