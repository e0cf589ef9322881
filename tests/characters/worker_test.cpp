// Worker centres and their workers in a running game: a keeper keeps a pen's
// bucket filled and a gatherer carries the pen's eggs to a storage with nobody
// steering; hires come back after a restart; the job queues keep their order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <limits>
#include <fstream>
#include <string>

#include "animals/animal.h"
#include "animals/animal_house.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "characters/worker.h"
#include "characters/worker_center.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/core/scene.h"
#include "platform/ui/text.h"
#include "presentation/camera_controller.h"
#include "stage/facility_barn.h"
#include "stage/looks/barn_feed.h"
#include "characters/player.h"
#include "stage/stage.h"
#include "support/scratch_dir.h"
#include "stage/stage_manager.h"
#include "presentation/camera_controller.h"
#include "support/headless_world.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popup_worker_center.h"

namespace {

namespace fs = std::filesystem;
using farm::WorkerCenter;
using farm::test::HeadlessWorld;
using farm::test::HeadlessWorldOptions;

constexpr int kHens = 1002, kBarn = 1003, kKeepers = 11012, kGatherers = 11022;

const char* kScene = R"({
  "version": 1,
  "stages": [{
    "stageNo": 1, "origin": [0, 0, 0], "size": [30, 30],
    "playerStart": {"position": [0, -12]},
    "objects": [
      {"prefab": "Prefab/Stage/HenHouse", "index": 1002, "position": [-8, 0], "animals": [1]},
      {"prefab": "Prefab/Stage/Barn", "index": 1003, "position": [8, -6], "bays": 2, "feedPoints": 4, "rotation": 90},
      {"prefab": "Prefab/Stage/KeeperCenter", "index": 11012, "position": [8, 6], "rotation": 90},
      {"prefab": "Prefab/Stage/GathererCenter", "index": 11022, "position": [0, 10]}
    ]
  }]
})";

// A copy of the support tables with a stage of our own.
// `house`: also a gatherers' house, 11032.
std::string WorkerTables(bool house = false) {
  static std::string dirs[2];
  std::string& dir = dirs[house];
  if (!dir.empty()) return dir;
  fs::path d = farm::test::ScratchPath(house ? "worker_house_tables" : "worker_tables");
  fs::create_directories(d);
  for (const auto& e : fs::directory_iterator(farm::test::SupportDataPath("tables"))) fs::copy_file(e.path(), d / e.path().filename());
  auto put = [&](const char* name, const std::string& text) { std::ofstream(d / name, std::ios::binary) << text; };
  put("TableStage.csv", "StageNo,UnlockLv,ExpRate,FreeGoldMin,FreeGoldMax\n1,1,1,50,100\n");
  put("TableStageObject.csv",
      "Index,Name,NameLocalize,Icon,UnlockLv,UnlockAnimal,UnlockAnimalAmount,UnlockPrice,OpenFacility,ExpRate,"
      "ExpRateAnimal,EventIndex,StageIndex\n"
      "1002,Hen house,0,Icon_Hen,0,0,0,100,0,-1,1,0,1\n"
      "1003,Barn,0,Icon_Barn,0,0,0,100,0,-1,1,0,1\n"
      "11012,Keepers,0,Icon_Keeper,0,0,0,100,0,-1,1,0,1\n"
      "11022,Gatherers,0,Icon_Gatherer,0,0,0,100,0,-1,1,0,1\n" +
      std::string(house ? "11032,Gatherers' house,0,Icon_Gatherer,0,0,0,100,0,-1,1,0,1\n" : ""));
  put("TableAnimal.csv", "Index,Name,Prefab,UIImage,InitAmount,FeedAmount\n1,Hen,Prefab\\Animal\\Hen,Icon_Hen,2,1\n");
  put("TableWorkerCenter.csv",
      "Index,Prefab,WorkerType,DefaultAmount\n11012,Prefab\\Worker\\AnimalKeeper,Feed,1\n"
      "11022,Prefab\\Worker\\Gatherer,Produce,1\n" + std::string(house ? "11032,Prefab\\Worker\\Gatherer,Produce,1\n" : ""));
  // Hires priced 100, 200, then none; capacity and speed rows up to level 3.
  put("TableWorkerCenter.upgradeData.csv",
      "Index,Lv,HirePrice,Capacity,CapacityPrice,Speed,SpeedPrice\n"
      "11012,1,100,3,0,4,0\n11012,2,200,4,100,4.5,100\n11012,3,0,5,200,5,200\n"
      "11022,1,100,3,0,4,0\n11022,2,200,4,100,4.5,100\n11022,3,0,5,200,5,200\n" +
      std::string(house ? "11032,1,100,3,0,4,0\n" : ""));
  dir = d.string();
  return dir;
}

