#pragma once
// Math types of the engine: glm with left-handed Y-up conventions
// (x right, y up, z forward), Euler angles in degrees.
#define GLM_FORCE_SILENT_WARNINGS
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtc/matrix_transform.hpp>
#include <cmath>
#include <climits>

namespace eng {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

constexpr float kDeg2Rad = 0.017453292519943295f;
constexpr float kRad2Deg = 57.29577951308232f;

namespace math {

inline Quat Identity() { return Quat(1, 0, 0, 0); }
inline Quat AngleAxis(float deg, const Vec3& axis) { return glm::angleAxis(deg * kDeg2Rad, glm::normalize(axis)); }
// Rotation order z, then x, then y (yaw applied last), angles in degrees.
Quat Euler(float x, float y, float z);
inline Quat Euler(const Vec3& e) { return Euler(e.x, e.y, e.z); }
// Angles in [0, 360) that give back q through Euler().
Vec3 EulerAngles(const Quat& q);
// Rotation whose forward (+z) points along dir, with up as close to `up` as possible.
Quat LookRotation(const Vec3& dir, const Vec3& up = Vec3(0, 1, 0));
// Rotation about the vertical axis only, facing along dir's ground projection.
Quat YawRotation(const Vec3& dir);
// Yaw of a rotation in [0, 360).
float Yaw(const Quat& q);
Quat Slerp(const Quat& a, const Quat& b, float t);
// Rotates from a towards b by at most maxDeg degrees.
Quat RotateTowards(const Quat& a, const Quat& b, float maxDeg);
float Angle(const Quat& a, const Quat& b);

inline float Clamp01(float v) { return v < 0 ? 0 : (v > 1 ? 1 : v); }
inline float Lerp(float a, float b, float t) { return a + (b - a) * Clamp01(t); }
inline float LerpUnclamped(float a, float b, float t) { return a + (b - a) * t; }
inline Vec3 Lerp(const Vec3& a, const Vec3& b, float t) { return a + (b - a) * Clamp01(t); }
inline Vec3 MoveTowards(const Vec3& a, const Vec3& b, float maxStep) {
  Vec3 d = b - a;
  float len = glm::length(d);
  if (len <= maxStep || len == 0.0f) return b;
  return a + d / len * maxStep;
}
inline float Distance(const Vec3& a, const Vec3& b) { return glm::length(a - b); }

// Halves go to the even neighbour (the game's rounding everywhere).
inline double RoundHalfEven(double v) { return std::nearbyint(v); }

// Float to int as the original runtime did it: NaN, infinities and values
// out of range become the lowest int instead of undefined behaviour.
inline int ToIntOrLowest(double v) {
  if (!(v >= static_cast<double>(INT_MIN) && v <= static_cast<double>(INT_MAX))) return INT_MIN;
  return static_cast<int>(v);
}
inline int FloorToInt(double v) { return ToIntOrLowest(std::floor(v)); }
inline int RoundToInt(double v) { return ToIntOrLowest(RoundHalfEven(v)); }
inline int CeilToInt(double v) { return ToIntOrLowest(std::ceil(v)); }

}  // namespace math
}  // namespace eng
