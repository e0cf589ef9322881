// The carried stacks: pickup, hand-over and unloading at their intervals,
// refusals, and the flights onto the hand and the back.
#include "character_world.h"

namespace chartest {
namespace {

struct CarryTest : World {
  // A feed unit lying at `pos`.
  farm::FeedItem* Feed(const Vec3& pos) { return Make("Feed", pos)->AddComponent<farm::FeedItem>(); }
  TestProduct* Product(const Vec3& pos, farm::Stage* stage) {
    auto* p = Make("Egg", pos)->AddComponent<TestProduct>();
    p->stage = stage;
    return p;
  }
  farm::Stage* StageObj(const char* name) { return Make(name)->AddComponent<farm::Stage>(); }
};

TEST_F(CarryTest, PickupTakesOnePerIntervalUntilTheHandIsFull) {
  farm::FacilityBarn* barn = Barn(1, 8);
  OpenBarn(barn);
  farm::StorageFeedLevel* bay = Bay(barn, 0);
  bay->SetFeedInfo(8, 0.05f);  // a unit every few frames
  Seconds(1.0);
  ASSERT_EQ(bay->GetFeedAmount(), 8);

  farm::PlayerBase* farmer = Carrier(Vec3(0, 0, 3), true);
  farmer->maxFeedAmount = 3;
  bay->SetFeedInfo(8, 1000.0f);  // no refill from here on
  farmer->GetFeed(bay);
  EXPECT_EQ(farmer->GetFeedAmount(), 0) << "the interval's clock starts at zero";
  const float step = cfg->feedPickupInverval;
  Seconds(step + 0.02);
  EXPECT_EQ(farmer->GetFeedAmount(), 1);
  Seconds(step);
  EXPECT_EQ(farmer->GetFeedAmount(), 2);
  Seconds(step * 5);
  EXPECT_EQ(farmer->GetFeedAmount(), 3);
  EXPECT_EQ(bay->GetFeedAmount(), 5) << "a full hand takes nothing more from the bay";
  ASSERT_TRUE(farmer->feedMaxAlert);
  Seconds(cfg->feedPickupDuration + 0.05);
  EXPECT_TRUE(farmer->feedMaxAlert->activeSelf());
  EXPECT_EQ(tutorial.front(), farm::PlayerBase::kTutorialGetFeed);

  farmer->StopFeed();
  farmer->maxFeedAmount = 10;
  Seconds(step * 3);
  EXPECT_EQ(farmer->GetFeedAmount(), 3) << "stopped at once";
}

TEST_F(CarryTest, FeedFliesOntoTheHandStack) {
  farm::PlayerBase* farmer = Carrier(Vec3(0), true);
  farm::FeedItem* a = Feed(Vec3(2, 0, 0));
  farm::FeedItem* b = Feed(Vec3(-2, 0, 1));
  farmer->AddFeed(a);
  farmer->AddFeed(b);
  EXPECT_EQ(a->transform()->parent(), farmer->Rhand->transform());
  Seconds(cfg->feedPickupDuration * 0.5);
  // Halfway: between start and slot, lifted by the hop.
  const Vec3 mid = b->transform()->localPosition();
  EXPECT_GT(mid.y, farmer->feedHeight * 0.5f);
  Seconds(cfg->feedPickupDuration);
  EXPECT_NEAR(glm::length(a->transform()->localPosition() - farmer->FeedSlot(0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(b->transform()->localPosition() - Vec3(0, farmer->feedHeight, 0)), 0.0f, 1e-4f);
}

TEST_F(CarryTest, BucketTakesOnePerIntervalAndAFullOneKeepsTheFeed) {
  farm::PlayerBase* farmer = Carrier(Vec3(0), true);
  for (int i = 0; i < 3; ++i) farmer->AddFeed(Feed(Vec3(1, 0, 0)));
  auto* bucket = Make("Bucket", Vec3(0, 0, 2))->AddComponent<TestBucket>();
  bucket->capacity = 2;
  Seconds(0.5);

  farmer->DoFeeding(bucket);
  const float put = cfg->feedPutInverval;
  Seconds(put + 0.02);
  EXPECT_EQ(bucket->got.size(), 1u);
  EXPECT_EQ(farmer->GetFeedAmount(), 2);
  Seconds(put * 3);
  EXPECT_EQ(bucket->got.size(), 2u);
  EXPECT_EQ(farmer->GetFeedAmount(), 1) << "the full bucket refuses; the unit stays in hand";
  EXPECT_EQ(missions.size(), 2u) << "no mission progress while refused";
  EXPECT_TRUE(farmer->IsFeedingBucket());

  bucket->capacity = 10;
  Seconds(put + 0.02);
  EXPECT_EQ(farmer->GetFeedAmount(), 0);
  Seconds(put + 0.02);
  EXPECT_FALSE(farmer->IsFeedingBucket()) << "an empty hand ends the hand-over";
  EXPECT_EQ(tutorial.back(), farm::PlayerBase::kTutorialGiveFeed);

  // Nothing to give: touching a bucket does nothing.
  farmer->DoFeeding(bucket);
  EXPECT_FALSE(farmer->IsFeedingBucket());
}

TEST_F(CarryTest, ProductsFlyOntoTheBackAndTheFullBackRefuses) {
  farm::PlayerBase* farmer = Carrier(Vec3(0), true);
  farmer->maxProductAmount = 2;
  farm::Stage* s1 = StageObj("Stage1");
  TestProduct* p1 = Product(Vec3(3, 0, 0), s1);
  TestProduct* p2 = Product(Vec3(0, 0, 3), s1);
  TestProduct* p3 = Product(Vec3(-3, 0, 0), s1);
  EXPECT_TRUE(farmer->AddAnimalProduct(p1));
  EXPECT_TRUE(farmer->AddAnimalProduct(p2));
  EXPECT_FALSE(farmer->AddAnimalProduct(p3));
  EXPECT_EQ(productMax, std::vector<int>({1})) << "only the first product announces the carrying";

  Seconds(cfg->productPickupDuration + 0.02);
  // The first rests one spacing up, the second two.
  EXPECT_NEAR(glm::length(p1->transform()->localPosition() - Vec3(0, 0.5f, 0)), 0.0f, 1e-4f);
  EXPECT_NEAR(glm::length(p2->transform()->localPosition() - Vec3(0, 1.0f, 0)), 0.0f, 1e-4f);
  EXPECT_EQ(p1->transform()->parent(), farmer->Back->transform());
  EXPECT_TRUE(farmer->productMaxAlert->activeSelf());
  EXPECT_EQ(tutorial.back(), farm::PlayerBase::kTutorialGetProduct);
}

TEST_F(CarryTest, UnloadingSkipsOtherStagesAndRetriesWhenFull) {
  farm::PlayerBase* farmer = Carrier(Vec3(0), true);
  farm::Stage* s1 = StageObj("Stage1");
  farm::Stage* s2 = StageObj("Stage2");
  // Bottom to top: s1, s2, s1, s1.
  TestProduct* items[] = {Product(Vec3(1, 0, 0), s1), Product(Vec3(1, 0, 0), s2), Product(Vec3(1, 0, 0), s1),
                          Product(Vec3(1, 0, 0), s1)};
  for (TestProduct* p : items) ASSERT_TRUE(farmer->AddAnimalProduct(p));
  Seconds(0.5);
  auto* storage = Make("Storage", Vec3(0, 0, 2))->AddComponent<TestStorage>();
  storage->stage = s1;
  storage->capacity = 2;

  farmer->StartThrowProduct(storage, false);
  const float put = cfg->productPutInterval;
  Seconds(put * 2 + 0.02);
  EXPECT_EQ(storage->got.size(), 2u);
  EXPECT_EQ(storage->got[0].get(), items[3]) << "top first";
  Seconds(put * 4);
  EXPECT_EQ(farmer->GetAnimalProductAmount(), 2) << "full storage: the same product is offered again";
  EXPECT_TRUE(farmer->IsThrowingProduct());
  const size_t stepsCounted = missions.size();
  EXPECT_GE(stepsCounted, 5u) << "refused steps still count for the missions";

  // With force the refused product goes home; the other stage's stays and is re-spaced.
  farmer->StartThrowProduct(storage, true);
  Seconds(put * 4);
  EXPECT_FALSE(farmer->IsThrowingProduct());
  ASSERT_EQ(farmer->GetAnimalProductAmount(), 1);
  EXPECT_EQ(farmer->animalProductList[0].get(), items[1]);
  EXPECT_NEAR(items[1]->transform()->localPosition().y, 0.5f, 1e-4f);
  EXPECT_EQ(items[0]->sentHome, 1);
  EXPECT_TRUE(productMax.size() == 1) << "still carrying: no all-clear";

  farmer->ThrowProductToFoor();
  EXPECT_EQ(items[1]->sentHome, 1);
  EXPECT_EQ(farmer->GetAnimalProductAmount(), 0);
  EXPECT_EQ(productMax.back(), 0);
}

TEST_F(CarryTest, WorkerThrowsFeedAtAnAnimalAndIsBusyForAnInterval) {
  farm::PlayerBase* worker = Carrier(Vec3(0), false);
  worker->AddFeed(Feed(Vec3(0, 0, 1)));
  GameObject* animal = Make("Hen", Vec3(3, 0, 0));
  int finished = 0;
  worker->DoFeeding(animal->transform(), [&] { ++finished; });
  EXPECT_TRUE(worker->isFeeding);
  EXPECT_EQ(worker->GetFeedAmount(), 0);
  EXPECT_NEAR(eng::math::Yaw(worker->transform()->rotation()), 90.0f, 0.5f) << "it turns to the animal";
  Seconds(cfg->feedPutInverval + 0.05);
  EXPECT_FALSE(worker->isFeeding);
  EXPECT_EQ(finished, 1);
  worker->DoFeeding(animal->transform(), [&] { ++finished; });
  Seconds(cfg->feedPutInverval + 0.05);
  EXPECT_EQ(finished, 1) << "no feed, no throw, no finish";
  EXPECT_TRUE(missions.empty()) << "workers count no missions";
}

}  // namespace
}  // namespace chartest
