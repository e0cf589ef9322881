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
  NavMeshSystem();
  ~NavMeshSystem() override;

  // The scene's system, added on first use.
  static NavMeshSystem& Of(Scene& scene);

  // Input of the next Rebuild; it is kept, so later rebuilds only add the change.
  NavMeshBuilder& builder() { return builder_; }
  NavBuildSettings& settings() { return settings_; }

  // Bakes the builder's input. On failure the previous mesh stays in use and
  // the reason is logged (and returned in `error`).
  // With a cache folder set, a bake of the same input is read back from it
  // instead, and a new bake is written there.
  // With background bakes on, a bake the cache cannot spare runs on a worker
  // thread and Rebuild returns true at once; the first call to mesh() or
  // version() waits for it, so every reader sees what a bake on the spot
  // would have given. A failure is then logged when the bake is taken.
  bool Rebuild(std::string* error = nullptr);
  // Where bakes are kept; "" (the default) bakes every time.
  void SetCacheDir(const std::string& dir);
  const std::string& cacheFile() const { return cacheFile_; }
  // Off by default; the browser build has no worker threads and always bakes
  // on the spot.
  void SetBackgroundBake(bool on) { background_ = on; }
  // A bake is running on the worker and nobody has asked for its mesh yet.
  bool bakeInFlight() const;
  // The last successful Rebuild read its mesh from the cache.
  bool lastFromCache() const { return lastFromCache_; }
  void SetMesh(std::unique_ptr<NavMesh> mesh);
  void ClearMesh() { SetMesh(nullptr); }

  const NavMesh* mesh() const {
    if (inFlight_) Settle();
    return mesh_.get();
  }
  NavMesh* mesh() {
    if (inFlight_) Settle();
    return mesh_.get();
  }
  // Bumps whenever the mesh is replaced or cleared.
  uint32_t version() const {
    if (inFlight_) Settle();
    return version_;
  }

 private:
  struct Bake;
  // Takes the worker's bake, waiting for it if needed.
  void Settle() const;
  void Take(std::unique_ptr<NavMesh> mesh) const;

  NavMeshBuilder builder_;
  NavBuildSettings settings_;
  mutable std::unique_ptr<NavMesh> mesh_;
  mutable uint32_t version_ = 0;
  std::string cacheFile_;
  mutable bool lastFromCache_ = false;
  bool background_ = false;
  mutable bool inFlight_ = false;
  mutable std::unique_ptr<Bake> bake_;
};

}  // namespace eng
