#include "game/late_farm.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "characters/worker_center.h"
#include "factory/facility_factory.h"
#include "factory/factory_store.h"
#include "platform/core/game_object.h"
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
  w.Run(5);

  for (int s = 0; s < 3; ++s) {
    Stage* stage = w.stages()->GetStage(s);
    ASSERT_NE(stage, nullptr) << s;
    for (const auto& r : stage->stageObjectList)
      if (auto* f = dynamic_cast<Facility*>(r.get())) EXPECT_TRUE(f->IsUnlock()) << f->GetObjectIndex();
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
