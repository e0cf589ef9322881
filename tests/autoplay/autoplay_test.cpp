// The bot on the small test farm: it picks up the starting gold, pays into
// the cheapest lock it can afford, standing on the pad until it opens, and
// the run's report carries what the farm got to.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <utility>

#include "autoplay/autoplay.h"
#include "autoplay/autoplay_report.h"
#include "data/user_data_manager.h"
#include "factory/gold_drop.h"
#include "platform/app/frame_stats.h"
#include "stage/facility.h"
#include "stage/stage_init_gold.h"
#include "support/headless_world.h"

namespace {

using farm::test::HeadlessWorld;

bool Unlocked(int index) {
  const auto rec = farm::UserDataManager::instance()->GetStageObjectInfo(index);
  return rec && rec->state == 1;
}

TEST(Autoplay, CollectsTheStartingGoldAndOpensTheFirstBuilding) {
  HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  farm::Autoplay* bot = farm::Autoplay::Create(w.scene());
  ASSERT_NE(bot, nullptr);

  // The pile (500) first, then the hen house (100); the shed (1000) is out of reach.
  ASSERT_TRUE(w.RunUntil([] { return Unlocked(1001); }, 20)) << "the gold pile was never picked up";
  ASSERT_TRUE(w.RunUntil([] { return Unlocked(1002); }, 30)) << "the hen house never opened";
  EXPECT_EQ(farm::UserDataManager::instance()->Gold(), 400);
  // The hen house's starting hens also reveal the coop: the camera shows both first.
  EXPECT_TRUE(w.RunUntil([bot] { return bot->goalsDone() >= 2; }, 30));
  EXPECT_FALSE(Unlocked(1003));
  ASSERT_GE(bot->log().size(), 2u);
  EXPECT_EQ(bot->log().front().what, "go collect 1001");

  // The report of the run.
  eng::FrameStats stats;
  stats.Add(1.0);
  stats.Add(3.0);
  farm::RunSummary run;
  run.gameSeconds = w.seconds();
  run.frames = 1234;
  run.frameStats = &stats;
  run.scene = &w.scene();
  const std::string path = w.dataDir + "/report.json";
  std::string err;
  ASSERT_TRUE(farm::WriteAutoplayReport(path, run, &err)) << err;
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  const std::string j = text.str();
  for (const char* key : {"\"gameSeconds\"", "\"frames\": 1234", "\"level\"", "\"exp\"", "\"gold\": 400", "\"gem\"",
                          "\"stageNo\": 1", "\"unlocked\"", "\"tutorial\"", "\"frameMs\"", "\"median\"", "\"p99\"",
                          "\"max\": 3", "\"bot\"", "\"goalsDone\""})
    EXPECT_NE(j.find(key), std::string::npos) << key << " missing in\n" << j;
  const size_t at = j.find("\"unlocked\"");
  const std::string unlocked = j.substr(at, j.find(']', at) - at);
  EXPECT_NE(unlocked.find("1001"), std::string::npos);
  EXPECT_NE(unlocked.find("1002"), std::string::npos);
}

TEST(Autoplay, ReportWrittenAfterTheSceneIsGoneKeepsTheGame) {
  farm::ClearRunSnapshot();
  {
    HeadlessWorld w;
    ASSERT_TRUE(w.Start()) << w.error;
    farm::Autoplay::Create(w.scene());
    ASSERT_TRUE(w.RunUntil([] { return Unlocked(1001); }, 20));
  }  // the world quits and tears down here
  farm::RunSummary run;
  run.frames = 5;
  const std::string j = farm::AutoplayReportJson(run);
  EXPECT_NE(j.find("\"gold\": 500"), std::string::npos) << j;
  EXPECT_NE(j.find("1001"), std::string::npos) << j;
  EXPECT_NE(j.find("\"goalsDone\": 1"), std::string::npos) << j;
  farm::ClearRunSnapshot();
}

// One bell at a counter serves a queue: the timeline's sales are the customers
// served, as in the report's top line, live and after the scene is gone.
TEST(Autoplay, TimelineSalesAreTheReportsSales) {
  farm::ClearRunSnapshot();
  auto lastSampleSales = [](const std::string& text) {
    const nlohmann::json j = nlohmann::json::parse(text);
    EXPECT_FALSE(j["timeline"].empty()) << text;
    return std::make_pair(j["timeline"].back()["sales"].get<int>(), j["sales"].get<int>());
  };
  farm::RunSummary run;
  {
    HeadlessWorld w;
    ASSERT_TRUE(w.Start()) << w.error;
    farm::AddRunRecorder(w.scene());
    farm::UserDataManager::instance()->AddSellCount();
    farm::GoldThrowManager::instance()->sales += 3;
    w.Run(0.5);
    run.scene = &w.scene();
    EXPECT_EQ(lastSampleSales(farm::AutoplayReportJson(run)), std::make_pair(3, 3));
  }
  run.scene = nullptr;
  EXPECT_EQ(lastSampleSales(farm::AutoplayReportJson(run)), std::make_pair(3, 3));
  farm::ClearRunSnapshot();
}

TEST(Autoplay, ReportWithoutAFileSaysSo) {
  farm::ClearRunSnapshot();
  farm::RunSummary run;
  std::string err;
  EXPECT_FALSE(farm::WriteAutoplayReport("/nonexistent-dir/for/sure/report.json", run, &err));
  EXPECT_NE(err.find("report.json"), std::string::npos);
  // Without a game the numbers are zeros, still a whole object.
  const std::string j = farm::AutoplayReportJson(run);
  EXPECT_EQ(j.front(), '{');
  EXPECT_NE(j.find("\"unlocked\": []"), std::string::npos);
}

}  // namespace

namespace {

// The shipped farm with its own tables: the starting pile (150) pays for the
// hen house (30), the barn (40) and the factory (50), cheapest first.
TEST(Autoplay, OpensTheFirstBuildingsOfTheShippedFarm) {
  farm::test::HeadlessWorldOptions o;
  o.tablesDir = std::string(FARM_SOURCE_DIR) + "/assets/tables";
  o.scenePath = std::string(FARM_SOURCE_DIR) + "/assets/scenes/farm.json";
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  farm::Autoplay* bot = farm::Autoplay::Create(w.scene());
  const bool opened = w.RunUntil([] { return Unlocked(1002) && Unlocked(1003) && Unlocked(1004); }, 120);
  std::string log;
  for (const auto& e : bot->log()) log += std::to_string(e.t) + " " + e.what + "\n";
  ASSERT_TRUE(opened) << log;
  EXPECT_EQ(farm::UserDataManager::instance()->Gold(), 150 - 30 - 40 - 50);
  EXPECT_EQ(bot->goalsGivenUp(), 0) << log;
}

}  // namespace
