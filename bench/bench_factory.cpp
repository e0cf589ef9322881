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

// Counts every allocation, so the benchmark can report how many a frame makes.
static std::atomic<long long> gAllocations{0};
void* operator new(std::size_t n) {
  ++gAllocations;
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }  // NOLINT: pairs with the malloc above
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

std::string TempDir(const char* tag) {
  auto p = std::filesystem::temp_directory_path() / (std::string("farm-bench-") + tag + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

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
  eng::Time::Reset();
  eng::Input::Reset();
  eng::Scene scene;
  eng::Scene::SetActive(&scene);
  farm::GameOptions go;
  go.dataDir = TempDir("factory");
  std::string err;
  if (!farm::BuildGame(scene, go, &err) || !farm::LoadFarmScene(scene, farm::DefaultFarmScenePath(), &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  farm::Player* p = farm::CreatePlayer(scene);
  farm::CreateGameCamera(scene, p);
  eng::FrameLoop loop(scene);
  double now = 0;
  farm::GameStartup::OnGameStart();
  auto frame = [&] {
    now += 1.0 / 60.0;
    loop.Frame(1.0f / 60.0f, now);
  };
  for (int i = 0; i < 60 * 5; ++i) frame();
  if (state.range(0)) AddTrade(scene, state);
  // Past the camera flights to the factories just opened.
  for (int i = 0; i < 60 * 15; ++i) frame();
  const long long before = gAllocations.load();
  for (auto _ : state) frame();
  state.counters["allocsPerFrame"] =
      benchmark::Counter(static_cast<double>(gAllocations.load() - before) / static_cast<double>(state.iterations()));
  eng::Input::Reset();
  scene.Quit();
  farm::ShutdownGame();
  eng::Scene::SetActive(nullptr);
  farm::ResetAllSingletonsForNewRun();
  std::filesystem::remove_all(go.dataDir);
}
BENCHMARK(BM_FactoryTradeFrame)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
