/*
 * Converts points between world, viewport and pixel space, builds rays and matrices for rendering,
 * and keeps the list of active cameras. A camera is listed from OnEnable to OnDisable, and main()
 * picks from that list. World-to-viewport conversion uses pose and lens values cached by view(),
 * while the reverse direction reads the transform afresh. Viewport coordinates run from 0 to 1
 * with y pointing down, and z carries the depth in front of the camera in world units through each
 * step.
 */
#include "platform/render/camera.h"

#include <algorithm>
#include <cstring>

#include "platform/core/game_object.h"
#include "platform/render/screen.h"

namespace eng {

namespace {
// A namespace-scope list rather than a function's static, so reading it needs
// no guard: main() runs for every label every frame. (Not `constinit`: the web
// build's standard library has no constant vector constructor.) No camera is
// made during static initialisation.
std::vector<Camera*> g_cameras;
std::vector<Camera*>& Registry() { return g_cameras; }

bool IsMainTag(const std::string& tag) {
  // sizeof counts the terminating null, hence the - 1. The length is checked first so that memcmp
  // doesn't read past a shorter tag.
  constexpr char kMain[] = "MainCamera";
  return tag.size() == sizeof kMain - 1 && std::memcmp(tag.data(), kMain, sizeof kMain - 1) == 0;
}
}  // namespace

// The earliest enabled camera with the tag wins; without one, the earliest enabled camera does.
// Null when none is enabled.
Camera* Camera::main() {
  const auto& cams = Registry();
  for (Camera* c : cams)
    if (IsMainTag(c->gameObject()->tag())) return c;
  return cams.empty() ? nullptr : cams.front();
}

// This is the live list: enabling or disabling a camera while looping over it changes it and can
// invalidate iterators.
const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

void Camera::OnEnable() { Registry().push_back(this); }

void Camera::OnDisable() {
  auto& cams = Registry();
  // Keeps the order of the remaining cameras, which main() depends on. Does nothing if this camera
  // is not listed.
  cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

// At least 1, so that aspect() and ScreenToViewportPoint never divide by zero.
int Camera::pixelWidth() const { return std::max(1, Screen::width); }
int Camera::pixelHeight() const { return std::max(1, Screen::height); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::worldToCameraMatrix() const {
  // Rigid pose only: a scaled camera object must not scale the view.
  Mat4 pose = glm::translate(Mat4(1.0f), transform()->position()) * glm::mat4_cast(glm::normalize(transform()->rotation()));
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  // Left-handed with clip depth from -1 to 1, matching a view space in which +z is forward.
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

// Refreshes the cache only when pose version, field of view or pixel size differ. It relies on the
// transform's version changing with each move or turn, and a new cached value that depends on
// anything else needs its input added to this check.
const Camera::View& Camera::view() const {
  const Transform* t = transform();
  const uint64_t version = t->version();
  if (view_.poseVersion != version || view_.fieldOfView != fieldOfView || view_.width != pixelWidth() ||
      view_.height != pixelHeight()) {
    view_.poseVersion = version;
    view_.fieldOfView = fieldOfView;
    view_.width = pixelWidth();
    view_.height = pixelHeight();
    view_.toCamera = glm::inverse(glm::normalize(t->rotation()));
    view_.position = t->position();
    view_.tanHalf = std::tan(fieldOfView * 0.5f * kDeg2Rad);
    view_.aspect = aspect();
  }
  return view_;
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  const View& cv = view();
  Vec3 v = cv.toCamera * (world - cv.position);
  float t = cv.tanHalf;
  // Behind the camera the point mirrors, as a projection does; depth says so.
  float z = v.z;
  // Avoids dividing by zero for a point level with the camera; the returned depth stays the real
  // z.
  float w = std::fabs(z) < 1e-20f ? 1e-20f : z;
  // With a 90 degree field of view and aspect 1, the camera-space point (1, 1, 2) gives nx = ny =
  // 0.5 and thus viewport (0.75, 0.25, 2).
  float nx = v.x / (w * t * cv.aspect);
  float ny = v.y / (w * t);
  return Vec3((nx + 1.0f) * 0.5f, (1.0f - ny) * 0.5f, z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

// Inverse of WorldToViewportPoint, with p.z as the depth along the view axis. At depth 0 each x
// and y gives the camera's own position.
Vec3 Camera::ViewportToWorldPoint(const Vec3& p) const {
  float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  float nx = p.x * 2.0f - 1.0f;
  float ny = 1.0f - p.y * 2.0f;
  Vec3 v(nx * p.z * t * aspect(), ny * p.z * t, p.z);
  return transform()->position() + glm::normalize(transform()->rotation()) * v;
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& p) const { return ViewportToWorldPoint(ScreenToViewportPoint(p)); }

Vec3 Camera::ScreenToViewportPoint(const Vec3& p) const {
  return Vec3(p.x / static_cast<float>(pixelWidth()), p.y / static_cast<float>(pixelHeight()), p.z);
}

Vec3 Camera::ViewportToScreenPoint(const Vec3& p) const {
  return Vec3(p.x * static_cast<float>(pixelWidth()), p.y * static_cast<float>(pixelHeight()), p.z);
}

// Two points under the same viewport position, one unit of depth apart, define the direction, so
// their difference can't be zero. The ray starts on the near plane, not at the camera.
Ray Camera::ViewportPointToRay(const Vec2& vp) const {
  Vec3 a = ViewportToWorldPoint(Vec3(vp, nearClipPlane));
  Vec3 b = ViewportToWorldPoint(Vec3(vp, nearClipPlane + 1.0f));
  return Ray{a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const Vec2& s) const {
  // The depth of 0 is only a filler, since ViewportPointToRay chooses its own depths.
  Vec3 vp = ScreenToViewportPoint(Vec3(s, 0));
  return ViewportPointToRay(Vec2(vp.x, vp.y));
}

}  // namespace eng
