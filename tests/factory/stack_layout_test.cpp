// The one slot rule every pile uses (buckets, bays, the counter, the truck).
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <tuple>

#include "stage/stack_layout.h"

namespace farm {
namespace {

TEST(StackLayout, SlotsFillColumnsThenRowsThenLayersAndAnOverfullPileKeepsClimbing) {
  const StackLayout bay{.rows = 2, .columns = 3, .rowGap = 0.5f, .columnGap = 0.4f, .layerGap = 0.3f, .layers = 2};
  StackLayout bucket = bay;
  bucket.centreRows = true;
  bucket.origin = eng::Vec3(0, 1, 0);
  struct Case {
    const StackLayout* layout;
    int index;
    eng::Vec3 slot;
  };
  const Case cases[] = {
      {&bay, 0, {-0.4f, 0, 0}},       {&bay, 2, {0.4f, 0, 0}},     {&bay, 3, {-0.4f, 0, -0.5f}},
      {&bay, 6, {-0.4f, 0.3f, 0}},    {&bay, 13, {0, 0.6f, 0}},    {&bay, -4, {-0.4f, 0, 0}},
      {&bucket, 0, {-0.4f, 1, 0.25f}}, {&bucket, 5, {0.4f, 1, -0.25f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    const eng::Vec3 s = c.layout->GetSlot(c.index);
    EXPECT_NEAR(s.x, c.slot.x, 1e-5f);
    EXPECT_NEAR(s.y, c.slot.y, 1e-5f);
    EXPECT_NEAR(s.z, c.slot.z, 1e-5f);
  }
  EXPECT_EQ(bay.GetSlotCount(), 12);
  // No two items share a place, even past the last layer.
  std::set<std::tuple<int, int, int>> seen;
  for (int i = 0; i < 40; ++i) {
    const eng::Vec3 s = bay.GetSlot(i) * 100.0f;
    EXPECT_TRUE(seen.insert({static_cast<int>(std::lround(s.x)), static_cast<int>(std::lround(s.y)),
                             static_cast<int>(std::lround(s.z))}).second);
  }
}

}  // namespace
}  // namespace farm