std::string WorkerScene() {
  fs::path p = farm::test::ScratchPath("worker_scene", ".json");
  std::ofstream(p, std::ios::binary) << kScene;
  return p.string();
}

HeadlessWorldOptions Options(const std::string& dataDir = "") {
  HeadlessWorldOptions o;
  o.tablesDir = WorkerTables();
  o.scenePath = WorkerScene();
  o.dataDir = dataDir;
  return o;
}

WorkerCenter* Centre(HeadlessWorld& w, int index) { return dynamic_cast<WorkerCenter*>(w.facility(index)); }

// The centre's panel, opened for it as standing at the centre does.
farm::UIPopupWorkerCenter* Panel(WorkerCenter* c) {
  farm::UIPopupManager* pm = farm::UIManager::instance()->GetPopupManager();
  pm->Open_WorkerCenterInfo(c, c->GetObjectIndex());
  return pm->Pop_WorkerCenter.get();
}

int WorkersUnder(WorkerCenter* c) {
  return static_cast<int>(c->gameObject()->GetComponentsInChildren<farm::Worker>(true).size());
}

farm::AnimalHouse* OpenPenWithHen(HeadlessWorld& w) {
  auto* house = dynamic_cast<farm::AnimalHouse*>(w.facility(kHens));
  if (!house) return nullptr;
  house->UnlockCheat();
  w.Run(0.5);
  house->BuyAnimal(1, "Prefab\\Animal\\Hen", 1, house->transform()->position() + eng::Vec3(0, 1, 0), true);
  w.Run(4.5);
  return house;
}

// Takes every product thrown in; counts them.
class CountingStorage : public farm::MaterialReceiver {
 public:
  farm::Stage* stage = nullptr;
  int taken = 0;
  bool CheckStage(const farm::Stage* s) const override { return s == stage; }
  bool AddMaterial(farm::ProductItem* item, farm::Action finish) override {
    ++taken;
    eng::Destroy(item->gameObject());
    if (finish) finish();
    return true;
  }
};

class TestBucket : public farm::FeedReceiver {
 public:
  bool AddFeed(farm::FeedItem*) override { return false; }
};

TEST(Workers, AHiredKeeperKeepsThePensBucketFilled) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  w.facility(kBarn)->UnlockCheat();
  farm::AnimalHouse* house = OpenPenWithHen(w);
  ASSERT_NE(house, nullptr);
  farm::FeedBucket* bucket = house->bucket[0].get();
  ASSERT_EQ(bucket->GetFeedAmount(), 0);
  WorkerCenter* keepers = Centre(w, kKeepers);
  ASSERT_NE(keepers, nullptr);
  keepers->UnlockCheat();
  ASSERT_EQ(keepers->GetWorkerCount(), 1);
  EXPECT_EQ(farm::UserDataManager::instance()->GetWorkerAmount(kKeepers), 1);
  farm::Worker* keeper = keepers->workerList[0].get();
  ASSERT_TRUE(w.RunUntil([&] { return bucket->GetFeedAmount() >= 3; }, 90))
      << "the keeper brought no feed; it carries " << keeper->GetFeedAmount();
  // It keeps going: the first load emptied, the bucket fills further.
  const int first = bucket->GetFeedAmount();
  EXPECT_TRUE(w.RunUntil([&] { return bucket->GetFeedAmount() > first + 2; }, 90));
}

