// The car store: the truck takes every good, the sale is thrown out as drops
// that add up to its value, and a ring while the truck is away does nothing.
#include <gtest/gtest.h>

#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_store_car.h"
#include "factory/factory_world.h"
#include "factory/gold_drop.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"

namespace farm {
namespace {

using test::FactoryWorldOptions;
using test::HeadlessWorld;

TEST(CarStore, TheTruckTakesEveryGoodAndTheDropsAddUpToTheSale) {
  std::string dir;
  {
    HeadlessWorld w(FactoryWorldOptions("", true));
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    UserDataManager::instance()->AddFactoryProduct(test::kFactory, test::kCarton, 3);
  }
  HeadlessWorld w(FactoryWorldOptions(dir, true));
  ASSERT_TRUE(w.Start()) << w.error;
  auto* f = dynamic_cast<FacilityFactory*>(w.facility(test::kFactory));
  ASSERT_TRUE(f);
  auto* car = dynamic_cast<FactoryStoreCar*>(f->inventory.get());
  ASSERT_TRUE(car && car->transporter);
  ASSERT_EQ(car->productAllocList.size(), 3u);
  GoldThrowManager* m = GoldThrowManager::instance();

  ASSERT_TRUE(w.WalkTo(car->sellPoint->transform()->position(), 15));
  ASSERT_TRUE(w.RunUntil([&] { return m->carSales == 1; }, 4));
  EXPECT_TRUE(car->productAllocList.empty());
  EXPECT_TRUE(UserDataManager::instance()->GetFactoryProductList(test::kFactory).empty());
  EXPECT_FALSE(car->transporter->IsReady());
  int sum = 0, count = 0;
  for (GoldDummy* d : w.scene().FindObjectsOfType<GoldDummy>()) {
    sum += d->amount;
    ++count;
  }
  // 3 goods on a counter of 6 is half of it: 3 / (0.05 x 6) = 10 drops.
  EXPECT_EQ(count, 10);
  EXPECT_EQ(sum, 15);

  // New goods while the truck is away: ringing again sells nothing.
  UserDataManager::instance()->AddFactoryProduct(test::kFactory, test::kCarton, 1);
  car->CreateProduct(test::kCarton, 1, car->transform()->position());
  ASSERT_TRUE(w.RunUntil([&] { return car->productAllocList.size() == 1; }, 2));
  car->RequestSell();
  EXPECT_FALSE(car->isSell);
  w.Run(1.5);
  EXPECT_EQ(m->carSales, 1);
  EXPECT_EQ(car->productAllocList.size(), 1u);
  ASSERT_TRUE(w.RunUntil([&] { return car->transporter->IsReady(); }, 10));
}

}  // namespace
}  // namespace farm
