#pragma once
// A small world for the character tests: physics, the game clock, the gameplay
// settings, design tables of our own (a barn with four bays, an upgrade
// centre, three carry levels) and a fresh progress record in memory. Barns,
// bays, carriers and products are built by hand, so a test shows what it uses.
#include <gtest/gtest.h>

#include "support/fixture_tables.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "characters/player.h"
#include "characters/player_base.h"
#include "characters/player_port.h"
#include "core/game_manager.h"
#include "core/gold_exp_rate_info.h"
#include "core/ports.h"
#include "core/game_config_manager.h"
#include "core/game_message_process.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"
#include "stage/carry_items.h"
#include "stage/facility_barn.h"
#include "stage/game_play_manager.h"
#include "stage/gold_use_process.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/storage_feed_level.h"

namespace chartest {

namespace fs = std::filesystem;
using eng::GameObject;
using eng::Vec3;

inline constexpr int kBarn = 1003;
inline constexpr int kCenter = 1006;

// Storage rows of the barn: bay n costs Price and needs PlayerLv; capacity
// per bay at n bays is Amount. Carry levels 1..3 add 0, 2 and 4.
inline const std::string& TablesDir() {
  static const std::string dir = farm::test::FixtureTablesWith("character_tables", {
          {"TableLvExp.csv", "Lv,Exp,ExpTotal\n1,0,0\n2,100,0\n3,150,0\n4,200,0\n"},
          {"TableStageObject.csv", "Index,Name,NameLocalize,Icon,UnlockLv,UnlockAnimal,UnlockAnimalAmount,UnlockPrice,OpenFacility,ExpRate,"
          "ExpRateAnimal,EventIndex,StageIndex\n"
          "1003,Barn,12003,Icon_Barn,0,0,0,40,0,-1,1,0,1\n"
          "1006,Upgrade Center,12006,Icon_Up,0,0,0,50,0,-1,1,0,1\n"},
          {"TableStorage.csv", "Index,Lv,PlayerLv,Price,Amount\n"
          "1003,1,1,0,6\n1003,2,1,100,8\n1003,3,3,250,10\n1003,4,1,0,12\n"},
          {"TableFeed.csv", "Index,Lv,RefillTimeReduce,Capacity,RefillPrice,CapacityPrice\n"
          "1003,1,1,6,0,0\n1003,2,1,8,0,100\n"},
          {"TablePlayerUpgradeCenter.csv", "Index,MaxLv\n1006,2\n"},
          {"TablePlayerUpgradeCenter.upgradeData.csv", "Lv,FeedCap,FeedCapPrice,ProductCap,ProductCapPrice,Speed,SpeedPrice\n"
          "1,0,0,0,0,4.5,0\n2,2,80,2,80,4.8,60\n3,4,150,4,150,5.1,120\n"},
      });
  return dir;
}

// A product that remembers where it goes.
class TestProduct : public farm::ProductItem {
 public:
  farm::Stage* stage = nullptr;
  int sentHome = 0;
  farm::Stage* GetStage() const override { return stage; }
  int GetItemIndex() const override { return 201; }
  void ThrowToHouse() override {
    ++sentHome;
    transform()->SetParent(nullptr, true);
  }
};

// A bucket or storage with a capacity, counting what it took.
class TestBucket : public farm::FeedReceiver {
 public:
  int capacity = 100;
  std::vector<eng::Ref<farm::FeedItem>> got;
  bool AddFeed(farm::FeedItem* feed) override {
    if (static_cast<int>(got.size()) >= capacity) return false;
    got.push_back(feed);
    feed->transform()->SetParent(transform(), true);
    return true;
  }
};

class TestStorage : public farm::MaterialReceiver {
 public:
  int capacity = 100;
  const farm::Stage* stage = nullptr;
  std::vector<eng::Ref<farm::ProductItem>> got;
  bool CheckStage(const farm::Stage* s) const override { return s == stage; }
  bool AddMaterial(farm::ProductItem* item, farm::Action) override {
    if (static_cast<int>(got.size()) >= capacity) return false;
    got.push_back(item);
    item->transform()->SetParent(transform(), true);
    return true;
  }
};

struct World : ::testing::Test {
  eng::Scene scene;
  eng::KeyValueStore store;
  eng::FrameLoop loop{scene};
  double now = 0;
  farm::UserDataManager* udm = nullptr;
  farm::GameConfigManager* cfg = nullptr;
  std::vector<int> missions;  // mission types reported
  std::vector<int> tutorial;  // tutorial steps reported
  std::vector<int> productMax;  // PlayerProductMax param1s