TEST(Workers, AGathererCarriesThePensEggsToTheStorage) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  farm::AnimalHouse* house = OpenPenWithHen(w);
  ASSERT_NE(house, nullptr);
  farm::Stage* stage = house->GetStage();
  eng::GameObject* box = w.scene().Create("Storage", stage->transform());
  box->transform()->setPosition(eng::Vec3(6, 0, -2));
  auto* storage = box->AddComponent<CountingStorage>();
  storage->stage = stage;

  WorkerCenter* gatherers = Centre(w, kGatherers);
  ASSERT_NE(gatherers, nullptr);
  gatherers->UnlockCheat();
  ASSERT_EQ(gatherers->GetWorkerCount(), 1);
  ASSERT_EQ(gatherers->productStackList.size(), 1u) << "the pen's stack was not handed to its centre";

  farm::FeedBucket* bucket = house->bucket[0].get();
  for (int i = 0; i < 3; ++i) {
    eng::GameObject* feed = eng::PrefabRegistry::Instantiate(w.scene(), farm::looks::kFeedPrefab);
    ASSERT_TRUE(bucket->AddFeed(feed->GetComponent<farm::FeedItem>()));
  }
  house->animalList[0]->SetStarveTutorial();
  ASSERT_TRUE(w.RunUntil([&] { return storage->taken >= 2; }, 120))
      << "eggs on the stack: " << house->stack->GetStackAmount() << ", carried: "
      << gatherers->workerList[0]->GetAnimalProductAmount();
}

