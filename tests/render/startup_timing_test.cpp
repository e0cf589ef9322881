#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "platform/app/app_options.h"
#include "platform/app/application.h"
#include "platform/time/startup_timing.h"

using namespace eng;

namespace {

int Row(const char* name) {
  for (int i = 0; i < StartupTiming::rowCount(); ++i)
    if (std::string(StartupTiming::row(i).name) == name) return i;
  return -1;
}

void Spend(double ms) { std::this_thread::sleep_for(std::chrono::microseconds(static_cast<int>(ms * 1000))); }

TEST(StartupTiming, PhasesNestAddUpByNameAndStopAtTheFirstFrame) {
  StartupTiming::Reset();
  {
    StartupTiming::Scope outer("outer");
    Spend(2);
    for (int i = 0; i < 2; ++i) {
      StartupTiming::Scope inner("inner");
      Spend(3);
    }
  }
  StartupTiming::Scope open("open at the first frame");
  Spend(1);
  StartupTiming::MarkFirstFrame();
  const double first = StartupTiming::firstFrameSeconds();
  {
    StartupTiming::Scope late("after the first frame");
    StartupTiming::Scope inner("inner");
    Spend(2);
  }
  StartupTiming::MarkFirstFrame();  // only the first counts

  const int outer = Row("outer"), inner = Row("inner");
  ASSERT_GE(outer, 0);
  ASSERT_GE(inner, 0);
  EXPECT_EQ(StartupTiming::row(outer).depth, 0);
  EXPECT_EQ(StartupTiming::row(inner).depth, 1);
  EXPECT_EQ(StartupTiming::row(inner).calls, 2);
  EXPECT_GE(StartupTiming::row(inner).seconds, 0.006);
  EXPECT_GE(StartupTiming::row(outer).seconds, StartupTiming::row(inner).seconds + 0.002);
  EXPECT_EQ(Row("after the first frame"), -1);
  EXPECT_EQ(StartupTiming::row(Row("open at the first frame")).calls, 0);
  EXPECT_EQ(StartupTiming::firstFrameSeconds(), first);
  EXPECT_GT(first, StartupTiming::beforeEngineSeconds());
  EXPECT_LT(first, StartupTiming::SinceStart());

  const std::string report = StartupTiming::Report();
  EXPECT_NE(report.find("first frame at"), std::string::npos) << report;
  EXPECT_NE(report.find("    inner"), std::string::npos) << report;  // indented under outer
  EXPECT_NE(report.find("(2 times)"), std::string::npos) << report;
}

TEST(StartupTiming, AHeadlessRunTimesItsStartAndMarksItsFirstFrame) {
  AppOptions o;
  o.headless = true;
  o.seconds = 0.1;
  Application app(o);
  Application::Hooks hooks;
  hooks.start = [](Application&) {
    StartupTiming::Scope timing("building");
    Spend(3);
  };
  const double before = StartupTiming::SinceStart();
  ASSERT_EQ(app.Run(hooks), Application::kOk);
  ASSERT_TRUE(StartupTiming::firstFrameMarked());
  const int start = Row("game start"), building = Row("building"), frame = Row("first frame");
  ASSERT_GE(start, 0);
  ASSERT_GE(building, 0);
  ASSERT_GE(frame, 0);
  EXPECT_EQ(StartupTiming::row(building).depth, 1);
  EXPECT_EQ(StartupTiming::row(frame).calls, 1);  // six frames ran; only the first is timed
  EXPECT_GE(StartupTiming::row(start).seconds, 0.003);
  EXPECT_GE(StartupTiming::firstFrameSeconds(),
            before + StartupTiming::row(start).seconds + StartupTiming::row(frame).seconds);
}

TEST(StartupTiming, TheProgramAsksForItByFlag) {
  std::vector<const char*> args = {"farm", "--headless", "--startup-timing"};
  AppOptions o;
  std::string err;
  ASSERT_TRUE(ParseAppOptions(static_cast<int>(args.size()), args.data(), o, err)) << err;
  EXPECT_TRUE(o.startupTiming);
  args = {"farm", "--startup-timing=yes"};
  EXPECT_FALSE(ParseAppOptions(static_cast<int>(args.size()), args.data(), o, err));
}

}  // namespace
