/*
 * Covers command-line parsing, a headless run of the application and frame-time statistics. The
 * parsing tests share a helper that adds the program name, then check either the filled options or
 * the error text. The run test passes start, frame and quit hooks that write to local variables by
 * reference, and compares what they recorded once Run has returned.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/app/app_options.h"
#include "platform/app/application.h"
#include "platform/core/game_object.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"

using namespace eng;

namespace {

// Takes args by value because it puts a program name in front, as in argv. No null pointer follows
// the last argument, so the count is the only end marker passed on.
bool Parse(std::vector<const char*> args, AppOptions& o, std::string& err) {
  args.insert(args.begin(), "farm");
  return ParseAppOptions(static_cast<int>(args.size()), args.data(), o, err);
}

TEST(AppOptions, GoodCommandLines) {
  AppOptions o;
  std::string err;
  // Mixes both ways of giving a value, "--seed=7" in one argument and "--seconds 30" in two.
  ASSERT_TRUE(Parse({"--headless", "--seconds", "30", "--seed=7", "--lang", "ko", "--data-dir", "d", "--autoplay",
                     "--report", "r.json", "--realtime"},
                    o, err))
      << err;
  EXPECT_TRUE(o.headless);
  EXPECT_DOUBLE_EQ(o.seconds, 30);
  EXPECT_TRUE(o.seedSet);
  EXPECT_EQ(o.seed, 7u);
  EXPECT_EQ(o.lang, "ko");
  EXPECT_EQ(o.dataDir, "d");
  EXPECT_TRUE(o.autoplay && o.realtime);
  EXPECT_EQ(o.reportPath, "r.json");

  AppOptions s;
  ASSERT_TRUE(Parse({"--screenshot", "a.png", "--at", "2.5", "--size", "270x480"}, s, err)) << err;
  EXPECT_EQ(s.screenshotPath, "a.png");
  EXPECT_DOUBLE_EQ(s.screenshotAt, 2.5);
  EXPECT_EQ(s.width, 270);
  EXPECT_EQ(s.height, 480);
}

TEST(AppOptions, BadCommandLinesSayWhy) {
  // Most rows break one rule: an unknown name, a missing or malformed value, a value out of range.
  // In the second screenshot row each value is fine alone, but 9 seconds lies past the end of a 3
  // second run.
  const std::vector<std::vector<const char*>> bad = {
      {"--frobnicate"},
      {"--seconds"},
      {"--seconds", "abc"},
      {"--seconds", "-3"},
      {"--seconds", "nan"},
      {"--seed", "-1"},
      {"--seed", "12x"},
      {"--lang", "fr"},
      {"--at", "2"},  // without --screenshot
      {"--screenshot", "a.png", "--at", "9", "--seconds", "3"},
      {"--size", "100"},
      {"--headless=yes"},
      {"extra"},
  };
  for (const auto& args : bad) {
    // Fresh for each row, so an error text left by the previous row cannot satisfy the check
    // below.
    AppOptions o;
    std::string err;
    EXPECT_FALSE(Parse(args, o, err)) << args[0];
    EXPECT_FALSE(err.empty()) << args[0];
  }
}

struct Counter : Component {
  int updates = 0;
  bool quitSeen = false;
  void Update() override { ++updates; }
  void OnApplicationQuit() override { quitSeen = true; }
};

TEST(Application, HeadlessRunsExactFramesAndQuitsInOrder) {
  AppOptions o;
  o.headless = true;
  o.seconds = 1.5;
  Application app(o);
  Counter* c = nullptr;
  std::vector<std::string> order;
  int frames = 0;
  // Negative means no frame has been seen yet, so the first frame has nothing to be compared with.
  double lastReal = -1;
  bool realMatches = true;
  Application::Hooks hooks;
  hooks.start = [&](Application& a) {
    order.push_back("start");
    c = a.scene().Create("c")->AddComponent<Counter>();
  };
  hooks.frame = [&](Application&) {
    ++frames;
    // In fast mode the real clock moves with the simulation.
    if (lastReal >= 0 && std::abs(Time::realtimeSinceStartup - lastReal - 1.0 / 60) > 1e-9) realMatches = false;
    lastReal = Time::realtimeSinceStartup;
  };
  hooks.quit = [&](Application&) {
    // The component's flag is still false only if this hook runs before the scene hears of the
    // quit. A missing component also gives "quit-late".
    order.push_back(c && !c->quitSeen ? "quit-before-scene" : "quit-late");
  };
  EXPECT_EQ(app.Run(hooks), 0);
  // 1.5 seconds in steps of 1/60 make 90 frames.
  EXPECT_EQ(app.frames(), 90);
  EXPECT_EQ(frames, 90);
  EXPECT_TRUE(realMatches);
  EXPECT_NEAR(app.simulatedSeconds(), 1.5, 1e-6);
  EXPECT_EQ(order, (std::vector<std::string>{"start", "quit-before-scene"}));
  EXPECT_EQ(app.frameStats().count(), 90u);
  EXPECT_GE(app.frameStats().p99(), app.frameStats().median());
  EXPECT_GE(app.frameStats().max(), app.frameStats().p99());
  EXPECT_EQ(Screen::width, 1080);
  EXPECT_EQ(Screen::height, 1920);
  ASSERT_NE(app.render(), nullptr);
  EXPECT_FALSE(app.render()->backend()->live());
}

TEST(FrameStats, Percentiles) {
  FrameStats s;
  // With samples 1 to 100 the median is 50, a real sample, not the 50.5 that averaging the middle
  // two would give.
  for (int i = 1; i <= 100; ++i) s.Add(i);
  EXPECT_DOUBLE_EQ(s.median(), 50);
  EXPECT_DOUBLE_EQ(s.p99(), 99);
  EXPECT_DOUBLE_EQ(s.max(), 100);
  FrameStats empty;
  EXPECT_DOUBLE_EQ(empty.p99(), 0);
}

}  // namespace
