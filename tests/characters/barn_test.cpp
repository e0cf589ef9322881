// Feed bays and the barn: refill timing, capacity, who may take from which
// bay, laying the bays out from the record, and buying the next bay.
#include "character_world.h"

#include "characters/player_look.h"
#include "stage/looks/storage_bays.h"
#include "stage/storage_factory_level.h"
#include "stage/storage_level_unlock.h"

namespace chartest {
namespace {

using farm::StorageLevel;

struct BarnTest : World {};

TEST_F(BarnTest, BayRefillsOnItsTimeUpToItsFeedPoints) {
  farm::FacilityBarn* barn = Barn(2, 4);
  OpenBarn(barn);
  farm::StorageFeedLevel* bay = Bay(barn, 0);
  ASSERT_EQ(bay->state(), StorageLevel::State::Working);
  // 3 s configured less level 1's reduction of 1 s; capacity 6 from row 1.
  EXPECT_FLOAT_EQ(bay->produceTime, 2.0f);
  EXPECT_EQ(bay->maxAmount, 6);

  Seconds(1.95);
  EXPECT_EQ(bay->GetFeedAmount(), 0);
  Seconds(0.1);
  EXPECT_EQ(bay->GetFeedAmount(), 1);
  Seconds(4.1);  // 6.15 s in all
  EXPECT_EQ(bay->GetFeedAmount(), 3);
  Seconds(20);
  // Four feed points cap a capacity of six.
  EXPECT_EQ(bay->GetFeedAmount(), 4);
  EXPECT_EQ(barn->currentAmount, 4);
  EXPECT_EQ(barn->textAmount, "4/6");

  // A unit taken from a full bay is replaced within one refill time.
  farm::FeedItem* taken = bay->GetFeed(false);
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(bay->GetFeedAmount(), 3);
  Seconds(2.05);
  EXPECT_EQ(bay->GetFeedAmount(), 4);
}

TEST_F(BarnTest, PlayerTakesFromAnotherBayAndWorkerDoesNot) {
  farm::FacilityBarn* barn = Barn(3, 4);
  OpenBarn(barn, 2);
  farm::StorageFeedLevel* first = Bay(barn, 0);
  farm::StorageFeedLevel* second = Bay(barn, 1);
  Seconds(2.1);
  ASSERT_EQ(first->GetFeedAmount(), 1);
  ASSERT_EQ(second->GetFeedAmount(), 1);
  ASSERT_NE(first->GetFeed(false), nullptr);

  EXPECT_EQ(first->GetFeed(false), nullptr) << "a worker only takes from its own bay";
  EXPECT_NE(first->GetFeed(true), nullptr) << "the farmer moves on to the next bay with feed";
  EXPECT_EQ(second->GetFeedAmount(), 0);
  EXPECT_EQ(first->GetFeed(true), nullptr);
  EXPECT_EQ(barn->currentAmount, 0);
}

TEST_F(BarnTest, RecordLaysOutWorkingWaitingAndHiddenBays) {
  struct Case {
    int capacityLv;
    int playerLv;  // bay 3 needs level 3
    StorageLevel::State s[4];
    bool bayShown[4];
  };
  const Case cases[] = {
      {1, 1, {StorageLevel::State::Working, StorageLevel::State::Wait, StorageLevel::State::Hidden, StorageLevel::State::Hidden},
       {true, true, true, true}},
      {2, 1, {StorageLevel::State::Working, StorageLevel::State::Working, StorageLevel::State::Wait, StorageLevel::State::Hidden},
       {true, true, false, true}},
      {2, 3, {StorageLevel::State::Working, StorageLevel::State::Working, StorageLevel::State::Wait, StorageLevel::State::Hidden},
       {true, true, true, true}},
      // An edited record past the bays: every bay works, nothing waits.
      {99, 1, {StorageLevel::State::Working, StorageLevel::State::Working, StorageLevel::State::Working, StorageLevel::State::Working},
       {true, true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("capacityLv " + std::to_string(c.capacityLv) + ", player level " + std::to_string(c.playerLv));
    udm->SetLv(c.playerLv);
    farm::FacilityBarn* barn = Barn(4, 4);
    OpenBarn(barn, c.capacityLv);
    for (int i = 0; i < 4; ++i) {
      EXPECT_EQ(Bay(barn, i)->state(), c.s[i]) << "bay " << i;
      EXPECT_EQ(Bay(barn, i)->gameObject()->activeSelf(), c.bayShown[i]) << "bay " << i;
    }
    EXPECT_EQ(barn->levelActive.size(), static_cast<size_t>(std::min(c.capacityLv, 4)));
    // Capacity of every working bay follows the (clamped) level's row.
    EXPECT_EQ(Bay(barn, 0)->maxAmount, c.capacityLv == 1 ? 6 : c.capacityLv == 2 ? 8 : 12);
    // The record itself is left as it was.
    EXPECT_EQ(udm->GetBarnInfo(kBarn)->capacityLv, c.capacityLv);
    eng::DestroyImmediate(barn->gameObject());
  }
}

TEST_F(BarnTest, LevelUpShowsTheBayHiddenBehindItsLevel) {
  farm::FacilityBarn* barn = Barn(4, 4);
  OpenBarn(barn, 2);
  farm::StorageFeedLevel* third = Bay(barn, 2);
  ASSERT_FALSE(third->gameObject()->activeSelf());
  EXPECT_EQ(third->unlockInfo->textLvCondition, "Lv.3");
  EXPECT_FALSE(third->priceUnlock);

  udm->SetLv(3);
  farm::GameMessageProcess::Send(farm::MessageDefine::UpgradePlayerLv);
  EXPECT_TRUE(third->gameObject()->activeSelf());
  EXPECT_TRUE(third->priceUnlock);
  EXPECT_EQ(third->unlockInfo->textPrice, "250");
}

struct BuyBayTest : World {
  farm::Player* player = nullptr;
  void SetUp() override {
    World::SetUp();
    player = farm::CreatePlayer(scene);
    player->transform()->setPosition(Vec3(0, 0, -10));
  }
  // Walks the farmer onto the pad of `bay` and lets it stand there.
  void StandOnPad(farm::StorageFeedLevel* bay, double seconds) {
    player->transform()->setPosition(bay->contact->transform()->position());
    Seconds(seconds);
  }
  void Leave() {
    player->transform()->setPosition(Vec3(0, 0, -10));
    Frames(2);
  }
};

TEST_F(BuyBayTest, PayingBuysTheBayAndTheNextOneWaits) {
  udm->AddGold(1000);
  farm::FacilityBarn* barn = Barn(4, 4);
  OpenBarn(barn, 1);
  farm::StorageFeedLevel* second = Bay(barn, 1);
  ASSERT_EQ(second->state(), StorageLevel::State::Wait);
  EXPECT_EQ(second->unlockInfo->textPrice, "100");

  // Standing there a little: part paid, saved with the barn, kept after leaving.
  StandOnPad(second, 0.5);
  Leave();
  const int paid = udm->GetBarnUnlockGold(kBarn);
  EXPECT_GT(paid, 0);
  EXPECT_LT(paid, 100);
  EXPECT_EQ(udm->Gold(), 1000 - paid);
  EXPECT_FALSE(player->IsGoldUsing());
  EXPECT_EQ(second->unlockInfo->textPrice, std::to_string(100 - paid));

  // The rest, at the time of the remaining amount (0.7 s for 50 or less, 1 s for 100).
  StandOnPad(second, 1.6);
  EXPECT_EQ(second->state(), StorageLevel::State::Working);
  EXPECT_EQ(udm->GetBarnInfo(kBarn)->capacityLv, 2);
  EXPECT_EQ(udm->GetBarnUnlockGold(kBarn), 0);
  EXPECT_EQ(udm->Gold(), 900);
  EXPECT_NEAR(udm->Exp(), 100.0f, 0.01f);
  EXPECT_EQ(Bay(barn, 2)->state(), StorageLevel::State::Wait);
  EXPECT_EQ(barn->levelActive.size(), 2u);
  EXPECT_EQ(Bay(barn, 0)->maxAmount, 8) << "the working bays grow with the level";
  EXPECT_FALSE(player->IsGoldUsing());
}

TEST_F(BuyBayTest, RunningOutOfGoldStopsAndKeepsWhatWasPaid) {
  udm->AddGold(30);
  farm::FacilityBarn* barn = Barn(4, 4);
  OpenBarn(barn, 1);
  farm::StorageFeedLevel* second = Bay(barn, 1);
  StandOnPad(second, 2.0);
  EXPECT_EQ(udm->Gold(), 0);
  EXPECT_EQ(udm->GetBarnUnlockGold(kBarn), 30);
  EXPECT_EQ(second->state(), StorageLevel::State::Wait);
  EXPECT_FALSE(second->IsPaying());
  EXPECT_GE(farm::StageManager::instance()->goldNotEnoughCount(), 1);
}

TEST_F(BuyBayTest, BayPricedZeroIsBoughtOnStanding) {
  // Bay 4's row has price 0: a curve of nothing must not hang the pad.
  farm::FacilityBarn* barn = Barn(4, 4);
  udm->SetLv(3);
  OpenBarn(barn, 3);
  farm::StorageFeedLevel* fourth = Bay(barn, 3);
  ASSERT_EQ(fourth->state(), StorageLevel::State::Wait);
  StandOnPad(fourth, 0.5);
  EXPECT_EQ(fourth->state(), StorageLevel::State::Working);
  EXPECT_EQ(udm->GetBarnInfo(kBarn)->capacityLv, 4);
  EXPECT_EQ(udm->Gold(), 0);
}

TEST_F(BuyBayTest, CarriersInTheBarnGoToTheNearestBay) {
  farm::FacilityBarn* barn = Barn(3, 4);
  OpenBarn(barn, 2);
  // Both bays empty: still sent to the nearest one.
  player->transform()->setPosition(Bay(barn, 1)->transform()->position() + Vec3(0.2f, 0, 0));
  Frames(2);
  EXPECT_TRUE(player->IsGettingFeed());
  EXPECT_EQ(barn->GetNearestFeed(player->GetPosition()), Bay(barn, 1));
  Seconds(2.1);
  EXPECT_GE(player->GetFeedAmount(), 1) << "it waits at its bay and takes the units as they come";
  player->transform()->setPosition(Vec3(0, 0, -10));
  Frames(2);
  EXPECT_FALSE(player->IsGettingFeed());
}

TEST_F(BuyBayTest, FarmerStandingInTheBarnWhenItOpensIsServedASecondLater) {
  farm::FacilityBarn* barn = Barn(3, 4);
  barn->SetExpRate();
  barn->Load();  // locked: its zone is off
  player->transform()->setPosition(Bay(barn, 0)->transform()->position());
  Frames(2);
  barn->UnlockCheat();
  Frames(2);
  EXPECT_FALSE(player->IsGettingFeed());
  // Switching the zone on with the farmer inside counts as walking in.
  Seconds(1.05);
  EXPECT_TRUE(player->IsGettingFeed());
  EXPECT_EQ(udm->GetBarnInfo(kBarn)->capacityLv, 1);
}

TEST_F(BuyBayTest, FactoryStorageBayIsBoughtOnItsPad) {
  udm->AddGold(500);
  GameObject* storage = Make("Storage", Vec3(6, 0, 6));
  std::vector<farm::StorageFactoryLevel*> bays;
  {
    eng::Scene::BuildScope build(scene);
    bays = farm::looks::BuildFactoryStorageBays(*storage, 3);
  }
  ASSERT_EQ(bays.size(), 3u);
  std::vector<int> bought;
  std::vector<int> paid;
  for (size_t i = 0; i < bays.size(); ++i)
    bays[i]->SetInfo(kBarn, static_cast<int>(i) + 1, [&](int lv) { bought.push_back(lv); }, 0.5f);
  bays[0]->SetUnLock();
  bays[1]->SetUnLockWait(40, [&](int g) { paid.push_back(g); });
  bays[2]->SetLock();
  EXPECT_EQ(bays[1]->unlockInfo->textPrice, "60");
  EXPECT_FLOAT_EQ(bays[1]->contact->targetGauge, 0.6f);

  player->transform()->setPosition(bays[1]->contact->transform()->position());
  Seconds(1.5);
  EXPECT_EQ(bought, std::vector<int>({2}));
  int sum = 0;
  for (int g : paid) sum += g;
  EXPECT_EQ(sum, 60);
  EXPECT_EQ(udm->Gold(), 440);
  EXPECT_NEAR(udm->Exp(), 30.0f, 0.01f) << "the storage's rate";
  EXPECT_EQ(bays[1]->state(), StorageLevel::State::Working);
  // Its pile is laid out on the bay: 2 x 2 layers going up.
  EXPECT_NEAR(glm::length(bays[1]->GetSlotWorld(4) - bays[1]->GetSlotWorld(0) - Vec3(0, 0.5f, 0)), 0.0f, 1e-4f);
}

TEST_F(BarnTest, HiddenAndShownAgainTheBaysGoOnProducing) {
  farm::FacilityBarn* barn = Barn(2, 4);
  OpenBarn(barn);
  Seconds(2.1);
  ASSERT_EQ(Bay(barn, 0)->GetFeedAmount(), 1);
  barn->gameObject()->SetActive(false);
  Seconds(3);
  barn->gameObject()->SetActive(true);
  Seconds(2.1);
  EXPECT_EQ(Bay(barn, 0)->GetFeedAmount(), 2);
}

}  // namespace
}  // namespace chartest