TEST(Workers, HiresAndLevelsComeBackAfterARestart) {
  const std::string dir = farm::test::FreshDataDir("workers-restart");
  {
    HeadlessWorld w(Options(dir));
    ASSERT_TRUE(w.Start()) << w.error;
    WorkerCenter* c = Centre(w, kKeepers);
    c->UnlockCheat();
    farm::UserDataManager::instance()->AddGold(1000);
    w.Run(2.5);  // the next waiting worker
    Panel(c)->OnHire();
    ASSERT_EQ(c->GetWorkerCount(), 2);
    Panel(c)->OnUpgradeCapacity();
    ASSERT_EQ(farm::UserDataManager::instance()->GetWorkerCenterInfo(kKeepers)->capacityLv, 2);
    EXPECT_EQ(c->workerList[0]->maxFeedAmount, 4);
    EXPECT_FALSE(c->GetHireOffer().available) << "the third row has no hire price";
    w.Run(12);  // past the throttled flush
  }
  HeadlessWorld w(Options(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  WorkerCenter* c = Centre(w, kKeepers);
  ASSERT_TRUE(c->IsUnlock());
  EXPECT_EQ(c->GetWorkerCount(), 2);
  EXPECT_EQ(WorkersUnder(c), 2) << "no waiting worker when no hire is left";
  EXPECT_EQ(c->workerList[1]->maxFeedAmount, 4);
  EXPECT_FLOAT_EQ(c->workerList[1]->moveSpeed, 4.0f);
}

TEST(Workers, AHireBeforeTheNextWaitingWorkerLeavesNoOrphan) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  WorkerCenter* c = Centre(w, kKeepers);
  c->UnlockCheat();
  w.Run(0.5);  // the waiting worker is still on its way
  ASSERT_TRUE(c->Hire());
  w.Run(5);
  // Two hired, and the table offers no third: nobody else stands there.
  EXPECT_EQ(c->GetWorkerCount(), 2);
  EXPECT_EQ(WorkersUnder(c), 2);
  EXPECT_EQ(c->CheckHireEnable(), 0);
}

TEST(Workers, AnEditedRecordIsKeptWithinTheTable) {
  const std::string dir = farm::test::FreshDataDir("workers-edited");
  {
    HeadlessWorld w(Options(dir));
    ASSERT_TRUE(w.Start()) << w.error;
    Centre(w, kKeepers)->UnlockCheat();
    auto* udm = farm::UserDataManager::instance();
    for (int i = 0; i < 60; ++i) udm->AddWorker(kKeepers);
    for (int i = 0; i < 9; ++i) udm->UpgradeWorkerCapacity(kKeepers);
    w.Run(12);
  }
  HeadlessWorld w(Options(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  WorkerCenter* c = Centre(w, kKeepers);
  EXPECT_EQ(c->GetWorkerCount(), 2) << "no more workers than the table hires";
  EXPECT_EQ(c->workerList[0]->maxFeedAmount, 5) << "the last capacity row";
  EXPECT_EQ(c->CheckUpgradeCapEnable(), 0);
  // Any saved level reads a row at once (never counted down one by one).
  for (int lv : {std::numeric_limits<int>::min(), 0, 2, 4, std::numeric_limits<int>::max()}) {
    ASSERT_NE(c->LevelRow(lv), nullptr) << lv;
    EXPECT_EQ(c->LevelRow(lv)->Lv, std::clamp(lv, 1, 3)) << lv;
  }
  // The panel reads the kept level: the last row, nothing more to buy.
  farm::UIPopupWorkerCenter* panel = Panel(c);
  EXPECT_EQ(panel->capacity.textLv->text, "Lv Max");
  EXPECT_EQ(panel->capacity.textInfo->text, "5");
  EXPECT_FALSE(panel->capacity.priceInfo->activeSelf());
  EXPECT_FALSE(panel->enableHire) << "no hire row past the second worker";
  auto* udm = farm::UserDataManager::instance();
  udm->AddGold(1000);
  panel->OnUpgradeCapacity();
  panel->OnHire();
  EXPECT_EQ(udm->Gold(), 1000);
  EXPECT_EQ(c->GetWorkerCount(), 2);
}

TEST(Workers, FeedRequestsQueueEmptiestFirstAndOnce) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  WorkerCenter* c = Centre(w, kKeepers);
  TestBucket* b[3];
  for (auto*& x : b) x = w.scene().Create("Bucket")->AddComponent<TestBucket>();
  c->RequestFeed(b[0], 2);
  EXPECT_TRUE(c->requestFeedBucketList.empty()) << "a locked centre takes no requests";
  c->UnlockCheat();
  c->requestFeedBucketList.clear();
  c->RequestFeed(b[0], 2);
  c->RequestFeed(b[1], 0);
  c->RequestFeed(b[2], 2);
  c->RequestFeed(b[0], 2);
  ASSERT_EQ(c->requestFeedBucketList.size(), 3u);
  EXPECT_EQ(c->requestFeedBucketList[0].bucket.get(), b[1]);
  EXPECT_EQ(c->requestFeedBucketList[1].bucket.get(), b[0]);
  EXPECT_EQ(c->requestFeedBucketList[2].bucket.get(), b[2]);
}

}  // namespace

namespace {

TEST(Workers, TheMissionDrawAsksTheRunningKeepersCentre) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  const farm::TableData* t = farm::TableDataManager::instance();
  EXPECT_FALSE(t->MissionWorkerCenterUpgradeCheck(farm::MissionType::HIRE_ANIMAL_KEEPER, 1)) << "locked";
  Centre(w, kKeepers)->UnlockCheat();
  EXPECT_TRUE(t->MissionWorkerCenterUpgradeCheck(farm::MissionType::HIRE_ANIMAL_KEEPER, 1));
  EXPECT_FALSE(t->MissionWorkerCenterUpgradeCheck(farm::MissionType::HIRE_ANIMAL_KEEPER, 2));
  EXPECT_TRUE(t->MissionWorkerCenterUpgradeCheck(farm::MissionType::UPGRADE_ANIMAL_KEEPER_CAP, 2));
}

}  // namespace

