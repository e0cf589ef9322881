// The factory's share of a headless frame: the shipped farm after start-up,
// bare (0), with 15 queued customers, 3 running factories and 100 items in
// flight (1), and the same without the factories running (2). The difference
// of the medians is what the trade costs; allocsPerFrame counts allocations
// (a running recipe saves the record once a second, which allocates).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>

#include "characters/player.h"
#include "characters/player_look.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_goods.h"
#include "factory/factory_store.h"
#include "factory/gold_drop.h"
#include "game/farm_game.h"
#include "game/game_startup.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "presentation/camera_controller.h"
#include "stage/scene_loader.h"

#include "alloc_counter.h"
#include "bench_farm.h"

namespace {


// Everything of the load, made once before the timed frames.
void AddTrade(eng::Scene& scene, const benchmark::State& state) {
  auto* udm = farm::UserDataManager::instance();
  auto* tdm = farm::TableDataManager::instance();
  farm::FactoryStorePeople* store = nullptr;
  for (farm::FacilityFactory* f : scene.FindObjectsOfType<farm::FacilityFactory>(true)) {
    f->UnlockCheat();
    const auto& rows = tdm->GetFactoryProduceList(f->GetObjectIndex());
    if (rows.empty()) continue;
    const farm::TableAssemlyInfo* info = tdm->GetAssemblyInfo(rows.front()->AssemblyIndex);
    if (!info) continue;
    for (int m : {info->Material01, info->Material02, info->Material03})
      if (m > 0) udm->AddFactoryMat(f->GetObjectIndex(), m, 10);
    if (state.range(0) == 1) f->AssembleProduct(*info);
    // Kept running for the whole measurement.
    if (!f->assemblyList.empty()) f->assemblyList.front().remainTime = 1e7f;
    if (!store) store = dynamic_cast<farm::FactoryStorePeople*>(f->inventory.get());
  }
  if (store)
    for (int i = 0; i < 15; ++i) store->CreateCustomer();
  // 50 goods and 50 drops in flight that do not land while measured.
  eng::GameObject* root = scene.Create("BenchFlights");
  for (int i = 0; i < 50; ++i) {
    farm::Product* p = farm::goods::MakeGood(*root, 301, eng::Vec3(i * 0.1f, 1, 0));
    p->Throw(eng::Vec3(i * 0.1f, 1, 50), 1e7f, nullptr);
    farm::GoldDummy* d = farm::drops::MakeGoldDrop(*root, eng::Vec3(i * 0.1f, 30, 5), 10);
    d->throwTime = 1e7f;
    d->throwVelocityY = 0;
    d->Throw(0.0f);
  }
}

void BM_FactoryTradeFrame(benchmark::State& state) {
  farm::bench::BenchFarm f("factory");
  if (!f.ok()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  farm::GameStartup::OnGameStart();
  f.Run(5);
  if (state.range(0)) AddTrade(f.scene, state);
  f.Run(15);  // past the camera flights to the factories just opened
  const long before = farm::bench::Allocations();
  for (auto _ : state) f.Frame();
  state.counters["allocsPerFrame"] =
      benchmark::Counter(static_cast<double>(farm::bench::Allocations() - before) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_FactoryTradeFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
