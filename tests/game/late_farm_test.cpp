#include "game/late_farm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "characters/worker_center.h"
#include "data/user_data_manager.h"
#include "presentation/camera_controller.h"
#include "factory/facility_factory.h"
#include "factory/factory_store.h"
#include "platform/core/game_object.h"
#include "platform/core/transform.h"
#include "stage/facility.h"
#include "stage/scene_loader.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "support/headless_world.h"

namespace farm {
namespace {

TEST(LateFarm, LoadsAsAValidFarmWithEverythingOpenAndBusy) {
  const std::string dir = test::FreshDataDir("late-farm");
  LateFarmCounts made;
  std::string why;
  ASSERT_TRUE(MakeLateFarm(dir, &why, &made)) << why;
  EXPECT_EQ(made.stagesOpen, 3);
  EXPECT_GE(made.animals, 60);
  EXPECT_GE(made.workers, 12);
  EXPECT_GT(made.goods, 0);

  test::HeadlessWorldOptions o = test::ShippedFarm();
  o.dataDir = dir;
  test::HeadlessWorld w(o);
  ASSERT_TRUE(w.built()) << w.error;  // the scene check found nothing wrong
  ASSERT_TRUE(w.Start()) << w.error;
  // No opening shot: the camera sits on the follow view at the farmer's start.
  CameraController* cam = CameraController::instance();
  Stage* current = w.stages()->GetStage(UserDataManager::instance()->StageNo() - 1);
  ASSERT_NE(current, nullptr);
  ASSERT_NE(current->PlayerStartPos.get(), nullptr);
  const eng::Vec3 start = current->PlayerStartPos->transform()->position();
  for (int frame = 0; frame < 120; ++frame) {
    ASSERT_FALSE(cam->IsChange()) << frame;
    const eng::Vec3 at = cam->transform()->position();
    ASSERT_LT(glm::length(at - (start + cam->Offset())), 0.05f) << frame;
    w.Step();
  }
  w.Run(5);

  for (int s = 0; s < 3; ++s) {
    Stage* stage = w.stages()->GetStage(s);
    ASSERT_NE(stage, nullptr) << s;
    for (const auto& r : stage->stageObjectList)
      if (auto* f = dynamic_cast<Facility*>(r.get())) {
        EXPECT_TRUE(f->IsUnlock()) << f->GetObjectIndex();
      }
  }
  int animals = 0, workers = 0, customers = 0, goods = 0;
  for (const auto& h : AnimalManager::instance()->houses())
    if (AnimalHouse* house = h.get()) animals += house->GetAnimalCount();
  for (WorkerCenter* c : w.scene().FindObjectsOfType<WorkerCenter>()) workers += c->GetWorkerCount();
  for (FacilityFactory* f : w.scene().FindObjectsOfType<FacilityFactory>()) {
    FactoryInventory* inv = f->inventory.get();
    if (!inv) continue;
    goods += inv->goodsCount();
    if (auto* store = dynamic_cast<FactoryStorePeople*>(inv)) customers += store->queueLength();
  }
  EXPECT_GE(animals, 60);
  EXPECT_EQ(workers, made.workers);
  EXPECT_GE(customers, 15);
  EXPECT_GT(goods, made.goods / 2);  // a few sold already
}

TEST(LateFarm, AFolderThatCannotBeMadeIsAFailure) {
  const std::string dir = test::FreshDataDir("late-farm-file");
  const std::string file = dir + "/taken";
  std::ofstream(file) << "x";
  std::string why;
  EXPECT_FALSE(MakeLateFarm(file + "/farm", &why));
  EXPECT_NE(why.find(file), std::string::npos) << why;
}

}  // namespace
}  // namespace farm