namespace {

// A pile that reports a count and hands out nothing.
class CountedStack : public farm::ProductSource {
 public:
  int amount = 0;
  farm::ProductItem* GetItem() override { return nullptr; }
  void Stack(farm::ProductItem*, bool) override {}
  int GetStackAmount() const override { return amount; }
};

// An idle worker's job that only records what it is handed.
class RecordingJob : public farm::WorkerRun {
 public:
  std::vector<eng::Component*> got;
  void RunWork(eng::Component* target) override { got.push_back(target); }
};

TEST(Workers, GatherersServeFullStacksInTurnAndSkipEmptyOnes) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  WorkerCenter* c = Centre(w, kGatherers);
  c->UnlockCheat();
  c->productStackList.clear();
  c->workerIdleList.clear();
  CountedStack* s[3];
  const int amounts[3] = {3, 3, 0};
  for (int i = 0; i < 3; ++i) {
    s[i] = w.scene().Create("Stack")->AddComponent<CountedStack>();
    s[i]->amount = amounts[i];
    c->AddProductStack(s[i]);
  }
  c->AddProductStack(s[0]);
  ASSERT_EQ(c->productStackList.size(), 3u) << "a stack is listed once";
  RecordingJob* job = w.scene().Create("Job")->AddComponent<RecordingJob>();
  for (int i = 0; i < 3; ++i) {
    c->AddIdleWorker(job);
    c->Allocate();
  }
  c->Allocate();  // nobody idle: nothing handed out
  ASSERT_EQ(job->got.size(), 3u);
  EXPECT_EQ(job->got[0], s[0]);
  EXPECT_EQ(job->got[1], s[1]);
  EXPECT_EQ(job->got[2], s[0]);
  // The list now runs s2, s1, s0: the first of the equally full ones wins.
  EXPECT_EQ(c->GetNextProductStack(), s[1]);
}

TEST(Workers, AGathererAtAnEmptyStackMovesOnOrWaits) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  WorkerCenter* c = Centre(w, kGatherers);
  c->UnlockCheat();
  c->productStackList.clear();
  w.Run(1.5);  // the gatherer is idle
  auto* job = dynamic_cast<farm::WorkerProduce*>(c->workerList[0]->job.get());
  ASSERT_NE(job, nullptr);
  ASSERT_EQ(job->currentState, farm::WorkerProduce::State::idle);
  const eng::Vec3 at = c->workerList[0]->transform()->position();
  auto* here = w.scene().Create("Here")->AddComponent<CountedStack>();
  here->transform()->setPosition(at);
  auto* there = w.scene().Create("There")->AddComponent<CountedStack>();
  there->transform()->setPosition(at + eng::Vec3(0, 0, 20));
  c->AddProductStack(here);
  c->AddProductStack(there);
  job->RunWork(here);
  w.Run(0.5);
  EXPECT_EQ(job->currentState, farm::WorkerProduce::State::waitProduce) << "all empty, nothing carried: it waits";
  EXPECT_TRUE(job->waitingEmpty);
  there->amount = 4;
  w.Run(0.5);
  EXPECT_EQ(job->targetStack.get(), there) << "on to the fullest stack";
  EXPECT_EQ(job->currentState, farm::WorkerProduce::State::getProduce);
}

TEST(Workers, AStunnedKeeperHoldsItsPlaceAndGoesOnAfterRecovering) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  w.facility(kBarn)->UnlockCheat();
  farm::AnimalHouse* house = OpenPenWithHen(w);
  WorkerCenter* keepers = Centre(w, kKeepers);
  keepers->UnlockCheat();
  farm::Worker* keeper = keepers->workerList[0].get();
  auto* job = dynamic_cast<farm::WorkerFeed*>(keeper->job.get());
  ASSERT_TRUE(w.RunUntil([&] { return job->currentState == farm::WorkerFeed::State::moveToFeedBucket; }, 30));
  keeper->SetStun(true);
  EXPECT_FALSE(keeper->IsAttackEnable());
  const eng::Vec3 at = keeper->transform()->position();
  w.Run(3);
  EXPECT_EQ(job->currentState, farm::WorkerFeed::State::moveToFeedBucket);
  EXPECT_LT(glm::length(keeper->transform()->position() - at), 1e-3f) << "a stunned keeper stands still";
  keeper->Recover();
  EXPECT_TRUE(keeper->IsAttackEnable());
  farm::FeedBucket* bucket = house->bucket[0].get();
  EXPECT_TRUE(w.RunUntil([&] { return bucket->GetFeedAmount() > 0; }, 30));
}

}  // namespace

