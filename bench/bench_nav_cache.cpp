// The shipped farm's navigation mesh at start-up: baking it against reading
// the bake back from its cache file.
#include <benchmark/benchmark.h>

#include <string>

#include "bench_farm.h"
#include "platform/nav/nav_bake_cache.h"
#include "platform/nav/nav_mesh_system.h"

namespace {

// Times two ways of getting the farm's navigation mesh: a full bake through the system's builder,
// and a load through a cache object opened on the system's own cache file. Each benchmark first
// builds a farm without a player, outside the timed loop. A failed set-up or a null mesh ends the
// run with an error, so it is not mistaken for a fast result.
void BM_FarmNavBake(benchmark::State& state) {
  farm::bench::BenchFarmOptions o;
  o.withPlayer = false;
  farm::bench::BenchFarm f("navbake", std::move(o));
  if (!f.ok()) return state.SkipWithError(f.error.c_str());
  eng::NavMeshSystem& nav = eng::NavMeshSystem::Of(f.scene);
  for (auto _ : state) {
    std::string why;
    auto mesh = nav.builder().Build(nav.settings(), &why);
    if (!mesh) return state.SkipWithError(why.c_str());
    benchmark::DoNotOptimize(mesh.get());
  }
}
BENCHMARK(BM_FarmNavBake)->Unit(benchmark::kMillisecond);

void BM_FarmNavCacheRead(benchmark::State& state) {
  farm::bench::BenchFarmOptions o;
  o.withPlayer = false;
  farm::bench::BenchFarm f("navcache", std::move(o));
  if (!f.ok()) return state.SkipWithError(f.error.c_str());
  eng::NavMeshSystem& nav = eng::NavMeshSystem::Of(f.scene);
  if (!nav.mesh() || nav.cacheFile().empty()) return state.SkipWithError("the farm has no cached mesh");
  const eng::NavBakeCache cache(nav.cacheFile());
  // The key is made once, before the loop, so the timed part covers the load but not the cost of
  // the key.
  const eng::NavBakeKey key = nav.builder().BakeKey(nav.settings());
  for (auto _ : state) {
    eng::NavBakeCache::Result result;
    auto mesh = cache.Load(nav.builder(), nav.settings(), key, result);
    if (!mesh) return state.SkipWithError("the cache did not read back");
    benchmark::DoNotOptimize(mesh.get());
  }
}
BENCHMARK(BM_FarmNavCacheRead)->Unit(benchmark::kMillisecond);

}  // namespace
BENCHMARK_MAIN();
