// The farm program: command line, then the game in a window or headless.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "autoplay/autoplay.h"
#include "autoplay/autoplay_report.h"
#include "characters/player_look.h"
#include "game/game_startup.h"
#include "game/farm_game.h"
#include "game/game_identity.h"
#include "game/late_farm.h"
#include "platform/app/app_options.h"
#include "platform/app/application.h"
#include "platform/time/startup_timing.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_util.h"
#include "stage/scene_loader.h"
#include "ui/ui_manager.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include "characters/player.h"
#include "platform/core/ref.h"
#endif

namespace {

#ifdef __EMSCRIPTEN__
// The page keeps the saves here (IndexedDB, mounted before main runs).
constexpr const char* kWebDataDir = "/save";
// How often, in game seconds, the bot's progress goes to the page's console.
constexpr double kWebProgressSeconds = 10.0;
#endif

// What the run keeps between main and the end of the run. In the browser main
// returns into the page's loop long before the run ends, so it lives on the heap.
struct Program {
  eng::AppOptions opts;
  bool startFailed = false;
  bool reportFailed = false;
  eng::Application::Hooks hooks;
  std::unique_ptr<eng::Application> app;
#ifdef __EMSCRIPTEN__
  eng::Ref<farm::Player> player;
#endif
};

#ifdef __EMSCRIPTEN__
Program* g_program = nullptr;
#endif

int AfterRun(Program& p, int rc) {
  // A run whose last flush failed lost progress: that is not a success.
  if (!farm::ShutdownGame() && rc == 0) rc = 1;
  if (!eng::Application::failure().empty()) std::fprintf(stderr, "farm: %s\n", eng::Application::failure().c_str());
  if (p.startFailed) return 1;
  if (p.reportFailed && rc == 0) rc = 1;
  return rc;
}

}  // namespace

#ifdef __EMSCRIPTEN__
// What the page's tests read: the run's report with the farmer's position added.
extern "C" EMSCRIPTEN_KEEPALIVE const char* farm_web_state() {
  static std::string text;
  if (!g_program || !g_program->app) return "{}";
  eng::Application& a = *g_program->app;
  farm::RunSummary run;
  run.gameSeconds = a.simulatedSeconds();
  run.frames = a.frames();
  run.frameStats = &a.frameStats();
  run.scene = &a.scene();
  text = farm::AutoplayReportJson(run);
  if (farm::Player* p = g_program->player.get()) {
    const eng::Vec3 pos = p->transform()->position();
    const size_t end = text.rfind('}');
    if (end != std::string::npos)
      text.insert(end, ",\n  \"player\": [" + std::to_string(pos.x) + ", " + std::to_string(pos.y) + ", " +
                           std::to_string(pos.z) + "]\n");
  }
  return text.c_str();
}
#endif