namespace {

TEST(Workers, TwoCentresOpeningTogetherKeepTheFarmerStillUntilTheLastShotEnds) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  w.Run(5);  // the opening shot is over
  farm::CameraController* cam = farm::CameraController::instance();
  ASSERT_FALSE(cam->IsChange());
  WorkerCenter* keepers = Centre(w, kKeepers);
  WorkerCenter* gatherers = Centre(w, kGatherers);
  keepers->UnlockCheat();
  gatherers->UnlockCheat();
  farm::Worker* shown = gatherers->workerList[0].get();
  EXPECT_EQ(cam->changeCurrent.get(), cam->workerFocusHire.get());
  EXPECT_EQ(cam->workerFocusHire->target.get(), shown->gameObject());
  farm::CameraChange* shot = cam->workerFocusHire.get();
  w.Run(shot->enterTime + 0.2);
  EXPECT_TRUE(w.player()->IsInputStop()) << "the cut-off shot's finish must not free the farmer";
  EXPECT_NEAR(glm::length(cam->transform()->position() - (shown->transform()->position() + shot->distance)), 0.0f,
              1e-3f);
  EXPECT_EQ(w.stages()->processEvtWait, 1);
  w.Run(shot->duration + shot->exitTime);
  EXPECT_FALSE(cam->IsChange());
  EXPECT_FALSE(w.player()->IsInputStop());
  EXPECT_EQ(w.stages()->processEvtWait, 0);
}

TEST(Workers, OnlyTheFirstUpgradeShowsAWorkerAndTheHoldIsReleased) {
  HeadlessWorld w(Options());
  ASSERT_TRUE(w.Start()) << w.error;
  WorkerCenter* c = Centre(w, kKeepers);
  c->UnlockCheat();
  w.Run(8);  // the unlock's own camera sequence ends
  ASSERT_EQ(w.stages()->processEvtWait, 0);
  farm::UserDataManager::instance()->AddGold(1000);
  Panel(c)->OnUpgradeCapacity();  // level 2
  EXPECT_EQ(w.stages()->processEvtWait, 1);
  w.Run(8);
  EXPECT_EQ(w.stages()->processEvtWait, 0);
  EXPECT_FALSE(w.player()->IsInputStop());
  Panel(c)->OnUpgradeCapacity();  // level 3: no sequence
  EXPECT_EQ(w.stages()->processEvtWait, 0);
  EXPECT_EQ(c->workerList[0]->maxFeedAmount, 5);
  EXPECT_EQ(c->workerList[0]->carryFlashes, 2);
  const int gold = farm::UserDataManager::instance()->Gold();
  Panel(c)->OnUpgradeCapacity();
  EXPECT_EQ(farm::UserDataManager::instance()->Gold(), gold) << "no fourth row";
  EXPECT_EQ(farm::UserDataManager::instance()->GetWorkerCenterInfo(kKeepers)->capacityLv, 3);
}

}  // namespace

namespace {

// The gatherers' house stands after the stage's gatherers' centre in the
// scene, so it loads later; the stage still turns to the plain centre.
TEST(Workers, AGatherersHouseNeverBecomesTheStagesCentre) {
  std::string text = kScene;
  const std::string line = "{\"prefab\": \"Prefab/Stage/GathererCenterProduce\", \"index\": 11032, \"position\": [-8, 10]}";
  text.replace(text.find("\n    ]"), 0, ",\n      " + line);
  const fs::path p = farm::test::ScratchPath("worker_house_scene", ".json");
  std::ofstream(p, std::ios::binary) << text;
  HeadlessWorldOptions o = Options();
  o.tablesDir = WorkerTables(true);
  o.scenePath = p.string();
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  auto* house = dynamic_cast<farm::WorkerCenterProduce*>(w.facility(11032));
  ASSERT_NE(house, nullptr);
  EXPECT_EQ(house->GetWorkerType(), farm::WorkerType::Produce);
  farm::Stage* stage = house->GetStage();
  ASSERT_NE(stage, nullptr);
  EXPECT_EQ(stage->GetProduceWorkerCenter(), Centre(w, kGatherers));
  // It still hires and keeps its workers like any centre.
  house->UnlockCheat();
  w.Run(1);
  EXPECT_EQ(house->GetWorkerCount(), 1);
  EXPECT_EQ(stage->GetProduceWorkerCenter(), Centre(w, kGatherers));
}

}  // namespace
