// A late-game farm's frame: the farm of MakeLateFarm (three stages open, 60
// animals, 12 workers, the stores stocked so their customers queue) loaded
// from its record and played until the pens' stacks are full (warmup_s), then
// a minute of frames.
//   BM_LateFarmHeadless  as the program's headless run: nothing collected for drawing
//   BM_LateFarmWindow    a hidden GL window (run under Xvfb): the frame with its
//                        render submission, the buffer swap left out as the
//                        program's frame figure leaves it out
// Counters: median_us and p99_us of the frame's wall time, cpu_median_us and
// cpu_p99_us of the frame thread's CPU time, allocs/frame once
// running, and what was on the farm. The window bench adds the frame
// thread's CPU time inside the graphics driver's calls (driver_cpu_*) and the
// rest, ours (own_cpu_*), so the figure can be told apart from the software
// rasteriser's share. Goals: headless median <= 50 us, window
// median <= 250 us, no allocation per frame.
#include <SDL2/SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "alloc_counter.h"
#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "animals/animal_product.h"
#include "bench_farm.h"
#include "characters/worker_center.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_store.h"
#include "factory/gold_drop.h"
#include "game/late_farm.h"
#include "platform/render/driver_clock.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/screen.h"
#include "stage/stage_manager.h"

namespace {

// Made once a process and removed at its exit; every run plays a copy, so no
// run sees another's saves.
const std::string& LateFarmRecord(std::string* error) {
  struct Record {
    std::string dir;
    ~Record() {
      std::error_code ec;
      if (!dir.empty()) std::filesystem::remove_all(dir, ec);
    }
  };
  static Record record;
  static std::string why;
  if (record.dir.empty() && why.empty()) {
    std::string d = farm::bench::TempDir("late-record");
    if (farm::MakeLateFarm(d, &why)) {
      record.dir = d;
    } else {
      std::error_code ec;
      std::filesystem::remove_all(d, ec);
    }
  }
  if (error) *error = why;
  return record.dir;
}

std::string CopyOfRecord(const std::string& from, const std::string& tag) {
  std::string to = farm::bench::TempDir(tag);
  std::filesystem::copy(from, to, std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
  return to;
}

// The farmer's walk to the gold: every drop that has landed is collected, as
// if stepped on. Walks the drops' parent instead of a search, so the
// benchmark's own part allocates nothing.
void CollectLandedGold() {
  farm::StageManager* sm = farm::StageManager::Find();
  if (!sm) return;
  const auto& drops = sm->transform()->children();
  for (size_t i = 0; i < drops.size(); ++i)
    if (farm::GoldDummy* d = drops[i]->gameObject()->GetComponent<farm::GoldDummy>(); d && d->landed()) d->Collect();
}

// Plays on until every pen's stack holds its cap (at most ten minutes more);
// returns the seconds played.
double WarmUntilStacksFull(farm::bench::BenchFarm& f, bool sell) {
  int seconds = 0;
  for (; seconds < 600; ++seconds) {
    bool full = true;
    for (const auto& h : farm::AnimalManager::instance()->houses())
      if (farm::AnimalHouse* house = h.get(); house && house->GetAnimalCount() > 0 && house->stack)
        full = full && house->stack->GetStackAmount() >= house->stack->maxAmount;
    if (full) break;
    f.Run(1);
    if (sell) CollectLandedGold();
  }
  for (int i = 0; i < 5; ++i) {  // the last products land
    f.Run(1);
    if (sell) CollectLandedGold();
  }
  return seconds + 5;
}

// The farmer stands at the first people's store's counter, so its goods sell
// as they come and the chain behind it (pens, workers, factory) keeps moving;
// the gold its customers throw is collected once a second.
bool StandAtCounter(farm::bench::BenchFarm& f) {
  for (farm::FactoryStorePeople* store : f.scene.FindObjectsOfType<farm::FactoryStorePeople>()) {
    eng::GameObject* at = store->sellPoint.get();
    if (!at || !f.player) continue;
    f.player->transform()->setPosition(at->transform()->position());
    return true;
  }
  return false;
}

// Per frame: thread CPU inside the driver's calls and the rest of the frame.
class DriverShare {
 public:
  DriverShare() {
    driver_.reserve(1 << 16);
    own_.reserve(1 << 16);
  }
  template <class F>
  void Time(F&& frame) {
    const int64_t c0 = eng::DriverClock::Now(), d0 = eng::DriverClock::totalNs();
    frame();
    const int64_t cpu = eng::DriverClock::Now() - c0, driver = eng::DriverClock::totalNs() - d0;
    if (driver_.size() < driver_.capacity()) {
      driver_.push_back(1e-3 * static_cast<double>(driver));
      own_.push_back(1e-3 * static_cast<double>(cpu - driver));
    }
  }
  void Report(benchmark::State& state) {
    if (driver_.empty()) return;
    state.counters["driver_cpu_median_us"] = Percentile(driver_, 0.5);
    state.counters["driver_cpu_p99_us"] = Percentile(driver_, 0.99);
    state.counters["own_cpu_median_us"] = Percentile(own_, 0.5);
    state.counters["own_cpu_p99_us"] = Percentile(own_, 0.99);
  }

 private:
  static double Percentile(std::vector<double>& v, double p) {
    const auto k = static_cast<long>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<size_t>(k)];
  }
  std::vector<double> driver_, own_;
};

void Measure(benchmark::State& state, farm::bench::BenchFarmOptions o, const char* tag, bool sell = false) {
  std::string why;
  const std::string& record = LateFarmRecord(&why);
  if (record.empty()) {
    state.SkipWithError(why.c_str());
    return;
  }
  const std::string dir = CopyOfRecord(record, tag);
  o.dataDir = dir;
  {
    farm::bench::BenchFarm f(tag, std::move(o));
    if (!f.ok()) {
      state.SkipWithError(f.error.c_str());
      std::filesystem::remove_all(dir);
      return;
    }
    f.Start();
    if (sell && !StandAtCounter(f)) {
      state.SkipWithError("no store to sell at");
      std::filesystem::remove_all(dir);
      return;
    }
    f.Run(30);  // customers queued, workers at work
    // Steady state: the pens' stacks at their cap. Until then the pens lay
    // faster than the goods are used and most products are made new, not
    // revived; from then on a pen lays only when a product leaves its stack.
    // Drawing plays no part in it, and would make the window's warm-up minutes long.
    const bool collect = f.render && f.render->settings().collect;
    if (f.render) f.render->settings().collect = false;
    double warmup = 30 + WarmUntilStacksFull(f, sell);
    if (f.render) f.render->settings().collect = collect;
    // A drawn run first plays some seconds drawn (FARM_DRAWN_WARMUP_S, 10 by
    // default), so what is drawn the first time (a label's first layout, a
    // sprite's first rasterizing) stays out of the measured minute.
    const char* drawn = std::getenv("FARM_DRAWN_WARMUP_S");
    const int drawnWarmup = drawn ? std::atoi(drawn) : (collect ? 10 : 0);
    for (int i = 0; i < drawnWarmup; ++i, ++warmup) {
      f.Run(1);
      if (sell) CollectLandedGold();
    }
    state.counters["warmup_s"] = warmup;
    farm::bench::FrameTimes times;
    DriverShare share;
    const bool split = eng::DriverClock::enabled();
    const long allocs0 = farm::bench::Allocations();
    const farm::UserDataManager* udm = farm::UserDataManager::instance();
    const int64_t saves0 = udm->saveCount(), encodes0 = udm->encodeCount(), flushes0 = udm->flushCount();
    const farm::AnimalManager* animals0 = farm::AnimalManager::instance();
    const int laid0 = animals0->productsLaid, taken0 = animals0->productsTaken;
    const farm::GoldThrowManager* gold = farm::GoldThrowManager::Find();
    const int sales0 = gold ? gold->sales : 0;
    farm::bench::TraceAllocations(true);
    int frame = 0;
    for (auto _ : state) {
      times.Time([&] {
        if (split)
          share.Time([&] { f.Frame(); });
        else
          f.Frame();
      });
      if (sell && ++frame % 60 == 0) CollectLandedGold();
    }
    farm::bench::TraceAllocations(false);
    const long allocs = farm::bench::Allocations() - allocs0;
    farm::bench::WriteAllocationTrace();
    times.Report(state, true);
    share.Report(state);
    state.counters["record_saves"] = static_cast<double>(udm->saveCount() - saves0);
    state.counters["record_encodes"] = static_cast<double>(udm->encodeCount() - encodes0);
    state.counters["record_flushes"] = static_cast<double>(udm->flushCount() - flushes0);
    // What moved in the minute: products laid and taken from the stacks, sales.
    state.counters["laid"] = animals0->productsLaid - laid0;
    state.counters["taken"] = animals0->productsTaken - taken0;
    state.counters["sales"] = gold ? gold->sales - sales0 : 0;
    state.counters["allocs/frame"] = static_cast<double>(allocs) / static_cast<double>(std::max<size_t>(1, times.count()));
    int animals = 0, resting = 0, workers = 0, customers = 0;
    for (const auto& h : farm::AnimalManager::instance()->houses())
      if (farm::AnimalHouse* house = h.get()) {
        animals += house->GetAnimalCount();
        resting += house->stack ? house->stack->GetStackAmount() : 0;
      }
    for (farm::WorkerCenter* c : f.scene.FindObjectsOfType<farm::WorkerCenter>()) workers += c->GetWorkerCount();
    for (farm::FacilityFactory* fac : f.scene.FindObjectsOfType<farm::FacilityFactory>()) {
      farm::FactoryInventory* inv = fac->inventory.get();
      if (!inv) continue;
      resting += static_cast<int>(inv->productAllocList.size());
      if (auto* store = dynamic_cast<farm::FactoryStorePeople*>(inv)) customers += store->queueLength();
    }
    state.counters["animals"] = animals;
    state.counters["workers"] = workers;
    state.counters["customers"] = customers;
    state.counters["resting"] = resting;
    if (f.render) {
      state.counters["draw_calls"] = f.render->stats().drawCalls;  // the last frame's 3D pass
      state.counters["instances"] = f.render->stats().renderers;
      state.counters["rebuilt"] = f.render->stats().rebuilt;  // the last frame's renderers built again
    }
  }
  std::filesystem::remove_all(dir);
}

void BM_LateFarmHeadless(benchmark::State& state) {
  farm::bench::BenchFarmOptions o;
  o.backend = std::make_unique<eng::NullBackend>();
  o.collect = false;
  Measure(state, std::move(o), "late-headless");
}
BENCHMARK(BM_LateFarmHeadless)->Unit(benchmark::kMicrosecond)->Iterations(3600);

// The same with the farmer selling at a counter: goods, customers and gold keep flowing.
void BM_LateFarmSelling(benchmark::State& state) {
  farm::bench::BenchFarmOptions o;
  o.backend = std::make_unique<eng::NullBackend>();
  o.collect = false;
  Measure(state, std::move(o), "late-selling", true);
}
BENCHMARK(BM_LateFarmSelling)->Unit(benchmark::kMicrosecond)->Iterations(3600);

void BM_LateFarmWindow(benchmark::State& state) {
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    state.SkipWithError("no display (run under xvfb-run)");
    return;
  }
  std::string why;
  eng::GlWindow::Options wo;
  wo.hidden = true;
  wo.vsync = false;
  auto window = eng::GlWindow::Create(wo, &why);
  auto backend = window ? eng::GlBackend::Create(window->es(), &why) : nullptr;
  if (!backend) {
    state.SkipWithError(why.c_str());
    return;
  }
  int w = 0, h = 0;
  window->DrawableSize(w, h);
  eng::Screen::width = w;
  eng::Screen::height = h;
  farm::bench::BenchFarmOptions o;
  o.backend = std::move(backend);
  eng::DriverClock::SetEnabled(true);
  Measure(state, std::move(o), "late-window");
  eng::DriverClock::SetEnabled(false);
  window.reset();
  SDL_Quit();
}
BENCHMARK(BM_LateFarmWindow)->Unit(benchmark::kMicrosecond)->Iterations(3600);

}  // namespace

BENCHMARK_MAIN();