int main(int argc, char** argv) {
  farm::RegisterGameIdentity();  // the engine's messages and the window already use the name
  // A farm for measuring, written into DIR, instead of a run.
  if (argc == 3 && std::string(argv[1]) == "--make-late-farm") {
    farm::LateFarmCounts made;
    std::string why;
    if (!farm::MakeLateFarm(argv[2], &why, &made)) {
      std::fprintf(stderr, "farm: %s\n", why.c_str());
      return 1;
    }
    std::printf("late farm in %s: %d stages, %d animals, %d workers, %d goods in the stores\n", argv[2], made.stagesOpen,
                made.animals, made.workers, made.goods);
    return 0;
  }
  Program& program = *new Program();
#ifdef __EMSCRIPTEN__
  g_program = &program;
#endif
  eng::AppOptions& opts = program.opts;
  std::string error;
  if (!eng::ParseAppOptions(argc, argv, opts, error)) {
    std::fprintf(stderr, "farm: %s\n(farm --help lists the options)\n", error.c_str());
    return 2;
  }
  if (opts.help) {
    std::fputs(eng::AppUsage("farm").c_str(), stdout);
    std::fputs("  --make-late-farm DIR a late-game farm for measuring, saved in DIR (alone)\n", stdout);
    return 0;
  }
#ifdef __EMSCRIPTEN__
  if (opts.dataDir.empty()) opts.dataDir = kWebDataDir;
#endif
  if (!opts.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(opts.dataDir, ec);
    if (ec || !std::filesystem::is_directory(opts.dataDir)) {
      std::fprintf(stderr, "farm: --data-dir %s is not a usable directory\n", opts.dataDir.c_str());
      return 2;
    }
  }

  program.app = std::make_unique<eng::Application>(opts);
  eng::Application& app = *program.app;
  bool& startFailed = program.startFailed;
  eng::Application::Hooks& hooks = program.hooks;
  hooks.start = [&](eng::Application& a) {
    farm::GameOptions game;
    game.dataDir = opts.dataDir;
    game.assetsDir = opts.assetsDir;
    game.render = a.render();
    std::string why;
    bool built = false;
    {
      eng::StartupTiming::Scope timing("game build");
      built = farm::BuildGame(a.scene(), game, &why);
    }
    if (built) {
      eng::StartupTiming::Scope timing("farm scene");
      built = farm::LoadFarmScene(a.scene(), farm::DefaultFarmScenePath(), &why);
    }
    if (!built) {
      eng::Application::Fail(why);
      startFailed = true;
      return;
    }
    if (!opts.popup.empty() && !farm::OpenPopupOnLoad(opts.popup, &why)) {
      std::fprintf(stderr, "farm: %s\n", why.c_str());
      startFailed = true;
      a.RequestQuit();
      return;
    }
    eng::StartupTiming::Scope timing("player, camera, start-up chain");
    farm::Player* player = farm::CreatePlayer(a.scene());
#ifdef __EMSCRIPTEN__
    program.player = player;
#endif
    farm::CreateGameCamera(a.scene(), player);
    if (opts.autoplay) farm::Autoplay::Create(a.scene());
    if (!opts.reportPath.empty()) farm::AddRunRecorder(a.scene());
    farm::QuillmoorUtil::OnGameStart();
    farm::GameStartup::OnGameStart();
  };
  bool& reportFailed = program.reportFailed;
#ifdef __EMSCRIPTEN__
  if (opts.autoplay) {
    // The page has no report file: the bot's progress goes to the console.
    hooks.frame = [next = kWebProgressSeconds](eng::Application& a) mutable {
      if (a.simulatedSeconds() < next) return;
      next += kWebProgressSeconds;
      farm::RunSummary run;
      run.gameSeconds = a.simulatedSeconds();
      run.frames = a.frames();
      run.frameStats = &a.frameStats();
      run.scene = &a.scene();
      std::string json = farm::AutoplayReportJson(run);
      std::replace(json.begin(), json.end(), '\n', ' ');  // one console line
      std::printf("autoplay progress %s\n", json.c_str());
    };
  }
  hooks.ended = [&program](eng::Application&, int rc) {
    const int code = AfterRun(program, rc);
    std::printf("run ended: %d\n", code);
    std::fflush(stdout);
    EM_ASM({ if (Module.onRunEnded) Module.onRunEnded($0); }, code);
  };
#endif
  hooks.quit = [&](eng::Application& a) {
    if (startFailed) return;
    // Posts still in flight get a short real-time grace, so a short run delivers.
    if (auto* events = farm::QuillmoorEvent::Find()) events->FlushOnExit();
    // Written while the farm still exists: the report reads the managers.
    if (!opts.reportPath.empty() && a.frames() > 0) {
      farm::RunSummary run;
      run.gameSeconds = a.simulatedSeconds();
      run.frames = a.frames();
      run.frameStats = &a.frameStats();
      run.scene = &a.scene();
      std::string why;
      if (!farm::WriteAutoplayReport(opts.reportPath, run, &why)) {
        std::fprintf(stderr, "farm: could not write the report to %s: %s\n", opts.reportPath.c_str(), why.c_str());
        reportFailed = true;
      } else if (opts.headless) {
        std::printf("%s\n", farm::AutoplayReportJson(run).c_str());
      }
    }
  };
  int rc = AfterRun(program, app.Run(hooks));
  delete &program;
  return rc;
}
