// The pens in a running game: a fed hen lays eggs that come to rest on the
// pen's stack and the farmer, steered by the joystick, takes them; the feed
// slots of a bucket are given out and moved up in order.
#include <gtest/gtest.h>

#include "animals/animal.h"
#include "animals/animal_buy_board.h"
#include "animals/animal_house.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "characters/player.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "stage/looks/barn_feed.h"
#include "stage/looks/sign_text.h"
#include "support/headless_world.h"

namespace {

using farm::Animal;
using farm::AnimalHouse;
using farm::FeedBucket;
using farm::test::HeadlessWorld;

AnimalHouse* OpenHenHouse(HeadlessWorld& w) {
  auto* house = dynamic_cast<AnimalHouse*>(w.facility(1002));
  if (!house) return nullptr;
  house->UnlockCheat();
  w.Run(0.5);
  return house;
}

Animal* AddHen(HeadlessWorld& w, AnimalHouse* house) {
  Animal* a = house->BuyAnimal(1, "Prefab\\Animal\\Hen", 1, house->transform()->position() + eng::Vec3(0, 1, 0), true);
  w.Run(4.5);  // the purchase throw and its settling
  return a;
}

farm::FeedItem* MakeFeed(HeadlessWorld& w) {
  eng::GameObject* go = eng::PrefabRegistry::Instantiate(w.scene(), farm::looks::kFeedPrefab);
  return go ? go->GetComponent<farm::FeedItem>() : nullptr;
}

TEST(Pen, FedHenLaysEggsOntoTheStackAndTheFarmerTakesThem) {
  HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  AnimalHouse* house = OpenHenHouse(w);
  ASSERT_NE(house, nullptr);
  ASSERT_FALSE(house->bucket.empty());
  FeedBucket* bucket = house->bucket[0].get();
  ASSERT_TRUE(bucket->gameObject()->activeInHierarchy());
  Animal* hen = AddHen(w, house);
  ASSERT_NE(hen, nullptr);
  ASSERT_TRUE(hen->running());
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(bucket->AddFeed(MakeFeed(w)));
  w.Run(1.0);
  ASSERT_EQ(bucket->GetFeedAmount(), 3);

  hen->SetStarveTutorial();
  ASSERT_TRUE(hen->feedInfo.has_value());
  farm::AnimalProductStack* stack = house->stack.get();
  ASSERT_TRUE(w.RunUntil([&] { return stack->GetStackAmount() >= 2; }, 40)) << "no eggs came to rest on the stack";
  EXPECT_FALSE(hen->IsStarve());
  EXPECT_EQ(bucket->GetFeedAmount(), 2);  // a hen's meal is one unit

  farm::Player* p = w.player();
  ASSERT_TRUE(w.WalkTo(stack->transform()->position(), 15, 0.6f));
  ASSERT_TRUE(w.RunUntil([&] { return p->GetAnimalProductAmount() >= 2; }, 5)) << "the farmer took no eggs";
  EXPECT_EQ(p->animalProductList[0]->GetItemIndex(), 201);
}

TEST(Pen, BucketSlotsGoInOrderAndTheQueueMovesUp) {
  HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  AnimalHouse* house = OpenHenHouse(w);
  ASSERT_NE(house, nullptr);
  FeedBucket* bucket = house->bucket[0].get();
  const int eat = static_cast<int>(bucket->eatSlotList.size());
  const int wait = static_cast<int>(bucket->waitSlotList.size());
  ASSERT_GT(eat, 0);
  ASSERT_GT(wait, 1);
  // An empty bucket with free slots still draws hungry animals.
  EXPECT_GT(bucket->GetFeedPoint(), 0);

  // Bought together and allotted long before any of them gets hungry.
  std::vector<Animal*> hens;
  for (int i = 0; i < eat + wait + 1; ++i)
    hens.push_back(house->BuyAnimal(1, "Prefab\\Animal\\Hen", 1, house->transform()->position(), true));
  w.Run(1.0);
  std::vector<std::optional<farm::AllocFeedInfo>> got;
  for (Animal* a : hens) got.push_back(bucket->GetFeedSlot(a));
  for (int i = 0; i < eat; ++i) {
    ASSERT_TRUE(got[i] && got[i]->eat) << i;
    EXPECT_EQ(got[i]->slotIndex, i);
  }
  for (int i = 0; i < wait; ++i) {
    ASSERT_TRUE(got[eat + i] && !got[eat + i]->eat) << i;
    EXPECT_EQ(got[eat + i]->slotIndex, i);
    hens[eat + i]->UpdateFeedInfo(*got[eat + i]);
  }
  EXPECT_FALSE(got.back().has_value()) << "every slot is taken";

  // The first eater finishes: the first waiting animal takes its place.
  bucket->FeedFinish(hens[0], *got[0]);
  ASSERT_TRUE(hens[eat]->feedInfo && hens[eat]->feedInfo->eat);
  EXPECT_EQ(hens[eat]->feedInfo->slotIndex, 0);
  EXPECT_EQ(bucket->eatSlotList[0].animal.get(), hens[eat]);
  EXPECT_EQ(bucket->eatCount, eat);
}

TEST(Pen, ActiveBucketsTieToTheFirst) {
  HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  AnimalHouse* house = OpenHenHouse(w);
  ASSERT_NE(house, nullptr);
  Animal* hen = AddHen(w, house);
  auto info = house->GetFeedTarget(hen);
  ASSERT_TRUE(info.has_value());
  EXPECT_EQ(info->bucket.get(), house->bucket[0].get());
}

}  // namespace

