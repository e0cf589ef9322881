#pragma once
// A headless game on the test farm with one working factory added: its own
// copy of the test tables (a factory row, recipes, counter and storage rows)
// and of the test farm with the factory placed in front of the start.
#include <string>

#include "support/headless_world.h"

namespace farm {
namespace test {

inline constexpr int kFactory = 1010;
inline constexpr int kEgg = 201, kMilk = 202, kCarton = 301;
// Recipes of the test factory: 1 (an egg -> a carton, 2 s) and 3 (two eggs in
// two slots -> milk, 3 s).
inline constexpr int kCartonRecipe = 1, kTwoEggRecipe = 3;
// The coop (1006) brings recipe 2 (an egg and milk -> two cartons).
inline constexpr int kCoop = 1006, kCoopRecipe = 2;

// Tables and scene for the factory world, made once per process.
const std::string& FactoryTablesDir();
// `delivery`: the factory sells to a truck instead of walking customers.
const std::string& FactoryScenePath(bool delivery = false);
HeadlessWorldOptions FactoryWorldOptions(const std::string& dataDir = "", bool delivery = false);

}  // namespace test
}  // namespace farm
