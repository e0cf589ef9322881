// Loading the design tables: the formats they accept and every kind of data
// error, each reported with its file, line and column.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "data/table_csv.h"
#include "data/table_data_manager.h"
#include "platform/app/application.h"
#include "platform/core/scene.h"
#include "table_test_support.h"

using namespace farm;
using tabletest::ScratchTables;
namespace fs = std::filesystem;

namespace {

TEST(TableLoad, BaseFixtureLoads) {
  TableData t;
  std::string err;
  ASSERT_TRUE(tabletest::LoadBase(t, &err)) << err;
  EXPECT_TRUE(t.loaded());
  // RFC 4180 quoting: commas and doubled quotes inside a cell.
  ASSERT_NE(t.GetItemInfo(301), nullptr);
  EXPECT_EQ(t.GetItemInfo(301)->Name, "Egg carton, \"large\"");
}

struct ErrorCase {
  const char* overlay;
  const char* removed;  // file deleted from the copy, or nullptr
  const char* message;
};

class TableLoadError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(TableLoadError, StopsWithFileLineAndColumn) {
  const ErrorCase& c = GetParam();
  ScratchTables scratch(std::string("err_") + (c.overlay[0] ? c.overlay : c.removed), c.overlay);
  if (c.removed) scratch.Remove(c.removed);
  TableData t;
  std::string err;
  EXPECT_FALSE(t.LoadFrom(scratch.dir(), &err, "assets/tables"));
  EXPECT_EQ(err, c.message);
  EXPECT_FALSE(t.loaded());
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TableLoadError,
    ::testing::Values(
        ErrorCase{"bad_number", nullptr, "assets/tables/TableAnimalCost.csv:3: column Price: not a whole number: \"12x\""},
        ErrorCase{"bad_float", nullptr, "assets/tables/TableWildAnimal.csv:2: column MoveSpeed: not a number: \"nan\""},
        ErrorCase{"unknown_enum", nullptr, "assets/tables/TableDeco.csv:4: column DecoType: unknown value \"Pett\""},
        // The second record spans lines 3-4, so the repeat sits on line 5.
        ErrorCase{"repeated_key", nullptr,
                  "assets/tables/TableLanguage.csv:5: column ID: repeated key 10030 (first on line 2)"},
        ErrorCase{"repeated_wild", nullptr,
                  "assets/tables/TableWildAnimal.csv:4: column StageIndex: repeated key 1 (first on line 2)"},
        ErrorCase{"missing_column", nullptr, "assets/tables/TableItemList.csv:1: column Price: missing"},
        ErrorCase{"unknown_column", nullptr, "assets/tables/TableStage.csv:1: column Comment: unknown column"},
        ErrorCase{"bad_quote", nullptr, "assets/tables/TableNPCDialog.csv:3: unterminated quoted field"},
        ErrorCase{"field_count", nullptr, "assets/tables/TableFeed.csv:3: expected 6 fields, found 5"},
        ErrorCase{"", "TableFeed.csv", "assets/tables/TableFeed.csv: missing table file"},
        ErrorCase{"", "TableAnimal.upgradeData.csv", "assets/tables/TableAnimal.upgradeData.csv: missing table file"},
        ErrorCase{"", "TableWorkerCenter.csv",
                  "assets/tables/TableWorkerCenter.csv: missing table file (TableWorkerCenter.upgradeData.csv is "
                  "there)"}));

// Files replaced by a text of the test's own.
struct TextCase {
  const char* file;
  const char* text;
  const char* message;
};

class TableLoadTextError : public ::testing::TestWithParam<TextCase> {};

TEST_P(TableLoadTextError, StopsWithFileLineAndColumn) {
  const TextCase& c = GetParam();
  ScratchTables scratch("text_err");
  std::ofstream(fs::path(scratch.dir()) / c.file, std::ios::binary) << c.text;
  TableData t;
  std::string err;
  EXPECT_FALSE(t.LoadFrom(scratch.dir(), &err, "assets/tables"));
  EXPECT_EQ(err, c.message);
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, TableLoadTextError,
    ::testing::Values(
        TextCase{"TableStage.csv", "", "assets/tables/TableStage.csv: no header row"},
        TextCase{"TableLvExp.csv", "Lv,Exp,ExpTotal\n", "assets/tables/TableLvExp.csv: no levels"},
        TextCase{"TableLvExp.csv", "Lv,Exp,ExpTotal\n1,0,0\n2,100,0\n3,-20,0\n",
                 "assets/tables/TableLvExp.csv:4: column Exp: experience falls (a step of -20)"},
        TextCase{"TableLvExp.csv", "Lv,Exp,ExpTotal\n1,0,0\n2,100,0\n2,150,0\n",
                 "assets/tables/TableLvExp.csv:4: column Lv: repeated key 2 (first on line 3)"},
        TextCase{"TableItemList.csv",
                 "Index,Name,NameLocalize,Prefab,UIImage,Price\n201,Egg,13201,Prefab\\Item\\Egg,Icon_Egg,2\n"
                 "202,Mi\xC3\x28lk,13202,Prefab\\Item\\Milk,Icon_Milk,4\n",
                 "assets/tables/TableItemList.csv:3: column Name: not UTF-8 text"},
        TextCase{"TableItemList.csv", "Index,Name\xFF,NameLocalize\n",
                 "assets/tables/TableItemList.csv:1: not UTF-8 text in the header"}));

TEST(TableLoad, TextsHandedOverLoadAsTheFilesDo) {
  std::string hidden;
  TableData::FileReader read = [&](const std::string& name, std::string& text) {
    if (name == hidden || !fs::exists(tabletest::BaseDir() / name)) return false;
    std::ifstream in(tabletest::BaseDir() / name, std::ios::binary);
    text.assign(std::istreambuf_iterator<char>(in), {});
    return true;
  };
  TableData t;
  std::string err;
  ASSERT_TRUE(t.LoadFrom(read, &err, "mem")) << err;
  ASSERT_NE(t.GetItemInfo(301), nullptr);
  EXPECT_EQ(t.GetItemInfo(301)->Name, "Egg carton, \"large\"");
  hidden = "TableFeed.csv";
  TableData u;
  EXPECT_FALSE(u.LoadFrom(read, &err, "mem"));
  EXPECT_EQ(err, "mem/TableFeed.csv: missing table file");
}

TEST(TableLoad, HalfAnOptionalPairIsAnError) {
  ScratchTables scratch("half_pair");
  scratch.Remove("TablePlayerUpgradeCenter.upgradeData.csv");
  TableData t;
  std::string err;
  EXPECT_FALSE(t.LoadFrom(scratch.dir(), &err, "x"));
  EXPECT_EQ(err, "x/TablePlayerUpgradeCenter.upgradeData.csv: missing table file");
}

TEST(TableLoad, OptionalTablesMayBeAbsent) {
  ScratchTables scratch("optional_absent");
  for (const char* f : {"TableWorkerCenter.csv", "TableWorkerCenter.upgradeData.csv", "TablePlayerUpgradeCenter.csv",
                        "TablePlayerUpgradeCenter.upgradeData.csv", "TableStorage.csv", "TableCostume.csv",
                        "TableDeco.csv", "TableDailyMission.csv", "TableWildAnimal.csv", "TableNPCDialog.csv",
                        "TableLanguage.csv"})
    scratch.Remove(f);
  TableData t;
  std::string err;
  ASSERT_TRUE(t.LoadFrom(scratch.dir(), &err)) << err;
  EXPECT_TRUE(t.GetDecoList().empty());
  EXPECT_EQ(t.GetPlayerUpgradeInfo(1), nullptr);
  EXPECT_EQ(t.GetPlayerUpgradeMaxLv(1006), 99999);
  EXPECT_EQ(t.GetLanguageText(10030, LanguageType::ENG), nullptr);
  EXPECT_TRUE(t.GetDailyMissionInfo(10, 3).empty());
}

TEST(TableLoad, FailedReloadKeepsTheTablesItHad) {
  TableData t;
  ASSERT_TRUE(tabletest::LoadBase(t));
  const TableItemInfo* egg = t.GetItemInfo(201);
  ScratchTables scratch("reload", "bad_number");
  std::string err;
  EXPECT_FALSE(t.LoadFrom(scratch.dir(), &err));
  EXPECT_EQ(t.GetItemInfo(201), egg);
  EXPECT_TRUE(t.loaded());
}

TEST(TableCsvParse, LineEndingsBlankLinesAndQuotedBreaks) {
  TableCsv t;
  ASSERT_TRUE(t.Parse("\xEF\xBB\xBF" "A,B\r\n1,\"x\r\ny\"\r\n\r\n2,\"\"\n", "f.csv")) << t.error();
  ASSERT_EQ(t.rows(), 2u);
  int a = t.Column("A"), b = t.Column("B");
  EXPECT_EQ(t.Str(0, b), "x\ny");
  EXPECT_EQ(t.line(1), 5);
  EXPECT_EQ(t.Int(1, a), 2);
  EXPECT_EQ(t.Str(1, b), "");
}

TEST(TableCsvParse, NumbersAreStrict) {
  TableCsv t;
  ASSERT_TRUE(t.Parse("N\n 7 \n-3\n\n2147483648\n0x10\n1e3\n", "n.csv"));
  int n = t.Column("N");
  EXPECT_EQ(t.Int(0, n), 7);
  EXPECT_EQ(t.Int(1, n), -3);
  EXPECT_EQ(t.Int(2, n), 0);
  EXPECT_EQ(t.error(), "n.csv:5: column N: number out of range: \"2147483648\"");
  TableCsv f;
  ASSERT_TRUE(f.Parse("F\n1e3\n.5\n0x10\n", "f.csv"));
  int c = f.Column("F");
  EXPECT_FLOAT_EQ(f.Float(0, c), 1000.0f);
  EXPECT_FLOAT_EQ(f.Float(1, c), 0.5f);
  EXPECT_EQ(f.Float(2, c), 0.0f);
  EXPECT_EQ(f.error(), "f.csv:4: column F: not a number: \"0x10\"");
}

TEST(TableCsvParse, EmptyNumberCellIsAnError) {
  TableCsv t;
  ASSERT_TRUE(t.Parse("A,B\n1,\n", "e.csv"));
  t.Int(0, t.Column("B"));
  EXPECT_EQ(t.error(), "e.csv:2: column B: empty cell, expected a whole number");
}

TEST(TableCsvParse, ACellOutsideTheTableIsAnErrorNotAnEmptyCell) {
  TableCsv t;
  ASSERT_TRUE(t.Parse("A,B\nx,y\n", "p.csv"));
  EXPECT_EQ(t.Str(0, t.Column("B")), "y");
  EXPECT_EQ(t.Str(1, 0), "");
  EXPECT_EQ(t.error(), "p.csv: cell (row 2, column 1) read past the table's 1 rows of 2 columns");
  TableCsv u;
  ASSERT_TRUE(u.Parse("A\n1\n", "q.csv"));
  EXPECT_EQ(u.Int(0, 3), 0);
  EXPECT_TRUE(u.failed());
}

TEST(TableCsvParse, HeaderNamedTwice) {
  TableCsv t;
  EXPECT_FALSE(t.Parse("A,B,A\n1,2,3\n", "h.csv"));
  EXPECT_EQ(t.error(), "h.csv:1: column A: named twice in the header");
}

// The loader hook of the start-up chain.
struct ManagerFixture : ::testing::Test {
  eng::Scene scene;
  void SetUp() override {
    eng::Scene::SetActive(&scene);
    TableDataManager::ResetForNewRun();
  }
  void TearDown() override { eng::Scene::SetActive(nullptr); }
};

TEST_F(ManagerFixture, LoadCallsFinishOnceOnSuccess) {
  auto* m = TableDataManager::Create();
  ASSERT_NE(m, nullptr);
  m->SetTablesDir(tabletest::BaseDir().string());
  int calls = 0;
  m->Load([&] { ++calls; });
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(m->lastError().empty());
  EXPECT_NE(TableDataManager::instance()->GetItemInfo(201), nullptr);
}

TEST_F(ManagerFixture, DataErrorIsLoggedKeptAndStopsTheChain) {
  ScratchTables scratch("manager_error", "unknown_enum");
  auto* m = TableDataManager::Create();
  m->SetTablesDir(scratch.dir());
  std::string logged;
  int tok = eng::Log::Subscribe([&](const std::string& msg, const std::string&, eng::LogKind k) {
    if (k == eng::LogKind::Error) logged = msg;
  });
  int calls = 0;
  m->Load([&] { ++calls; });
  eng::Log::Unsubscribe(tok);
  EXPECT_EQ(calls, 0);
  std::string expected = scratch.dir() + "/TableDeco.csv:4: column DecoType: unknown value \"Pett\"";
  EXPECT_EQ(m->lastError(), expected);
  EXPECT_NE(logged.find(expected), std::string::npos);
  // Not a stall with the finish never called: a failure the program ends on.
  EXPECT_EQ(eng::Application::failure(), expected);
}

TEST_F(ManagerFixture, DefaultDirIsTheShippedTables) {
  auto* m = TableDataManager::Create();
  EXPECT_EQ(m->TablesDir(), tabletest::ShippedDir().string());
}

}  // namespace
