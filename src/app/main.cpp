// The farm program: command line, then the game in a window or headless.
#include <cstdio>
#include <filesystem>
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
#include "services/quillmoor_event.h"
#include "services/quillmoor_util.h"
#include "stage/scene_loader.h"
#include "ui/ui_manager.h"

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
  eng::AppOptions opts;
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
  if (!opts.dataDir.empty()) {
    std::error_code ec;
    std::filesystem::create_directories(opts.dataDir, ec);
    if (ec || !std::filesystem::is_directory(opts.dataDir)) {
      std::fprintf(stderr, "farm: --data-dir %s is not a usable directory\n", opts.dataDir.c_str());
      return 2;
    }
  }

  eng::Application app(opts);
  bool startFailed = false;
  eng::Application::Hooks hooks;
  hooks.start = [&](eng::Application& a) {
    farm::GameOptions game;
    game.dataDir = opts.dataDir;
    game.assetsDir = opts.assetsDir;
    game.render = a.render();
    std::string why;
    if (!farm::BuildGame(a.scene(), game, &why) ||
        !farm::LoadFarmScene(a.scene(), farm::DefaultFarmScenePath(), &why)) {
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
    farm::Player* player = farm::CreatePlayer(a.scene());
    farm::CreateGameCamera(a.scene(), player);
    if (opts.autoplay) farm::Autoplay::Create(a.scene());
    if (!opts.reportPath.empty()) farm::AddRunRecorder(a.scene());
    farm::QuillmoorUtil::OnGameStart();
    farm::GameStartup::OnGameStart();
  };
  bool reportFailed = false;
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
  int rc = app.Run(hooks);
  // A run whose last flush failed lost progress: that is not a success.
  if (!farm::ShutdownGame() && rc == 0) rc = 1;
  if (!eng::Application::failure().empty()) std::fprintf(stderr, "farm: %s\n", eng::Application::failure().c_str());
  if (startFailed) return 1;
  if (reportFailed && rc == 0) rc = 1;
  return rc;
}
