// The screen's cost per frame in a whole farm (headless, null renderer): the
// idle HUD against the busy one, with both counters and the gauge rolling, 20
// indicators following objects and 5 speech bubbles. Goal: the busy HUD adds
// at most 0.1 ms to a frame's median and allocates nothing per frame.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <unistd.h>

#include "characters/player_look.h"
#include "core/game_manager.h"
#include "core/scene_singleton.h"
#include "data/user_data_manager.h"
#include "game/farm_game.h"
#include "game/game_startup.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"
#include "stage/scene_loader.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_play.h"

#include "alloc_counter.h"
#include "bench_farm.h"

namespace {

struct Farm : farm::bench::BenchFarm {
  Farm() : BenchFarm("hud") {
    if (!ok()) std::abort();
    Start();
    Run(60);
  }
  void Run(int frames) {
    for (int i = 0; i < frames; ++i) Frame();
  }

  // Everything the HUD can do at once.
  void MakeBusy() {
    farm::UIManager* ui = farm::UIManager::instance();
    farm::UIPlay* play = ui->GetPlayUI();
    ui->GetFrontUI()->ShowGem();
    for (int i = 0; i < 20; ++i) {
      eng::GameObject* go = scene.Create("Target");
      go->transform()->setPosition(eng::Vec3(-4.0f + 0.4f * i, 0, 2.0f + 0.3f * i));
      farm::UIAnimalState* s = play->AllocAnimalStateUI();
      s->Follow(go);
      s->SetHungry();
      s->gameObject()->SetActive(true);
    }
    for (int i = 0; i < 5; ++i) {
      eng::GameObject* go = scene.Create("Speaker");
      go->transform()->setPosition(eng::Vec3(-2.0f + i, 0, 4));
      farm::UINPCDialog* d = play->AllocNPCDialogUI();
      d->duration = 1e9f;
      d->SetEmoji("smile", go, nullptr);
    }
  }
  // Counters roll again and again.
  void Roll(int frame) {
    if (frame % 90) return;
    farm::UIFront* f = farm::UIManager::instance()->GetFrontUI();
    f->SetGoldAmount(frame * 7);
    f->SetGemAmount(frame);
    f->SetExp(0, farm::UserDataManager::instance()->Lv());
  }
};

void Measure(benchmark::State& state, bool busy) {
  Farm farm;
  if (busy) farm.MakeBusy();
  int frame = 0;
  for (int i = 0; i < 180; ++i) farm.Roll(++frame), farm.Frame();  // warm: pools, atlas, layouts
  long allocs0 = farm::bench::Allocations();
  long frames = 0;
  for (auto _ : state) {
    if (busy) farm.Roll(++frame);
    farm.Frame();
    ++frames;
  }
  state.counters["allocs/frame"] = static_cast<double>(farm::bench::Allocations() - allocs0) / static_cast<double>(frames);
  if (auto* ui = farm.scene.GetSystem<eng::UISystem>()) state.counters["ui_batches"] = ui->stats().batches;
}

void BM_FarmFrameIdleHud(benchmark::State& state) { Measure(state, false); }
void BM_FarmFrameBusyHud(benchmark::State& state) { Measure(state, true); }
BENCHMARK(BM_FarmFrameIdleHud)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);
BENCHMARK(BM_FarmFrameBusyHud)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
