#pragma once
// The six planes of a view-projection's clip volume, for bounding-sphere tests.
#include "platform/core/math.h"

namespace eng {

struct ViewFrustum {
  Vec4 planes[6];  // normals point inwards, unit length

  static ViewFrustum FromViewProjection(const Mat4& viewProj) {
    ViewFrustum f;
    const Vec4 w(viewProj[0][3], viewProj[1][3], viewProj[2][3], viewProj[3][3]);
    for (int i = 0; i < 3; ++i) {
      const Vec4 row(viewProj[0][i], viewProj[1][i], viewProj[2][i], viewProj[3][i]);
      f.planes[i * 2] = w + row;
      f.planes[i * 2 + 1] = w - row;
    }
    for (Vec4& p : f.planes) p /= glm::length(Vec3(p));
    return f;
  }

  // False only when the sphere lies wholly outside one of the planes.
  bool Sees(const Vec3& centre, float radius) const {
    for (const Vec4& p : planes)
      if (glm::dot(Vec3(p), centre) + p.w < -radius) return false;
    return true;
  }
};

}  // namespace eng
