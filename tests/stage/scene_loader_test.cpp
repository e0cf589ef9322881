// The scene file against the design tables: every mismatch is reported with
// the file and the key, and the shipped farm agrees with the shipped tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/table_data.h"
#include "data/table_data_manager.h"
#include "game/farm_game.h"
#include "stage/looks/stage_looks.h"
#include "stage/scene_loader.h"
#include "support/headless_world.h"

namespace farm {
namespace {

std::string Joined(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& e : v) s += e + "\n";
  return s;
}

bool Has(const std::vector<std::string>& errors, const std::string& needle) {
  for (const auto& e : errors)
    if (e.find(needle) != std::string::npos) return true;
  return false;
}

class SceneCheck : public ::testing::Test {
 protected:
  void SetUp() override {
    RegisterGamePrefabs();
    std::string why;
    ASSERT_TRUE(tables.LoadFrom(test::SupportDataPath("tables"), &why)) << why;
  }
  TableData tables;
};

TEST_F(SceneCheck, TestFarmMatchesItsTables) {
  SceneFile f;
  std::vector<std::string> errors;
  ASSERT_TRUE(ReadSceneFile(test::SupportDataPath("test_farm.json"), f, errors)) << Joined(errors);
  CheckSceneAgainstTables(f, tables, errors);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
}

TEST(SceneFile, ShippedFarmMatchesShippedTables) {
  RegisterGamePrefabs();
  TableData shipped;
  std::string why;
  ASSERT_TRUE(shipped.LoadFrom(TableDataManager::DefaultTablesDir(), &why)) << why;
  SceneFile f;
  std::vector<std::string> errors;
  ASSERT_TRUE(ReadSceneFile(DefaultFarmScenePath(), f, errors)) << Joined(errors);
  CheckSceneAgainstTables(f, shipped, errors);
  EXPECT_TRUE(errors.empty()) << Joined(errors);
  ASSERT_EQ(f.stages.size(), 3u);
  for (const SceneStageEntry& s : f.stages) EXPECT_TRUE(s.hasPlayerStart) << s.key;
}

TEST_F(SceneCheck, MismatchesNameFileAndKey) {
  // 4242 has no row; 1003 is carried by nothing; 2001 sits on the wrong stage;
  // 1002 is placed twice; a pile without gold; a prefab nobody registered.
  const char* text = R"({"stages": [
    {"stageNo": 1, "objects": [
      {"prefab": "Prefab/Stage/GoldPile", "index": 1001, "position": [0, 0]},
      {"prefab": "Prefab/Stage/HenHouse", "index": 4242, "position": [1, 0]},
      {"prefab": "Prefab/Stage/HenHouse", "index": 1002, "position": [2, 0]},
      {"prefab": "Prefab/Stage/HenHouse", "index": 1002, "position": [3, 0]},
      {"prefab": "Prefab/Stage/Nothing", "index": 1004, "position": [4, 0]},
      {"prefab": "Prefab/Stage/PigPen", "index": 2001, "position": [5, 0]}
    ]},
    {"stageNo": 7}
  ]})";
  SceneFile f;
  std::vector<std::string> errors;
  ASSERT_TRUE(ParseSceneText(text, "scenes/bad.json", f, errors)) << Joined(errors);
  CheckSceneAgainstTables(f, tables, errors);
  const std::string all = Joined(errors);
  EXPECT_TRUE(Has(errors, "scenes/bad.json: stages[0].objects[1].index: 4242 has no row in TableStageObject.csv")) << all;
  EXPECT_TRUE(Has(errors, "scenes/bad.json: stages: TableStageObject.csv row 1003")) << all;
  EXPECT_TRUE(Has(errors, "stages[0].objects[5].index: 2001 belongs to stage 2")) << all;
  EXPECT_TRUE(Has(errors, "stages[0].objects[3].index: 1002 is placed already at stages[0].objects[2]")) << all;
  EXPECT_TRUE(Has(errors, "stages[0].objects[0].amount")) << all;
  EXPECT_TRUE(Has(errors, "stages[0].objects[4].prefab: no prefab \"Prefab/Stage/Nothing\"")) << all;
  EXPECT_TRUE(Has(errors, "stages[1].stageNo: stage 7 has no row in TableStage.csv")) << all;
  EXPECT_TRUE(Has(errors, "TableStage.csv stage 2 has no stage in the scene")) << all;
}

TEST(SceneFile, BadTextIsReportedWithItsKey) {
  struct Case {
    const char* text;
    const char* expect;
  } cases[] = {
      {"{\"stages\": [", "bad.json: "},
      {"{\"stage\": []}", "bad.json: (top).stage: unknown key"},
      {"{\"stages\": [{\"stageNo\": 1, \"objects\": [{\"prefab\": \"P\", \"index\": 1.5, \"position\": [0, 0]}]}]}",
       "bad.json: stages[0].objects[0].index: not a whole number"},
      {"{\"stages\": [{\"stageNo\": 1, \"objects\": [{\"prefab\": \"P\", \"position\": [0]}]}]}",
       "bad.json: stages[0].objects[0].position: not a list of 2 or 3 numbers"},
      {"{\"stages\": [{\"objects\": []}]}", "bad.json: stages[0].stageNo: missing"},
      {"{\"stages\": [{\"stageNo\": 1, \"obstacles\": [{\"look\": \"castle\", \"position\": [0, 0]}]}]}",
       "bad.json: stages[0].obstacles[0].look: unknown look \"castle\""},
  };
  for (const Case& c : cases) {
    SceneFile f;
    std::vector<std::string> errors;
    EXPECT_FALSE(ParseSceneText(c.text, "bad.json", f, errors)) << c.text;
    EXPECT_TRUE(Has(errors, c.expect)) << c.text << "\n" << Joined(errors);
  }
}

TEST(SceneFile, AMismatchStopsTheBuildAndSaysWhere) {
  const std::string bad = test::FreshDataDir("scene") + "/bad.json";
  std::FILE* fp = std::fopen(bad.c_str(), "w");
  ASSERT_NE(fp, nullptr);
  std::fputs(R"({"stages": [{"stageNo": 1, "objects": [{"prefab": "Prefab/Stage/HenHouse", "index": 9999, "position": [0, 0]}]}]})",
             fp);
  std::fclose(fp);
  test::HeadlessWorldOptions o;
  o.scenePath = bad;
  test::HeadlessWorld w(o);
  EXPECT_FALSE(w.built());
  EXPECT_NE(w.error.find(bad + ": stages[0].objects[0].index: 9999 has no row"), std::string::npos) << w.error;
}

}  // namespace
}  // namespace farm
