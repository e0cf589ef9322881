#pragma once
// The scene's navigation service: one mesh for the whole scene, rebuilt when
// the game asks (new ground opened, an obstacle appeared). Agents re-plan their
// paths on the first frame after the mesh changes.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/core/scene.h"
#include "platform/nav/nav_mesh.h"
#include "platform/nav/nav_mesh_builder.h"

namespace eng {

class NavMeshSystem : public SceneSystem {
 public:
  // The scene's system, added on first use.
  static NavMeshSystem& Of(Scene& scene);

  // Input of the next Rebuild; it is kept, so later rebuilds only add the change.
  NavMeshBuilder& builder() { return builder_; }
  NavBuildSettings& settings() { return settings_; }

  // Bakes the builder's input. On failure the previous mesh stays in use and
  // the reason is logged (and returned in `error`).
  // With a cache folder set, a bake of the same input is read back from it
  // instead, and a new bake is written there.
  bool Rebuild(std::string* error = nullptr);
  // Where bakes are kept; "" (the default) bakes every time.
  void SetCacheDir(const std::string& dir);
  const std::string& cacheFile() const { return cacheFile_; }
  // The last successful Rebuild read its mesh from the cache.
  bool lastFromCache() const { return lastFromCache_; }
  void SetMesh(std::unique_ptr<NavMesh> mesh);
  void ClearMesh() { SetMesh(nullptr); }

  const NavMesh* mesh() const { return mesh_.get(); }
  NavMesh* mesh() { return mesh_.get(); }
  // Bumps whenever the mesh is replaced or cleared.
  uint32_t version() const { return version_; }

 private:
  NavMeshBuilder builder_;
  NavBuildSettings settings_;
  std::unique_ptr<NavMesh> mesh_;
  uint32_t version_ = 0;
  std::string cacheFile_;
  bool lastFromCache_ = false;
};

}  // namespace eng
