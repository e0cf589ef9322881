// How a run ends: quit signals as an orderly quit, and failures the run cannot
// go past (headless: the run ends; in a window: the reason and a Quit button).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "platform/app/application.h"
#include "platform/app/failure_panel.h"
#include "platform/core/game_object.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/gl_driver.h"

using namespace eng;

namespace {

struct QuitSeen : Component {
  bool* seen = nullptr;
  void OnApplicationQuit() override { *seen = true; }
};

// The signal arrives from outside in the middle of a long run; the run must
// end as a quit does: the quit hook, the scene's quit, exit status 0.
TEST(AppExit, TermAndIntAreAnOrderlyQuit) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    pid_t pid = fork();
    if (pid == 0) {
      AppOptions o;
      o.headless = true;
      o.seconds = 1e6;
      Application app(o);
      bool hookRan = false, sceneQuit = false;
      Application::Hooks hooks;
      hooks.start = [&](Application& a) { a.scene().Create("q")->AddComponent<QuitSeen>()->seen = &sceneQuit; };
      hooks.frame = [&](Application& a) {
        if (a.frames() == 30) kill(getpid(), sig);
      };
      hooks.quit = [&](Application&) { hookRan = true; };
      int rc = app.Run(hooks);
      _exit(rc == Application::kOk && hookRan && sceneQuit && app.frames() < 100 ? 0 : 3);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status)) << "killed by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 0);
  }
}

TEST(AppExit, AFailureEndsAHeadlessRunWithTheFailedStatus) {
  AppOptions o;
  o.headless = true;
  o.seconds = 60;
  Application app(o);
  bool quitHook = false;
  Application::Hooks hooks;
  hooks.frame = [&](Application& a) {
    if (a.frames() == 5) Application::Fail("tables/A.csv:3: column B: not a number");
    if (a.frames() == 6) Application::Fail("a later failure does not replace the first");
  };
  hooks.quit = [&](Application&) { quitHook = true; };
  EXPECT_EQ(app.Run(hooks), Application::kFailed);
  EXPECT_EQ(app.frames(), 6);
  EXPECT_TRUE(quitHook);
  EXPECT_EQ(Application::failure(), "tables/A.csv:3: column B: not a number");
}

TEST(AppExit, TheFailurePanelSaysWhyAndItsButtonQuits) {
  Scene scene;
  Scene::SetActive(&scene);
  bool quit = false;
  ShowFailurePanel(scene, nullptr, "cannot write prefs.sqlite3", [&] { quit = true; });
  ASSERT_NE(scene.GetSystem<UISystem>(), nullptr);
  bool said = false;
  for (Text* t : scene.FindObjectsOfType<Text>()) said = said || t->text == "cannot write prefs.sqlite3";
  EXPECT_TRUE(said);
  Button* button = scene.FindObjectOfType<Button>();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->Click());
  EXPECT_TRUE(quit);
  Scene::SetActive(nullptr);
}

// In a window the run goes on with the reason on screen until the player
// presses Quit; then it ends with the failed status.
TEST(AppExit, AWindowKeepsTheFailureOnScreenUntilQuit) {
  if (!std::getenv("DISPLAY")) GTEST_SKIP() << "no display";
  AppOptions o;
  o.width = 270;
  o.height = 480;
  o.seconds = 30;
  Application app(o);
  int64_t failedAt = -1;
  Application::Hooks hooks;
  hooks.start = [&](Application&) { Application::Fail("the store cannot be written"); };
  hooks.frame = [&](Application& a) {
    if (failedAt < 0) {
      failedAt = a.frames();
      farm::test::PinGlDriver();
    }
    if (a.frames() == failedAt + 10) {
      if (Button* b = a.scene().FindObjectOfType<Button>()) b->Click();
    }
  };
  int rc = app.Run(hooks);
  if (!app.usesGl()) GTEST_SKIP() << "no window could be opened";
  EXPECT_EQ(rc, Application::kFailed);
  EXPECT_GE(app.frames(), 10) << "the window closed before the player could read why";
  EXPECT_LT(app.frames(), 60) << "the Quit button did not end the run";
}

}  // namespace
