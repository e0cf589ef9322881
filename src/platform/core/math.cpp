#include "platform/core/math.h"

namespace eng::math {

Quat Euler(float x, float y, float z) {
  Quat qx = glm::angleAxis(x * kDeg2Rad, Vec3(1, 0, 0));
  Quat qy = glm::angleAxis(y * kDeg2Rad, Vec3(0, 1, 0));
  Quat qz = glm::angleAxis(z * kDeg2Rad, Vec3(0, 0, 1));
  return qy * qx * qz;
}

static float Wrap360(float a) {
  a = std::fmod(a, 360.0f);
  if (a < 0) a += 360.0f;
  if (a >= 360.0f) a -= 360.0f;
  return a;
}

Vec3 EulerAngles(const Quat& qIn) {
  Quat q = glm::normalize(qIn);
  // Decompose R = Ry * Rx * Rz.
  float sinx = 2.0f * (q.w * q.x - q.y * q.z);
  sinx = sinx > 1 ? 1 : (sinx < -1 ? -1 : sinx);
  float x = std::asin(sinx);
  float y, z;
  if (std::fabs(sinx) < 0.9999f) {
    y = std::atan2(2.0f * (q.x * q.z + q.w * q.y), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    z = std::atan2(2.0f * (q.x * q.y + q.w * q.z), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
  } else {
    y = std::atan2(-2.0f * (q.x * q.z - q.w * q.y), 1.0f - 2.0f * (q.y * q.y + q.z * q.z));
    z = 0;
  }
  return Vec3(Wrap360(x * kRad2Deg), Wrap360(y * kRad2Deg), Wrap360(z * kRad2Deg));
}

Quat LookRotation(const Vec3& dirIn, const Vec3& upIn) {
  float len = glm::length(dirIn);
  if (len < 1e-6f) return Identity();
  Vec3 f = dirIn / len;
  Vec3 r = glm::cross(upIn, f);
  if (glm::length(r) < 1e-6f) {
    r = glm::cross(Vec3(0, 0, 1), f);
    if (glm::length(r) < 1e-6f) r = Vec3(1, 0, 0);
  }
  r = glm::normalize(r);
  Vec3 u = glm::cross(f, r);
  glm::mat3 m(r, u, f);  // columns
  return glm::normalize(glm::quat_cast(m));
}

Quat YawRotation(const Vec3& dir) { return LookRotation(Vec3(dir.x, 0, dir.z)); }

float Yaw(const Quat& q) {
  Vec3 f = q * Vec3(0, 0, 1);
  return Wrap360(std::atan2(f.x, f.z) * kRad2Deg);
}

Quat Slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, Clamp01(t)); }

float Angle(const Quat& a, const Quat& b) {
  float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
  d = d > 1 ? 1 : d;
  return 2.0f * std::acos(d) * kRad2Deg;
}

Quat RotateTowards(const Quat& a, const Quat& b, float maxDeg) {
  float ang = Angle(a, b);
  if (ang <= maxDeg || ang == 0.0f) return b;
  return glm::slerp(a, b, maxDeg / ang);
}

}  // namespace eng::math
