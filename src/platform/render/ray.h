#pragma once
// A half-line in world space, as cameras hand out for picking and physics casts.
#include "platform/core/math.h"

namespace eng {

struct Ray {
  Vec3 origin{0, 0, 0};
  Vec3 direction{0, 0, 1};  // unit length
  Vec3 GetPoint(float distance) const { return origin + direction * distance; }
};

}  // namespace eng
