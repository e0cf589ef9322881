#pragma once
// Collects walkable ground and solid obstacles, then bakes a navigation mesh
// with Recast. The builder keeps its input, so a rebuild after a change (a new
// building, a removed fence) is Clear/Add... or just Add... and Build again.
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/nav/nav_bake_cache.h"
#include "platform/nav/nav_mesh.h"

namespace eng {

class NavMeshBuilder {
 public:
  void Clear();
  void ClearObstacles() { boxes_.clear(); cylinders_.clear(); }

  // Walkable ground. Triangles may face either way; steeper than the slope
  // limit is not walkable.
  void AddGroundTriangle(const Vec3& a, const Vec3& b, const Vec3& c);
  void AddGroundMesh(const std::vector<Vec3>& vertices, const std::vector<int>& indices);
  // Axis-aligned flat rectangle at height y.
  void AddGroundRect(float minX, float minZ, float maxX, float maxZ, float y = 0.0f);

  // Solid obstacles carved out of the ground, grown by the agent radius.
  void AddBoxObstacle(const Vec3& center, const Vec3& halfExtents, const Quat& rotation = Quat(1, 0, 0, 0));
  // Upright cylinder standing on `baseCenter`.
  void AddCylinderObstacle(const Vec3& baseCenter, float radius, float height);

  size_t groundTriangleCount() const { return indices_.size() / 3; }
  size_t obstacleCount() const { return boxes_.size() + cylinders_.size(); }

  // Null (and the reason in `error`) when there is no ground, the settings are
  // unusable, or Recast fails; an existing mesh elsewhere is never touched.
  std::unique_ptr<NavMesh> Build(const NavBuildSettings& settings, std::string* error = nullptr) const;

  // The key of a bake of this input with these settings by this build of the
  // builder: any change to ground, obstacles, settings or the bake itself
  // gives another key.
  NavBakeKey BakeKey(const NavBuildSettings& settings) const;

 private:
  friend class NavBakeCache;
  // The mesh back from a bake's bytes (NavMesh::Serialize) for this input;
  // null with the reason when they do not make one.
  std::unique_ptr<NavMesh> FromBaked(const NavBuildSettings& settings, const uint8_t* data, size_t size,
                                     std::string* error) const;
#ifdef __EMSCRIPTEN__
  static void Ready(NavMesh& mesh, const NavBuildSettings& settings);
#endif

  struct Box {
    Vec3 center, half;
    Quat rot;
  };
  struct Cylinder {
    Vec3 base;
    float radius, height;
  };
  std::vector<Vec3> verts_;
  std::vector<int> indices_;
  std::vector<Box> boxes_;
  std::vector<Cylinder> cylinders_;
};

}  // namespace eng
