#pragma once
// The whole shipped farm for a benchmark: the game built as the program builds
// it, the farm scene loaded, the farmer and the camera, headless 1/60 s frames.
//
//   farm::bench::BenchFarm f("pens");
//   if (!f.ok()) return state.SkipWithError(f.error.c_str());
//   f.Start();          // the start-up chain
//   f.Run(5);           // seconds of play
//   farm::bench::FrameTimes t;
//   for (auto _ : state) t.Time([&] { f.Frame(); });
//   t.Report(state);    // median_us, p99_us
//
// One farm at a time: it owns the active scene and the process-wide store.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <time.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "characters/player.h"
#include "characters/player_look.h"
#include "core/game_manager.h"
#include "core/scene_singleton.h"
#include "game/farm_game.h"
#include "game/game_startup.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/render/render_system.h"
#include "platform/time/time.h"
#include "presentation/camera_controller.h"
#include "stage/scene_loader.h"

namespace farm::bench {

// A fresh folder under the temp directory, unique per process and tag.
inline std::string TempDir(const std::string& tag) {
  auto p = std::filesystem::temp_directory_path() / ("farm-bench-" + tag + "-" + std::to_string(::getpid()));
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

struct BenchFarmOptions {
  std::string dataDir;      // "" = a fresh folder, removed afterwards
  bool withPlayer = true;   // the farmer and the following camera
  bool autoplay = false;    // the bot plays
  // A render system for the farm (the UI draws into it); none when null.
  std::unique_ptr<eng::RenderBackend> backend;
  bool collect = true;  // false: as the program's headless run, nothing collected
};

class BenchFarm {
 public:
  explicit BenchFarm(const std::string& tag, BenchFarmOptions o = BenchFarmOptions()) : options_(std::move(o)) {
    eng::Time::Reset();
    eng::Input::Reset();
    eng::Scene::SetActive(&scene);
    ownDir_ = options_.dataDir.empty();
    dir_ = ownDir_ ? TempDir(tag) : options_.dataDir;
    GameOptions go;
    go.dataDir = dir_;
    if (options_.backend) {
      render = scene.AddSystem(std::make_unique<eng::RenderSystem>(scene, std::move(options_.backend)));
      render->settings().collect = options_.collect;
      go.render = render;
    }
    if (!BuildGame(scene, go, &error) || !LoadFarmScene(scene, DefaultFarmScenePath(), &error)) return;
    if (options_.withPlayer) {
      player = CreatePlayer(scene);
      CreateGameCamera(scene, player);
    }
    if (options_.autoplay) Autoplay::Create(scene);
    loop_ = std::make_unique<eng::FrameLoop>(scene);
    built_ = true;
  }
  ~BenchFarm() {
    eng::Input::Reset();
    scene.Quit();
    ShutdownGame();
    eng::Scene::SetActive(nullptr);
    ResetAllSingletonsForNewRun();
    if (ownDir_) std::filesystem::remove_all(dir_);
  }
  BenchFarm(const BenchFarm&) = delete;
  BenchFarm& operator=(const BenchFarm&) = delete;

  bool ok() const { return built_; }
  const std::string& dataDir() const { return dir_; }

  // The start-up chain, then frames until the load is complete.
  void Start() {
    GameStartup::OnGameStart();
    for (int i = 0; i < 600 && !GameManager::instance()->loadCompleted(); ++i) Frame();
  }
  void Frame() {
    now_ += 1.0 / 60.0;
    loop_->Frame(1.0f / 60.0f, now_);
  }
  void Run(double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) Frame();
  }

  eng::Scene scene;
  Player* player = nullptr;
  eng::RenderSystem* render = nullptr;
  std::string error;

 private:
  BenchFarmOptions options_;
  std::unique_ptr<eng::FrameLoop> loop_;
  std::string dir_;
  bool ownDir_ = true;
  bool built_ = false;
  double now_ = 0;
};

// Wall time of single frames, for medians and tails that the mean hides, and
// the frame thread's own CPU time (a software GL driver rasterises elsewhere).
class FrameTimes {
 public:
  FrameTimes() {
    us_.reserve(1 << 20);
    cpu_.reserve(1 << 20);
  }
  // Never inlined, so a profiler can count the timed frames alone (callgrind's
  // --toggle-collect='*FrameTimes::Time*').
  template <class F>
  [[gnu::noinline]] void Time(F&& f) {
    const double c0 = ThreadCpuUs();
    const auto t0 = std::chrono::steady_clock::now();
    f();
    const auto t1 = std::chrono::steady_clock::now();
    const double c1 = ThreadCpuUs();
    if (us_.size() < us_.capacity()) {
      us_.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
      cpu_.push_back(c1 - c0);
    }
  }
  size_t count() const { return us_.size(); }
  double Percentile(double p) { return Percentile(us_, p); }
  double CpuPercentile(double p) { return Percentile(cpu_, p); }
  void Report(benchmark::State& state, bool cpu = false) {
    state.counters["median_us"] = Percentile(0.5);
    state.counters["p99_us"] = Percentile(0.99);
    if (cpu) {
      state.counters["cpu_median_us"] = CpuPercentile(0.5);
      state.counters["cpu_p99_us"] = CpuPercentile(0.99);
    }
  }

 private:
  static double ThreadCpuUs() {
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) * 1e6 + static_cast<double>(ts.tv_nsec) * 1e-3;
  }
  static double Percentile(std::vector<double>& v, double p) {
    if (v.empty()) return 0;
    const auto k = static_cast<long>(p * static_cast<double>(v.size() - 1));
    std::nth_element(v.begin(), v.begin() + k, v.end());
    return v[static_cast<size_t>(k)];
  }
  std::vector<double> us_;
  std::vector<double> cpu_;
};

}  // namespace farm::bench