  // What the characters report to the tutorial, the missions and the upgrade popup.
  struct TutorialLog : farm::TutorialPort {
    std::vector<int>* steps = nullptr;
    void Next(int step) override { steps->push_back(step); }
  };
  struct MissionLog : farm::MissionPort {
    std::vector<int>* types = nullptr;
    void UpdateMissionRecord(int type, int, int, int) override { types->push_back(type); }
  };
  struct PopupLog : farm::PopupPort {
    std::function<void(int index)> open;
    int closed = 0;
    void OpenPlayerUpgrade(farm::PlayerUpgradeCenter*, int index) override {
      if (open) open(index);
    }
    void ClosePlayerUpgrade() override { ++closed; }
  };
  farm::FarmerPort farmer;
  TutorialLog tutorialPort;
  MissionLog missionPort;
  PopupLog popupPort;

  void SetUp() override {
    eng::Time::Reset();
    eng::Input::Reset();
    eng::Scene::SetActive(&scene);
    farm::ResetAllSingletonsForNewRun();
    scene.AddSystem(std::make_unique<eng::PhysicsWorld>());
    farm::TimeManager::Create();
    farm::GameManager::Create();
    farm::GamePlayManager::Create();
    farm::GoldExpRateInfo::Create();
    farm::GameMessageProcess::Create()->AddListener([this](const farm::GameMessage& m) {
      if (m.messageID == farm::MessageDefine::PlayerProductMax) productMax.push_back(m.param1);
    });
    cfg = farm::GameConfigManager::Create();
    auto* tables = farm::TableDataManager::Create();
    tables->SetTablesDir(TablesDir());
    bool loaded = false;
    tables->Load([&] { loaded = true; });
    ASSERT_TRUE(loaded) << tables->lastError();
    udm = scene.Create("UserDataManager")->AddComponent<farm::UserDataManager>();
    udm->SetStore(&store);
    udm->SetSaveKey(eng::SecretKey("test-only save key, 32 chars ok!"));
    udm->Load(nullptr);
    farm::StageManager::Create();
    farm::GoldUseProcess::Create();
    tutorialPort.steps = &tutorial;
    missionPort.types = &missions;
    farm::PortSet ports;
    ports.player = &farmer;
    ports.tutorial = &tutorialPort;
    ports.mission = &missionPort;
    ports.popup = &popupPort;
    farm::Ports::Install(ports);
  }
  void TearDown() override {
    eng::Input::Reset();
    scene.Quit();
    eng::Scene::SetActive(nullptr);
    farm::ResetAllSingletonsForNewRun();
  }

  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60.0;
      loop.Frame(1.0f / 60.0f, now);
    }
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60.0 + 0.5)); }

  GameObject* Make(const std::string& name, const Vec3& pos = Vec3(0), GameObject* parent = nullptr) {
    GameObject* go = scene.Create(name, parent);
    go->transform()->setPosition(pos);
    return go;
  }

  // A carrier; `mine` gives it the feed-full alert that marks the player's farmer.
  farm::PlayerBase* Carrier(const Vec3& pos, bool mine) {
    eng::Scene::BuildScope build(scene);
    GameObject* go = Make(mine ? "Farmer" : "Worker", pos);
    GameObject* hand = Make("Rhand", pos + Vec3(0, 1, 0.4f), go);
    GameObject* back = Make("Back", pos + Vec3(0, 1, -0.4f), go);
    auto* pb = go->AddComponent<farm::PlayerBase>();
    pb->Rhand = hand;
    pb->Back = back;
    if (mine) {
      GameObject* a = Make("FeedMax", pos + Vec3(0, 3, 0), go);
      a->SetActive(false);
      pb->feedMaxAlert = a;
      GameObject* b = Make("ProductMax", pos + Vec3(0, 3, 0), go);
      b->SetActive(false);
      pb->productMaxAlert = b;
    }
    pb->curve = eng::AnimationCurve({{0, 0, 2, 2}, {0.5f, 0.5f, 0, 0}, {1, 0, -2, -2}});
    return pb;
  }

  // A barn with `bays` bays of `points` feed points each, under its unlocked
  // look, with a carriers' zone; not loaded.
  farm::FacilityBarn* Barn(int bays, int points, const Vec3& pos = Vec3(0)) {
    eng::Scene::BuildScope build(scene);
    GameObject* root = Make("Barn", pos);
    auto* barn = root->AddComponent<farm::FacilityBarn>();
    barn->ObjectIndex = kBarn;
    GameObject* locked = Make("LockState", pos, root);
    GameObject* open = Make("UnlockState", pos, root);
    barn->lockState = locked;
    barn->unlockState = open;
    auto* zone = root->AddComponent<eng::BoxCollider>();
    zone->set_isTrigger(true);
    zone->set_size(Vec3(12, 2, 4));
    zone->set_center(Vec3(0, 1, 0));
    for (int i = 0; i < bays; ++i) {
      GameObject* bay = Make("Bay" + std::to_string(i), pos + Vec3(2.0f * i - 3.0f, 0, 1), open);
      auto* level = bay->AddComponent<farm::StorageFeedLevel>();
      GameObject* hidden = Make("Hidden", bay->transform()->position(), bay);
      GameObject* wait = Make("Wait", bay->transform()->position(), bay);
      GameObject* work = Make("Working", bay->transform()->position(), bay);
      GameObject* sign = Make("Sign", bay->transform()->position() + Vec3(0, 0, -1.6f), wait);
      auto* unlock = sign->AddComponent<farm::StorageLevelUnlock>();
      GameObject* pad = Make("Pad", sign->transform()->position(), sign);
      auto* padZone = pad->AddComponent<eng::BoxCollider>();
      padZone->set_isTrigger(true);
      padZone->set_size(Vec3(1.2f, 2, 1.2f));
      padZone->set_center(Vec3(0, 1, 0));
      unlock->contact = pad->AddComponent<farm::StageObjectContact>();
      unlock->lockLvInfo = Make("LvPanel", sign->transform()->position(), sign);
      unlock->unlockPriceInfo = Make("PricePanel", sign->transform()->position(), sign);
      GameObject* pointsGo = Make("FeedPoints", bay->transform()->position(), work);
      for (int k = 0; k < points; ++k) Make("Point", bay->transform()->position() + Vec3(0.3f * k, 0.2f, 0), pointsGo);
      level->lockState = hidden;
      level->unlockWaitState = wait;
      level->unlockState = work;
      level->unlockInfo = unlock;
      level->feedPointBase = pointsGo;
    }
    return barn;
  }

  // Buys the barn in the record (with `capacityLv` bays) and loads it.
  void OpenBarn(farm::FacilityBarn* barn, int capacityLv = 1) {
    udm->UnlockStageObject(kBarn);
    udm->AddBarn(kBarn);
    udm->UpgradeBarnCapacity(kBarn, capacityLv);
    barn->SetExpRate();
    barn->Load();
  }

  farm::StorageFeedLevel* Bay(farm::FacilityBarn* barn, int i) { return barn->levels[static_cast<size_t>(i)].get(); }
};

}  // namespace chartest
