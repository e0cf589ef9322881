#include "platform/nav/nav_mesh_system.h"

#include "platform/log/log.h"
#include "platform/nav/nav_bake_cache.h"
#include "platform/time/startup_timing.h"

namespace eng {

NavMeshSystem& NavMeshSystem::Of(Scene& scene) {
  if (NavMeshSystem* s = scene.GetSystem<NavMeshSystem>()) return *s;
  return *scene.AddSystem(std::make_unique<NavMeshSystem>());
}

void NavMeshSystem::SetCacheDir(const std::string& dir) { cacheFile_ = dir.empty() ? "" : dir + "/navmesh.bin"; }

bool NavMeshSystem::Rebuild(std::string* error) {
  StartupTiming::Scope timing("nav mesh");
  std::string why;
  std::unique_ptr<NavMesh> m;
  NavBakeKey key;
  const NavBakeCache cache(cacheFile_);
  if (!cacheFile_.empty()) {
    key = builder_.BakeKey(settings_);
    NavBakeCache::Result result = NavBakeCache::Result::Missing;
    m = cache.Load(builder_, settings_, key, result, &why);
    if (result == NavBakeCache::Result::Damaged || result == NavBakeCache::Result::Rejected)
      Log::Warning("NavMeshSystem: the cached mesh " + cacheFile_ + " is not usable (" + why + "); baking it again");
  }
  const bool fromCache = m != nullptr;
  if (!m) {
    StartupTiming::Scope bake("bake");
    m = builder_.Build(settings_, &why);
    if (!m) {
      Log::Error("NavMeshSystem: navigation mesh not rebuilt: " + why);
      if (error) *error = why;
      return false;
    }
    // A cache that cannot be written only costs the next start its bake.
    if (!cacheFile_.empty() && !cache.Store(key, *m, &why))
      Log::Warning("NavMeshSystem: the baked mesh was not cached: " + why);
  }
  lastFromCache_ = fromCache;
  SetMesh(std::move(m));
  return true;
}

void NavMeshSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
  mesh_ = std::move(mesh);
  ++version_;
}

}  // namespace eng
