// Frames that contain a store flush, against those that don't: the whole game
// runs headless with the autoplay bot on a store in the temporary folder
// ($TMPDIR picks the disk), as the program's headless run does. The play timer
// flushes about once a second, the progress saves at most once per 10 s.
//
// Counters: the longest frame with a flush and without one, and the 99th
// percentile of each, in milliseconds of wall time.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "autoplay/autoplay.h"
#include "characters/player_look.h"
#include "core/game_manager.h"
#include "game/game_startup.h"
#include "game/farm_game.h"
#include "platform/app/application.h"
#include "platform/store/key_value_store.h"
#include "services/quillmoor_util.h"
#include "stage/scene_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[static_cast<size_t>(p * static_cast<double>(v.size() - 1))];
}

void BM_FramesWithAFlush(benchmark::State& state) {
  const double seconds = static_cast<double>(state.range(0));
  std::string dir = (std::filesystem::temp_directory_path() / "bench-flush-XXXXXX").string();
  if (!mkdtemp(dir.data())) {
    state.SkipWithError("no temporary folder");
    return;
  }
  std::vector<double> flushFrames, otherFrames;
  for (auto _ : state) {
    eng::AppOptions opts;
    opts.headless = true;
    opts.seconds = seconds;
    opts.dataDir = dir;
    opts.autoplay = true;
    eng::Application app(opts);
    eng::KeyValueStore& store = eng::KeyValueStore::Main();
    Clock::time_point last{};
    int64_t lastFlushes = 0;
    bool started = false;
    eng::Application::Hooks hooks;
    hooks.start = [&](eng::Application& a) {
      farm::GameOptions game;
      game.dataDir = dir;
      std::string why;
      if (!farm::BuildGame(a.scene(), game, &why) ||
          !farm::LoadFarmScene(a.scene(), farm::DefaultFarmScenePath(), &why)) {
        state.SkipWithError(why.c_str());
        a.RequestQuit();
        return;
      }
      farm::CreateGameCamera(a.scene(), farm::CreatePlayer(a.scene()));
      farm::Autoplay::Create(a.scene());
      farm::QuillmoorUtil::OnGameStart();
      farm::GameStartup::OnGameStart();
      started = true;
    };
    // The time between two frame hooks is one whole frame.
    hooks.frame = [&](eng::Application& a) {
      Clock::time_point now = Clock::now();
      int64_t flushes = store.flushCount();
      // The first seconds hold the start-up (tables, scene), not play.
      if (started && a.frames() > 120) {
        double ms = std::chrono::duration<double, std::milli>(now - last).count();
        (flushes != lastFlushes ? flushFrames : otherFrames).push_back(ms);
      }
      last = now;
      lastFlushes = flushes;
    };
    app.Run(hooks);
    farm::ShutdownGame();
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  state.counters["flush_frames"] = static_cast<double>(flushFrames.size());
  state.counters["flush_max_ms"] = Percentile(flushFrames, 1.0);
  state.counters["flush_p99_ms"] = Percentile(flushFrames, 0.99);
  state.counters["flush_median_ms"] = Percentile(flushFrames, 0.5);
  state.counters["other_max_ms"] = Percentile(otherFrames, 1.0);
  state.counters["other_p99_ms"] = Percentile(otherFrames, 0.99);
  state.counters["other_median_ms"] = Percentile(otherFrames, 0.5);
}
BENCHMARK(BM_FramesWithAFlush)->Arg(300)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
