// The pens' share of a headless frame of the shipped farm: 60 animals living
// their day (wandering, shying, getting hungry, eating from full buckets),
// 200 products resting on the stacks, against the same farm with no pen bought.
// "median_us" is the median frame; "allocs/frame" counts heap allocations per
// frame once running (target: 0). Target for the pens: at most 50 us added.
#include <benchmark/benchmark.h>

#include <vector>

#include "alloc_counter.h"
#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "bench_farm.h"
#include "data/table_data_manager.h"
#include "platform/core/prefab.h"
#include "stage/looks/barn_feed.h"
#include "stage/stage.h"

namespace {

constexpr int kAnimals = 60;
constexpr int kProducts = 200;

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
  farm::bench::BenchFarm f("pens");
  if (!f.ok()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  f.Start();
  f.Run(5);
  if (pens && !FillPens(f.scene)) {
    state.SkipWithError("the pens could not be filled");
    return;
  }
  // Past the purchase throws, the products' settling and the first hunger.
  f.Run(40);

  farm::bench::FrameTimes times;
  const long allocs0 = farm::bench::Allocations();
  for (auto _ : state) times.Time([&] { f.Frame(); });
  const long allocs = farm::bench::Allocations() - allocs0;
  if (times.count()) {
    times.Report(state);
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(times.count());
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
}
// A fixed minute of play, so runs compare frame for frame (a hunger cycle included).
BENCHMARK(BM_PensFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

BENCHMARK_MAIN();
