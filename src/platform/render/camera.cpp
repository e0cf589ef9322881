#include "platform/render/camera.h"

#include <algorithm>

#include "platform/core/game_object.h"
#include "platform/render/screen.h"

namespace eng {

namespace {
std::vector<Camera*>& Registry() {
  static std::vector<Camera*> cams;
  return cams;
}
}  // namespace

Camera* Camera::main() {
  const auto& cams = Registry();
  for (Camera* c : cams)
    if (c->gameObject()->tag() == "MainCamera") return c;
  return cams.empty() ? nullptr : cams.front();
}

const std::vector<Camera*>& Camera::allCameras() { return Registry(); }

void Camera::OnEnable() { Registry().push_back(this); }

void Camera::OnDisable() {
  auto& cams = Registry();
  cams.erase(std::remove(cams.begin(), cams.end(), this), cams.end());
}

int Camera::pixelWidth() const { return std::max(1, Screen::width); }
int Camera::pixelHeight() const { return std::max(1, Screen::height); }
float Camera::aspect() const { return static_cast<float>(pixelWidth()) / static_cast<float>(pixelHeight()); }

Mat4 Camera::worldToCameraMatrix() const {
  // Rigid pose only: a scaled camera object must not scale the view.
  Mat4 pose = glm::translate(Mat4(1.0f), transform()->position()) * glm::mat4_cast(glm::normalize(transform()->rotation()));
  return glm::inverse(pose);
}

Mat4 Camera::projectionMatrix() const {
  return glm::perspectiveLH_NO(fieldOfView * kDeg2Rad, aspect(), nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToViewportPoint(const Vec3& world) const {
  Quat r = glm::normalize(transform()->rotation());
  Vec3 v = glm::inverse(r) * (world - transform()->position());
  float t = std::tan(fieldOfView * 0.5f * kDeg2Rad);
  // Behind the camera the point mirrors, as a projection does; depth says so.
  float z = v.z;
  float w = std::fabs(z) < 1e-20f ? 1e-20f : z;
  float nx = v.x / (w * t * aspect());
  float ny = v.y / (w * t);
  return Vec3((nx + 1.0f) * 0.5f, (1.0f - ny) * 0.5f, z);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const { return ViewportToScreenPoint(WorldToViewportPoint(world)); }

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

Ray Camera::ViewportPointToRay(const Vec2& vp) const {
  Vec3 a = ViewportToWorldPoint(Vec3(vp, nearClipPlane));
  Vec3 b = ViewportToWorldPoint(Vec3(vp, nearClipPlane + 1.0f));
  return Ray{a, glm::normalize(b - a)};
}

Ray Camera::ScreenPointToRay(const Vec2& s) const {
  Vec3 vp = ScreenToViewportPoint(Vec3(s, 0));
  return ViewportPointToRay(Vec2(vp.x, vp.y));
}

}  // namespace eng
