// What hired workers add to a headless frame: the shipped farm with every
// building of its three stages open and animals in the pens, once without any
// worker centre and once with two keepers and two gatherers on each stage
// (12 workers walking, fetching and carrying).
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>

#include "animals/animal_house.h"
#include "bench_farm.h"
#include "characters/player.h"
#include "characters/player_look.h"
#include "characters/worker_center.h"
#include "core/scene_singleton.h"
#include "data/table_data_manager.h"
#include "game/farm_game.h"
#include "game/game_startup.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "stage/facility.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_base.h"
#include "stage/scene_loader.h"

namespace {


void BM_FarmFrameWithWorkers(benchmark::State& state) {
  const bool workers = state.range(0) != 0;
  farm::bench::BenchFarm f("workers");
  if (!f.ok()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  eng::Scene& scene = f.scene;
  auto run = [&](double seconds) { f.Run(seconds); };
  farm::GameStartup::OnGameStart();
  run(5);
  int hired = 0;
  for (int s = 0; s < 3; ++s) {
    farm::Stage* stage = farm::StageManager::instance()->GetStage(s);
    if (!stage) break;
    for (const auto& r : stage->stageObjectList) {
      auto* f = dynamic_cast<farm::Facility*>(r.get());
      if (!f) continue;
      auto* centre = dynamic_cast<farm::WorkerCenter*>(f);
      if (centre && !workers) continue;
      f->UnlockCheat();
      run(0.2);
      if (auto* house = dynamic_cast<farm::AnimalHouse*>(f)) {
        const farm::TableAnimalInfo* kind = farm::TableDataManager::instance()->GetAnimalInfo(house->GetAnimalIndex());
        for (int i = 0; kind && i < 3; ++i)
          house->BuyAnimal(kind->Index, kind->Prefab, kind->FeedAmount, house->transform()->position(), true);
      }
    }
  }
  // Opened out of their order, some buildings were hidden again by their openers' reveal.
  for (farm::Facility* f : scene.FindObjectsOfType<farm::Facility>(true))
    if (f->IsUnlock() && !f->gameObject()->activeSelf()) f->gameObject()->SetActive(true);
  run(3);  // the next waiting workers
  if (workers)
    for (farm::WorkerCenter* c : scene.FindObjectsOfType<farm::WorkerCenter>())
      if (c->IsUnlock() && c->GetWorkerCount() < 2) c->Hire();
  for (farm::WorkerCenter* c : scene.FindObjectsOfType<farm::WorkerCenter>()) hired += c->GetWorkerCount();
  run(20);  // everyone at work
  for (auto _ : state) f.Frame();
  state.counters["workers"] = hired;
}
BENCHMARK(BM_FarmFrameWithWorkers)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Repetitions(3)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
