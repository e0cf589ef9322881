// A carried item's flight outlives nothing it reads: the carrier may go while
// the item is still in the air.
#include "character_world.h"

namespace chartest {
namespace {

struct FlightTest : World {};

TEST_F(FlightTest, FeedLandsWhenItsCarrierIsDestroyedMidFlight) {
  farm::PlayerBase* farmer = Carrier(Vec3(0), true);
  farm::FeedItem* feed = Make("Feed", Vec3(2, 0, 0))->AddComponent<farm::FeedItem>();
  eng::Ref<farm::FeedItem> unit(feed);
  farmer->AddFeed(feed);
  Seconds(cfg->feedPickupDuration * 0.3);
  ASSERT_TRUE(feed->flying());
  const Vec3 slot = farmer->FeedSlot(0);
  // The carrier goes; its hand (and the unit on it) stay.
  eng::DestroyImmediate(farmer);
  Seconds(cfg->feedPickupDuration);
  ASSERT_TRUE(unit);
  EXPECT_FALSE(feed->flying());
  EXPECT_NEAR(glm::length(feed->transform()->localPosition() - slot), 0.0f, 1e-4f);
}

}  // namespace
}  // namespace chartest
