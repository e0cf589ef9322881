#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "core/game_manager.h"
#include "game/game_startup.h"
#include "stage/game_play_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "game/farm_game.h"
#include "platform/core/frame_loop.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"
#include "support/scratch_dir.h"
#include "ui/ui_manager.h"

namespace {

std::string TempDir(const std::string& tag) {
  return farm::test::TempScratchDir("farm-startup-" + tag);
}

// One launch: build, run frames until play starts (or a limit), quit.
struct Launch {
  bool completed = false;
  int lv = -1;
  bool coverDuringLoad = false;
  std::string notice;
};

Launch RunLaunch(const std::string& dataDir, double seconds = 3.0, const std::string& assets = "",
                 std::string* loadingMessage = nullptr) {
  Launch out;
  eng::Time::Reset();
  eng::Scene scene;
  eng::Scene::SetActive(&scene);
  farm::GameOptions opts;
  opts.dataDir = dataDir;
  opts.assetsDir = assets;
  std::string err;
  EXPECT_TRUE(farm::BuildGame(scene, opts, &err)) << err;
  eng::FrameLoop loop(scene);
  farm::GameStartup::OnGameStart();
  out.coverDuringLoad = farm::UIManager::instance()->loadingCoverShown();
  double t = 0;
  for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
    t += 1.0 / 60;
    loop.Frame(1.0f / 60, t);
    if (farm::GameManager::instance()->loadCompleted()) break;
  }
  out.completed = farm::GameManager::instance()->loadCompleted();
  out.lv = farm::UserDataManager::instance()->Lv();
  if (loadingMessage) *loadingMessage = farm::UIManager::instance()->loadingMessage();
  out.notice = farm::UIManager::instance()->noticeShown() ? farm::UIManager::instance()->notice() : "";
  scene.Quit();
  farm::ShutdownGame();
  eng::Scene::SetActive(nullptr);
  // A new run in the same process: singletons may be created again.
  farm::ResetAllSingletonsForNewRun();
  return out;
}

TEST(Startup, FirstLaunchCreatesPlayerAndSecondLoadsIt) {
  std::string dir = TempDir("two");
  Launch first = RunLaunch(dir);
  EXPECT_TRUE(first.coverDuringLoad);
  ASSERT_TRUE(first.completed);
  EXPECT_EQ(first.lv, 1);

  eng::KeyValueStore probe;
  std::string err;
  ASSERT_TRUE(probe.Open(dir, &err)) << err;
  EXPECT_FALSE(probe.GetString("GameData").empty());
  EXPECT_EQ(probe.GetInt("ABTestData"), 1);
  probe.Close();

  Launch second = RunLaunch(dir);
  ASSERT_TRUE(second.completed);
  EXPECT_EQ(second.lv, 1);
}

TEST(Startup, UnreadableSaveBootsToPlayKeepsTheTextAndTellsThePlayer) {
  std::string dir = TempDir("corrupt");
  {
    eng::KeyValueStore s;
    std::string err;
    ASSERT_TRUE(s.Open(dir, &err)) << err;
    s.SetString("GameData", "this is not a save");
    ASSERT_TRUE(s.Close(&err)) << err;
  }
  Launch l = RunLaunch(dir);
  ASSERT_TRUE(l.completed);
  EXPECT_EQ(l.lv, 1);
  EXPECT_FALSE(l.notice.empty());
  eng::KeyValueStore probe;
  std::string err;
  ASSERT_TRUE(probe.Open(dir, &err)) << err;
  bool kept = false;
  for (int n = 1; n < 5; ++n)
    if (probe.GetString("GameDataCorrupt." + std::to_string(n)) == "this is not a save") kept = true;
  EXPECT_TRUE(kept);
  probe.Close();
}

TEST(Startup, DataErrorKeepsCoverUpAndSaysWhy) {
  // A copy of the shipped assets with one broken table.
  std::string assets = TempDir("assets");
  std::filesystem::copy(FARM_SOURCE_DIR "/assets", assets, std::filesystem::copy_options::recursive);
  {
    std::FILE* f = std::fopen((assets + "/tables/TableStage.csv").c_str(), "a");
    ASSERT_NE(f, nullptr);
    std::fputs("x,1,1,1,1\n", f);
    std::fclose(f);
  }
  std::string message;
  Launch l = RunLaunch(TempDir("broken"), 3.0, assets, &message);
  EXPECT_FALSE(l.completed);
  EXPECT_NE(message.find("TableStage.csv"), std::string::npos) << message;
}

}  // namespace
