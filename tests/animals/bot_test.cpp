// The bot at the pens of the shipped farm: after opening the first buildings
// it buys hens with the gold left, carries feed from the barn into the hens'
// bucket and takes the eggs off the stack, all through the joystick.
#include <gtest/gtest.h>

#include <string>

#include "animals/animal_manager.h"
#include "autoplay/autoplay.h"
#include "data/user_data_manager.h"
#include "support/headless_world.h"

namespace {

TEST(PenBot, FeedsTheHensBuysMoreAndTakesTheEggs) {
  farm::test::HeadlessWorldOptions o;
  o.tablesDir = std::string(FARM_SOURCE_DIR) + "/assets/tables";
  o.scenePath = std::string(FARM_SOURCE_DIR) + "/assets/scenes/farm.json";
  farm::test::HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  farm::Autoplay* bot = farm::Autoplay::Create(w.scene());
  farm::AnimalManager* m = farm::AnimalManager::instance();
  const int startHens = 3;  // the hen house's starting animals
  const bool worked = w.RunUntil(
      [&] {
        return m->feedPoured > 0 && m->productsTaken > 0 &&
               farm::UserDataManager::instance()->GetAnimalAmount(10001) > startHens;
      },
      150);
  std::string log;
  for (const auto& e : bot->log()) log += std::to_string(e.t) + " " + e.what + "\n";
  ASSERT_TRUE(worked) << "poured " << m->feedPoured << ", taken " << m->productsTaken << "\n" << log;
  EXPECT_EQ(bot->goalsGivenUp(), 0) << log;
}

}  // namespace
