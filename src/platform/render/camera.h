#pragma once
// Perspective camera. Screen points are pixels with the origin at the top-left
// (y grows downwards, like pointer events); viewport points are the same in
// [0, 1]. The z of a screen or viewport point is the depth along the camera's
// forward axis in world units (negative behind the camera).
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/ray.h"

namespace eng {

class Camera : public Component {
 public:
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearClipPlane = 0.3f;
  float farClipPlane = 500.0f;
  static constexpr Color kDefaultBackground = Color(0.62f, 0.82f, 0.94f);  // the sky
  Color backgroundColor = kDefaultBackground;

  // The first enabled camera on an active object tagged "MainCamera", else the
  // first enabled camera; null when there is none.
  static Camera* main();
  static const std::vector<Camera*>& allCameras();

  // Size of the target in pixels (the Screen).
  int pixelWidth() const;
  int pixelHeight() const;
  float aspect() const;

  // World to camera space: +x right, +y up, +z forward (left-handed).
  Mat4 worldToCameraMatrix() const;
  // Camera space to GL clip space (depth -1..1 between the clip planes).
  Mat4 projectionMatrix() const;

  Vec3 WorldToScreenPoint(const Vec3& world) const;
  Vec3 WorldToViewportPoint(const Vec3& world) const;
  // `p.z` is the depth along forward at which to place the point.
  Vec3 ScreenToWorldPoint(const Vec3& p) const;
  Vec3 ViewportToWorldPoint(const Vec3& p) const;
  Vec3 ScreenToViewportPoint(const Vec3& p) const;
  Vec3 ViewportToScreenPoint(const Vec3& p) const;
  // From the near plane through the pixel.
  Ray ScreenPointToRay(const Vec2& screen) const;
  Ray ViewportPointToRay(const Vec2& viewport) const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  // What projecting a point needs, kept while the pose, field of view and
  // screen size stay: labels project dozens of points a frame.
  struct View {
    uint64_t poseVersion = 0;  // 0: never taken (a transform's version starts at 1)
    float fieldOfView = 0;
    int width = 0, height = 0;
    Quat toCamera{1, 0, 0, 0};
    Vec3 position{0, 0, 0};
    float tanHalf = 0, aspect = 0;
  };
  const View& view() const;
  mutable View view_;
};

}  // namespace eng
