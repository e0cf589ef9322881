/*
 * Keeps one navigation mesh for a scene and replaces it on request, from the cache file when that
 * holds a bake of the same input, otherwise by baking anew. Rebuild either installs the mesh at
 * once or starts a worker and sets inFlight_; the next reader then goes through Settle, which
 * waits for the result. Both ways end in Take, where mesh_ and version_ change together. Settle is
 * const and changes mutable fields without a lock, so the system belongs to one thread.
 */
#include "platform/nav/nav_mesh_system.h"

#ifndef __EMSCRIPTEN__
#include <future>
#endif

#include "platform/log/log.h"
#include "platform/nav/nav_bake_cache.h"
#include "platform/time/startup_timing.h"

namespace eng {

namespace {

// Brings the messages back with the mesh, so logging is left to the thread that takes the result.
struct BakeResult {
  std::unique_ptr<NavMesh> mesh;
  std::string error;       // why there is no mesh
  std::string storeError;  // why the cache was not written
};

// Runs on the worker or on the spot, and works only on its arguments.
BakeResult BakeAndStore(const NavMeshBuilder& builder, const NavBuildSettings& settings, const std::string& cacheFile,
                        const NavBakeKey& key) {
  BakeResult r;
  r.mesh = builder.Build(settings, &r.error);
  // A cache that cannot be written only costs the next start its bake.
  if (r.mesh && !cacheFile.empty()) NavBakeCache(cacheFile).Store(key, *r.mesh, &r.storeError);
  return r;
}

}  // namespace

struct NavMeshSystem::Bake {
#ifndef __EMSCRIPTEN__
  NavMeshBuilder input;  // the worker's own copy: the game may add to the builder meanwhile
  NavBuildSettings settings;
  // Declared last and so destroyed first: a future from std::async waits for its worker, which
  // reads the two members above.
  std::future<BakeResult> result;
#endif
};

NavMeshSystem::NavMeshSystem() = default;

NavMeshSystem::~NavMeshSystem() {
#ifndef __EMSCRIPTEN__
  if (bake_ && bake_->result.valid()) bake_->result.wait();  // the worker reads the bake's copy
#endif
}

NavMeshSystem& NavMeshSystem::Of(Scene& scene) {
  if (NavMeshSystem* s = scene.GetSystem<NavMeshSystem>()) return *s;
  return *scene.AddSystem(std::make_unique<NavMeshSystem>());
}

void NavMeshSystem::SetCacheDir(const std::string& dir) { cacheFile_ = dir.empty() ? "" : dir + "/navmesh.bin"; }

bool NavMeshSystem::bakeInFlight() const { return inFlight_; }

bool NavMeshSystem::Rebuild(std::string* error) {
  StartupTiming::Scope timing("nav mesh");
  if (inFlight_) Settle();  // one bake at a time, in the order asked
  std::string why;
  NavBakeKey key;
  if (!cacheFile_.empty()) {
    // Taken before the bake starts, so the file is stored under the input as it was when asked
    // for.
    key = builder_.BakeKey(settings_);
    NavBakeCache::Result result = NavBakeCache::Result::Missing;
    std::unique_ptr<NavMesh> cached = NavBakeCache(cacheFile_).Load(builder_, settings_, key, result, &why);
    if (cached) {
      lastFromCache_ = true;
      SetMesh(std::move(cached));
      return true;
    }
    if (result == NavBakeCache::Result::Damaged || result == NavBakeCache::Result::Rejected)
      Log::Warning("NavMeshSystem: the cached mesh " + cacheFile_ + " is not usable (" + why + "); baking it again");
  }
#ifndef __EMSCRIPTEN__
  if (background_) {
    bake_ = std::make_unique<Bake>();
    bake_->input = builder_;
    bake_->settings = settings_;
    // std::async copies its arguments; the references point into the heap-allocated Bake instead,
    // which must stay until the result is taken. The file name and key are copied.
    bake_->result = std::async(std::launch::async, BakeAndStore, std::cref(bake_->input), std::cref(bake_->settings),
                               cacheFile_, key);
    inFlight_ = true;
    return true;
  }
#endif
  BakeResult r;
  {
    StartupTiming::Scope bake("bake");
    r = BakeAndStore(builder_, settings_, cacheFile_, key);
  }
  if (!r.storeError.empty()) Log::Warning("NavMeshSystem: the baked mesh was not cached: " + r.storeError);
  // On failure mesh_ and version_ stay as they are.
  if (!r.mesh) {
    Log::Error("NavMeshSystem: navigation mesh not rebuilt: " + r.error);
    if (error) *error = r.error;
    return false;
  }
  lastFromCache_ = false;
  SetMesh(std::move(r.mesh));
  return true;
}

void NavMeshSystem::Settle() const {
#ifndef __EMSCRIPTEN__
  inFlight_ = false;
  BakeResult r;
  {
    StartupTiming::Scope wait("waiting for the bake");
    r = bake_->result.get();
  }
  // Only after get() has the worker finished reading the copies in here.
  bake_.reset();
  if (!r.storeError.empty()) Log::Warning("NavMeshSystem: the baked mesh was not cached: " + r.storeError);
  if (!r.mesh) {
    Log::Error("NavMeshSystem: navigation mesh not rebuilt: " + r.error);
    return;
  }
  lastFromCache_ = false;
  Take(std::move(r.mesh));
#endif
}

void NavMeshSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
  if (inFlight_) Settle();  // a mesh set by hand outranks a bake asked for before it
  Take(std::move(mesh));
}

void NavMeshSystem::Take(std::unique_ptr<NavMesh> mesh) const {
  mesh_ = std::move(mesh);
  ++version_;
}

}  // namespace eng
