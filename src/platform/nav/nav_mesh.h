#pragma once
// A baked navigation mesh (Detour) and the queries agents and the game need.
// Made by NavMeshBuilder::Build; single-threaded like the rest of the frame.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct NavBuildSettings {
  // Voxel size. Smaller cells follow obstacle outlines more closely and cost
  // more to build; keep cellSize at or below half the agent radius.
  float cellSize = 0.15f;
  float cellHeight = 0.1f;
  float agentRadius = 0.3f;
  float agentHeight = 1.8f;
  float agentMaxClimb = 0.4f;
  float agentMaxSlope = 45.0f;  // degrees
  // Polygon shaping, in world units (edge length) and cells (error).
  float maxEdgeLength = 12.0f;
  float maxSimplificationError = 1.3f;
  // Islands smaller than this (world units squared) are dropped.
  float minRegionArea = 0.1f;
  float mergeRegionArea = 2.0f;
};

enum class NavPathStatus {
  Complete,  // ends at the requested point (or its nearest point on the mesh)
  Partial,   // the goal is cut off; ends at the closest reachable point
  Invalid,   // start or goal has no mesh nearby
};

class NavMesh {
 public:
  ~NavMesh();
  NavMesh(const NavMesh&) = delete;
  NavMesh& operator=(const NavMesh&) = delete;

  // Corners of straight paths are capped at this many; longer paths end early
  // (reported Partial) rather than allocate.
  static constexpr int kMaxCorners = 128;

  // How far from a point the mesh is searched, per axis.
  const Vec3& searchExtents() const { return searchExtents_; }
  void setSearchExtents(const Vec3& e) { searchExtents_ = e; }

  // Nearest point on the mesh within the search extents.
  bool FindNearestPoint(const Vec3& p, Vec3& out) const;
  // True when p lies over the mesh (horizontally) and within maxHeightGap of it.
  bool IsOnMesh(const Vec3& p, float maxHeightGap = 0.5f) const;
  // Straight-path corners from `from` to `to`, both snapped onto the mesh;
  // corners[0] is the snapped start, the last corner the (reachable) end.
  // `corners` is cleared first; reserve kMaxCorners to keep it allocation-free.
  NavPathStatus FindPath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners) const;

  // Mesh polygons as a triangle list (three points per triangle), for debug views.
  void GetTriangles(std::vector<Vec3>& out) const;
  int polygonCount() const;
  const NavBuildSettings& settings() const { return settings_; }

 private:
  friend class NavMeshBuilder;
  friend class NavBakeCache;
  struct Impl;
  NavMesh();
  // The baked data as bytes, which NavMeshBuilder::FromBaked turns back into
  // this mesh; and which backend (and format of it) wrote them.
  void Serialize(std::vector<uint8_t>& out) const;
  static uint32_t BackendTag();
  // Takes ownership of Detour tile data (freed by Detour, also on failure).
  bool Init(unsigned char* data, int size, const NavBuildSettings& s, std::vector<Vec3> groundVerts,
            std::vector<int> groundIndices, std::string* error);
  // Detour heights sit up to one cell above the real ground; corners take the
  // height of the input ground under them instead.
  float GroundHeight(float x, float z, float nearY) const;

  std::unique_ptr<Impl> impl_;
  Vec3 searchExtents_{2.0f, 2.0f, 2.0f};
  NavBuildSettings settings_;
};

}  // namespace eng
