// The pens' share of a headless frame of the shipped farm: 60 animals living
// their day (wandering, shying, getting hungry, eating from full buckets),
// 200 products resting on the stacks, against the same farm with no pen bought.
// "median_us" is the median frame; "allocs/frame" counts heap allocations per
// frame once running (target: 0). Target for the pens: at most 50 us added.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "characters/player.h"
#include "characters/player_look.h"
#include "core/scene_singleton.h"
#include "data/table_data_manager.h"
#include "game/farm_game.h"
#include "game/game_startup.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "presentation/camera_controller.h"
#include "stage/looks/barn_feed.h"
#include "stage/scene_loader.h"
#include "stage/stage.h"

namespace {

std::atomic<long> g_allocs{0};

}  // namespace

// Counting replacements of the global allocator (GCC can't tell they pair malloc with free).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  g_allocs.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

constexpr int kAnimals = 60;
constexpr int kProducts = 200;

std::string TempDir(const char* tag) {
  auto p = std::filesystem::temp_directory_path() / (std::string("farm-bench-") + tag + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

// The pens of the first stage bought and filled: animals shared out, every
// active bucket full, the products resting on the stacks.
bool FillPens(eng::Scene& scene) {
  std::vector<farm::AnimalHouse*> pens;
  for (const auto& h : farm::AnimalManager::instance()->houses())
    if (farm::AnimalHouse* house = h.get(); house && house->GetStage() && house->GetStage()->GetStageNo() == 1) {
      house->UnlockCheat();
      pens.push_back(house);
    }
  if (pens.empty()) return false;
  const farm::TableData& t = *farm::TableDataManager::instance();
  int have = 0;
  for (farm::AnimalHouse* h : pens) have += h->GetAnimalCount();
  for (int i = 0; have < kAnimals; ++i, ++have) {
    farm::AnimalHouse* h = pens[static_cast<size_t>(i) % pens.size()];
    const farm::TableAnimalInfo* row = t.GetAnimalInfo(h->GetAnimalIndex());
    if (!row) return false;
    h->BuyAnimal(row->Index, row->Prefab, row->FeedAmount, h->transform()->position() + eng::Vec3(0, 1, 0), true);
  }
  for (int i = 0; i < kProducts; ++i) {
    farm::AnimalHouse* h = pens[static_cast<size_t>(i) % pens.size()];
    const farm::TableAnimalUpgradeInfo* up = t.GetAnimalUpgradeInfo(h->GetAnimalIndex(), 1);
    const farm::TableItemInfo* item = up ? t.GetItemInfo(up->Product) : nullptr;
    eng::GameObject* go = item ? eng::PrefabRegistry::Instantiate(scene, item->Prefab) : nullptr;
    auto* p = go ? go->GetComponent<farm::AnimalProduct>() : nullptr;
    if (!p || !h->stack) return false;
    p->SetInfo(h, h->GetStage(), item->Index);
    h->stack->Stack(p, true);
  }
  for (farm::AnimalHouse* h : pens)
    for (const auto& b : h->bucket) {
      farm::FeedBucket* bucket = b.get();
      if (!bucket || !bucket->gameObject()->activeInHierarchy()) continue;
      while (bucket->GetFeedAmount() + bucket->flying() < bucket->maxAmount) {
        eng::GameObject* f = eng::PrefabRegistry::Instantiate(scene, farm::looks::kFeedPrefab);
        if (!f || !bucket->AddFeed(f->GetComponent<farm::FeedItem>())) return false;
      }
    }
  return true;
}

// Arg 0: the farm with no pen bought; arg 1: the pens filled as above.
void BM_PensFrame(benchmark::State& state) {
  const bool pens = state.range(0) != 0;
  eng::Time::Reset();
  eng::Input::Reset();
  eng::Scene scene;
  eng::Scene::SetActive(&scene);
  farm::GameOptions go;
  go.dataDir = TempDir("pens");
  std::string err;
  if (!farm::BuildGame(scene, go, &err) || !farm::LoadFarmScene(scene, farm::DefaultFarmScenePath(), &err)) {
    state.SkipWithError(err.c_str());
    return;
  }
  farm::Player* p = farm::CreatePlayer(scene);
  farm::CreateGameCamera(scene, p);
  eng::FrameLoop loop(scene);
  double now = 0;
  auto frame = [&] {
    now += 1.0 / 60.0;
    loop.Frame(1.0f / 60.0f, now);
  };
  farm::GameStartup::OnGameStart();
  for (int i = 0; i < 60 * 5; ++i) frame();
  if (pens && !FillPens(scene)) {
    state.SkipWithError("the pens could not be filled");
    return;
  }
  // Past the purchase throws, the products' settling and the first hunger.
  for (int i = 0; i < 60 * 40; ++i) frame();

  std::vector<double> us;
  us.reserve(1 << 20);
  const long allocs0 = g_allocs.load();
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    frame();
    const auto t1 = std::chrono::steady_clock::now();
    if (us.size() < us.capacity()) us.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
  }
  const long allocs = g_allocs.load() - allocs0;
  if (!us.empty()) {
    std::nth_element(us.begin(), us.begin() + static_cast<long>(us.size() / 2), us.end());
    state.counters["median_us"] = us[us.size() / 2];
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(us.size());
  }
  int animals = 0, resting = 0;
  if (farm::AnimalManager* m = farm::AnimalManager::Find())
    for (const auto& h : m->houses())
      if (farm::AnimalHouse* house = h.get()) {
        animals += house->GetAnimalCount();
        resting += house->stack ? house->stack->GetStackAmount() : 0;
      }
  state.counters["animals"] = animals;
  state.counters["resting"] = resting;
  eng::Input::Reset();
  scene.Quit();
  farm::ShutdownGame();
  eng::Scene::SetActive(nullptr);
  farm::ResetAllSingletonsForNewRun();
  std::filesystem::remove_all(go.dataDir);
}
BENCHMARK(BM_PensFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->MinTime(3.0);

}  // namespace

BENCHMARK_MAIN();
