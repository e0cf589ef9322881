// Design tables: loading every shipped table, and the draws made while NPCs talk.
#include <benchmark/benchmark.h>

#include <string>

#include "data/table_data.h"
#include "platform/random/random.h"

namespace {

// Times a full load of the design tables, then two kinds of draw and an item lookup. The load test
// fills a fresh table object on each pass, while the other three share one that is filled once per
// process. Both draws seed the generator before their loop, so they start from the same state on
// each run.
const std::string kDir = FARM_SOURCE_DIR "/assets/tables";

void BM_LoadAllTables(benchmark::State& state) {
  for (auto _ : state) {
    farm::TableData t;
    std::string err;
    if (!t.LoadFrom(kDir, &err)) {
      state.SkipWithError(err.c_str());
      return;
    }
    benchmark::DoNotOptimize(t.loaded());
  }
}
BENCHMARK(BM_LoadAllTables)->Unit(benchmark::kMillisecond);

farm::TableData& Loaded() {
  static farm::TableData t;
  // A static initialiser runs on the first call only, and callers fetch the tables before their
  // loop, so loading is never part of their time.
  static bool ok = [] {
    std::string err;
    return t.LoadFrom(kDir, &err);
  }();
  (void)ok;
  return t;
}

void BM_DialogueDraw(benchmark::State& state) {
  auto& t = Loaded();
  eng::Random::Seed(1);
  for (auto _ : state) {
    benchmark::DoNotOptimize(t.GetNPCDialog(farm::DialogTargetType::Customer, farm::DialogCategory::Idle));
  }
}
BENCHMARK(BM_DialogueDraw);

void BM_MissionDraw(benchmark::State& state) {
  auto& t = Loaded();
  eng::Random::Seed(1);
  for (auto _ : state) benchmark::DoNotOptimize(t.GetDailyMissionInfo(10, 3).size());
}
BENCHMARK(BM_MissionDraw);

void BM_ItemLookup(benchmark::State& state) {
  auto& t = Loaded();
  int i = 0;
  const int keys[] = {201, 202, 301, 302, 999};
  for (auto _ : state) benchmark::DoNotOptimize(t.GetItemInfo(keys[i++ % 5]));
}
BENCHMARK(BM_ItemLookup);

}  // namespace

BENCHMARK_MAIN();