namespace {

int LiveAnimals(farm::AnimalHouse* house) {
  int n = 0;
  for (const auto& a : house->animalList) n += a ? 1 : 0;
  return n;
}

TEST(Pen, SavedAnimalsComeBackAfterARestartAndAnEditedAmountIsKeptInBounds) {
  const std::string dir = farm::test::FreshDataDir("pen-restart");
  {
    farm::test::HeadlessWorldOptions o;
    o.dataDir = dir;
    HeadlessWorld w(o);
    ASSERT_TRUE(w.Start()) << w.error;
    ASSERT_NE(OpenHenHouse(w), nullptr);
    farm::UserDataManager::instance()->UnlockStageObject(1001);  // the pen's opener, the gold pile
    farm::UserDataManager::instance()->AddAnimal(1, 10000);  // as an edited save would ask
    w.Run(0.5);
  }
  farm::test::HeadlessWorldOptions o;
  o.dataDir = dir;
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  auto* hens = dynamic_cast<farm::AnimalHouse*>(w.facility(1002));
  ASSERT_NE(hens, nullptr);
  ASSERT_TRUE(farm::UserDataManager::instance()->GetAnimalHouseInfo(1002).has_value());
  EXPECT_TRUE(hens->IsUnlock());
  // As many as the tables ever allow; the record itself is kept as it was.
  EXPECT_EQ(farm::AnimalHouse::MaxAnimalAmount(1), 8);
  EXPECT_EQ(LiveAnimals(hens), 8);
  EXPECT_EQ(farm::UserDataManager::instance()->GetAnimalAmount(1), 10000);
}

}  // namespace

namespace {

// The mission draw asks the running farm's pens whether animals can be bought.
TEST(PenMissions, PurchaseMissionsFollowTheBoughtPens) {
  HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  farm::TableDataManager* t = farm::TableDataManager::instance();
  ASSERT_NE(t->missionWorld(), nullptr) << "the root installs the farm's answers";
  EXPECT_FALSE(t->MissionBuyAnimalCheck(1)) << "no pen is bought yet";
  EXPECT_EQ(t->GetMissionBuyAnimal(1), 0);

  ASSERT_NE(OpenHenHouse(w), nullptr);
  EXPECT_TRUE(t->MissionBuyAnimalCheck(1));
  EXPECT_EQ(t->GetMissionBuyAnimal(1), 1) << "the kind the hen house sells";
  // More than the tables ever allow in the pen.
  EXPECT_FALSE(t->MissionBuyAnimalCheck(farm::AnimalHouse::MaxAnimalAmount(1) + 1));
}

}  // namespace

// Seen from the play camera, the hen board's owned/allowed count and its price,
// printed one over the other, do not cover each other (a board standing upright
// was seen edge-on from above and printed "3/6" over "400").
TEST(AnimalBoards, CountAndPriceStayApartFromThePlayView) {
  farm::test::HeadlessWorldOptions o = farm::test::ShippedFarm();
  o.withUi = true;
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  AnimalHouse* house = OpenHenHouse(w);
  ASSERT_NE(house, nullptr);
  ASSERT_FALSE(house->boards.empty());
  farm::AnimalBuyBoard* board = house->boards[0].get();
  ASSERT_TRUE(board->open);
  // A step in front of the pad, so nothing is bought, and the camera settled.
  const eng::Vec3 pad = board->transform()->position();
  ASSERT_TRUE(w.WalkTo(pad + eng::Vec3(2.5f, 0, -1.5f), 15));
  w.Run(2);

  struct Glyphs {
    eng::UIRect box;
    bool shown;
  };
  auto glyphs = [](farm::SignText* sign) {
    eng::Text* t = sign ? sign->label() : nullptr;
    if (!t || !t->drawnLastFrame() || t->text.empty()) return Glyphs{{}, false};
    const eng::UIRect b = t->rectTransform()->screenBounds();
    // The label's box is taller than its line; the line sits in the middle.
    const float h = b.h * t->preferredHeight() / t->rectTransform()->rect().h;
    const float wd = b.w * std::min(1.0f, t->preferredWidth() / t->rectTransform()->rect().w);
    return Glyphs{eng::UIRect(b.center().x - wd / 2, b.center().y - h / 2, wd, h), true};
  };
  const Glyphs count = glyphs(board->textAmount.get()), price = glyphs(board->textPrice.get());
  ASSERT_TRUE(count.shown);
  ASSERT_TRUE(price.shown);
  EXPECT_FALSE(count.box.Overlaps(price.box)) << "count at y " << count.box.y << " h " << count.box.h << ", price at y "
                                              << price.box.y << " h " << price.box.h;
}
