// The game's own start-up, pointed at a local collector through the
// environment, as a developer runs it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

#include "core/game_manager.h"
#include "game/game_startup.h"
#include "game/farm_game.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_util.h"
#include "services_fixture.h"

using services_test::Server;

namespace {

struct EnvVar {
  const char* name;
  EnvVar(const char* n, const std::string& v) : name(n) { ::setenv(n, v.c_str(), 1); }
  ~EnvVar() { ::unsetenv(name); }
};

// One launch of the whole game: build, start, frames until play starts, exit.
bool RunGame(const std::string& dataDir, double extraSeconds = 0) {
  eng::Time::Reset();
  eng::Scene scene;
  eng::Scene::SetActive(&scene);
  farm::GameOptions opts;
  opts.dataDir = dataDir;
  std::string err;
  bool built = farm::BuildGame(scene, opts, &err);
  EXPECT_TRUE(built) << err;
  bool completed = false;
  if (built) {
    eng::FrameLoop loop(scene);
    farm::QuillmoorUtil::OnGameStart();
    farm::GameStartup::OnGameStart();
    double t = 0;
    for (int i = 0; i < 60 * 5 && !completed; ++i) {
      t += 1.0 / 60;
      loop.Frame(1.0f / 60, t);
      completed = farm::GameManager::instance()->loadCompleted();
    }
    for (int i = 0; i < static_cast<int>(extraSeconds * 60); ++i) {
      t += 1.0 / 60;
      loop.Frame(1.0f / 60, t);
    }
    scene.Quit();  // a short run: the exit waits for the start event's answer
  }
  farm::ShutdownGame();
  eng::Scene::SetActive(nullptr);
  farm::ResetAllSingletonsForNewRun();
  return completed;
}

TEST(StartupEvents, FirstRunThenNextRunAndOfflineStartsArriveLater) {
  std::string dir = services_test::TempDir("startup");
  Server server;
  EnvVar url("FARM_EVENT_SERVER_URL", server.Url());
  EnvVar key("FARM_EVENT_KEY", services_test::kEventKey);

  ASSERT_TRUE(RunGame(dir));
  ASSERT_EQ(server.c->count(), 1u);
  EXPECT_EQ(server.c->received()[0].key, "GameStartFirst");
  EXPECT_EQ(server.c->received()[0].kind, "first");

  ASSERT_TRUE(RunGame(dir));
  ASSERT_EQ(server.c->count(), 2u);
  EXPECT_EQ(server.c->received()[1].key, "GameStart");
  const std::string user = server.c->received()[0].userKey;
  EXPECT_EQ(server.c->received()[1].userKey, user);

  server.Down();
  ASSERT_TRUE(RunGame(dir));  // offline: its GameStart is kept

  server.Up();
  ASSERT_TRUE(RunGame(dir, 11));  // online again: its own GameStart, then the kept one at the 10 s check
  auto got = server.c->received();
  ASSERT_EQ(got.size(), 2u);
  // The frames here outrun the wall clock, so both posts are under way at
  // once and may arrive either way round.
  if (got[0].kind == "resend") std::swap(got[0], got[1]);
  EXPECT_EQ(got[0].key, "GameStart");
  EXPECT_EQ(got[0].kind, "first");
  EXPECT_EQ(got[1].key, "GameStart");
  EXPECT_EQ(got[1].kind, "resend");
  EXPECT_EQ(got[1].userKey, user);
  std::filesystem::remove_all(dir);
}

}  // namespace
