#pragma once
// A scene with the design tables and a progress manager on a store of the test's
// own, plus "relaunching" on the same store. The tables are the shared base
// fixture with the three lists these tests read (levels, stage objects, costumes)
// replaced by our own, so the expectations below don't move with the base set.
#include <gtest/gtest.h>

#include "support/fixture_tables.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>
#include <utility>
#include <vector>

#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "core/ports.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/crypto/aes.h"
#include "platform/json/json_record.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"

namespace userdatatest {

namespace fs = std::filesystem;

inline constexpr const char* kKey = "test-only save key, 32 chars ok!";

// Level totals 0, 100, 250, 450; stage 3 holds 3001 and 3002; costume 2 is the default.
inline const std::string& TablesDir() {
  static const std::string dir = farm::test::FixtureTablesWith("user_data_tables", {
          {"TableLvExp.csv", "Lv,Exp,ExpTotal\n1,0,0\n2,100,0\n3,150,0\n4,200,0\n"},
          {"TableStageObject.csv", "Index,Name,NameLocalize,Icon,UnlockLv,UnlockAnimal,UnlockAnimalAmount,UnlockPrice,OpenFacility,ExpRate,"
          "ExpRateAnimal,EventIndex,StageIndex\n"
          "1001,Gold,12001,Icon_Gold,0,0,0,0,1002,-1,1,0,1\n"
          "1002,Hen house,12002,Icon_Hen,0,0,0,30,1003,-1,1,1,1\n"
          "1003,Barn,12003,Icon_Barn,2,1,3,40,2001,-1,1,2,1\n"
          "2001,Barn 2,12003,Icon_Barn,5,0,0,500,0,0.5,0.5,0,2\n"
          "3001,Pen 3,12004,Icon_Pen,9,0,0,900,3002,-1,1,0,3\n"
          "3002,Factory 3,12005,Icon_Factory,9,0,0,900,0,-1,1,0,3\n"},
          {"TableCostume.csv", "CostumeID,Name,NameLocalize,Grade,Prefab,UIImage,PriceType,Price,IsDefault\n"
          "1,Farmer,14001,Common,Farmer,Icon_Farmer,Gem,10,0\n"
          "2,Cowboy,14002,Rare,Cowboy,Icon_Cowboy,Included,0,1\n"},
      });
  return dir;
}

// The JSON inside a "GameData" text, or "" when it does not decrypt.
inline std::string DecryptJson(const std::string& text) {
  std::string json;
  if (!eng::DecryptBase64ToText(kKey, eng::ZeroIv(), text, json)) return "";
  return json;
}

inline std::string EncryptJson(const std::string& json, std::string_view key = kKey) {
  std::string text;
  eng::EncryptTextToBase64(key, eng::ZeroIv(), json, text);
  return text;
}

struct UserDataFixture;

// Counts what the record tells the run (first run, levels gained).
struct FlowLog : farm::GameFlowPort {
  int* firstRuns = nullptr;
  std::vector<std::pair<int, int>>* levelUps = nullptr;
  void OnFirstRun() override { ++*firstRuns; }
  void OnLevelUp(int prev, int cur) override { levelUps->push_back({prev, cur}); }
};

inline std::string WithRecordFields(const std::string& json) {
  eng::OrderedJson doc;
  if (!eng::ParseJsonText(json, doc, nullptr) || !doc.is_object()) return json;
  const std::pair<const char*, int> fields[] = {{"stageNo", 1}, {"gold", 0}, {"gem", 0}, {"lv", 1}, {"exp", 0}};
  for (const auto& [name, value] : fields)
    if (!doc.contains(name)) doc[name] = value;
  return eng::DumpJson(doc);
}

struct UserDataFixture : ::testing::Test {
  eng::Scene scene;
  eng::KeyValueStore store;  // memory only unless a test opens it
  farm::UserDataManager* m = nullptr;
  int firstRuns = 0;
  std::vector<std::pair<int, int>> levelUps;
  FlowLog flow;

  void SetUp() override {
    eng::Time::Reset();
    eng::Scene::SetActive(&scene);
    farm::TableDataManager::ResetForNewRun();
    farm::TimeManager::ResetForNewRun();
    farm::UserDataManager::ResetForNewRun();
    auto* tables = scene.Create("TableDataManager")->AddComponent<farm::TableDataManager>();
    tables->SetTablesDir(TablesDir());
    bool loaded = false;
    tables->Load([&] { loaded = true; });
    ASSERT_TRUE(loaded) << tables->lastError();
  }
  void TearDown() override {
    farm::Ports::Clear();
    eng::Scene::SetActive(nullptr);
    farm::TableDataManager::ResetForNewRun();
    farm::UserDataManager::ResetForNewRun();
  }

  // A fresh manager on the same store, as at the next launch; not loaded yet.
  farm::UserDataManager* NewManager() {
    if (m) eng::DestroyImmediate(m->gameObject());
    farm::UserDataManager::ResetForNewRun();
    m = scene.Create("UserDataManager")->AddComponent<farm::UserDataManager>();
    m->SetStore(&store);
    m->SetSaveKey(eng::SecretKey(kKey));
    flow.firstRuns = &firstRuns;
    flow.levelUps = &levelUps;
    farm::PortSet ports;
    ports.flow = &flow;
    farm::Ports::Install(ports);
    return m;
  }
  farm::UserDataManager* Launch() {
    NewManager();
    m->Load(nullptr);
    return m;
  }
  // Stores a progress record given as JSON, encrypted as the game does. The
  // fields every stored record has are a new player's where the JSON leaves
  // them out.
  void StoreRecordJson(const std::string& json) { store.SetString("GameData", EncryptJson(WithRecordFields(json))); }
};

}  // namespace userdatatest
