// The factory in a whole game: runs survive a restart, recipes count their
// materials per item, a sale cut short by quitting still pays, and the whole
// road from carried products to gold in the purse.
#include <gtest/gtest.h>

#include <algorithm>

#include "autoplay/autoplay.h"
#include "characters/player.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_goods.h"
#include "factory/factory_storage.h"
#include "factory/factory_store.h"
#include "factory/factory_world.h"
#include "factory/gold_drop.h"
#include "core/game_message_process.h"
#include "stage/storage_factory_level.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/mesh_renderer.h"
#include "stage/stage_manager.h"

namespace farm {
namespace {

using test::FactoryWorldOptions;
using test::HeadlessWorld;
using test::kCarton;
using test::kCartonRecipe;
using test::kEgg;
using test::kFactory;
using test::kTwoEggRecipe;

UserDataManager* Udm() { return UserDataManager::instance(); }

FacilityFactory* FactoryOf(HeadlessWorld& w) { return dynamic_cast<FacilityFactory*>(w.facility(kFactory)); }

FactoryStorePeople* StoreOf(FacilityFactory* f) { return dynamic_cast<FactoryStorePeople*>(f->inventory.get()); }

int Mats() { return Udm()->GetFactoryMatAmount(kFactory, kEgg); }

TEST(FactoryRun, ARestartMidAssemblyResumesWithTheTimeLeft) {
  std::string dir;
  float left = -1;
  {
    HeadlessWorld w(FactoryWorldOptions());
    ASSERT_TRUE(w.built()) << w.error;
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    FacilityFactory* f = FactoryOf(w);
    ASSERT_TRUE(f && f->IsUnlock());
    Udm()->AddFactoryMat(kFactory, kEgg, 1);
    ASSERT_TRUE(w.RunUntil([&] { return f->CheckAssembleProduct(kCartonRecipe) >= 0; }, 1));
    EXPECT_EQ(Mats(), 0);
    // One second of its two counted down.
    ASSERT_TRUE(w.RunUntil([&] { return f->CheckAssembleProduct(kCartonRecipe) <= 1.0f; }, 1.5));
    left = f->CheckAssembleProduct(kCartonRecipe);
    EXPECT_FLOAT_EQ(left, 1.0f);
  }
  HeadlessWorld w(FactoryWorldOptions(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  FacilityFactory* f = FactoryOf(w);
  ASSERT_TRUE(f);
  EXPECT_FLOAT_EQ(f->CheckAssembleProduct(kCartonRecipe), left);
  EXPECT_EQ(Udm()->GetFactoryProductAmount(kFactory, kCarton), 0);
  // It finishes after the time left, not the whole duration again, and the carton reaches the counter.
  ASSERT_TRUE(w.RunUntil([&] { return Udm()->GetFactoryProductAmount(kFactory, kCarton) == 1; }, 1.3));
  EXPECT_EQ(f->CheckAssembleProduct(kCartonRecipe), -1);
  EXPECT_TRUE(Udm()->GetFactoryAssembleList(kFactory).empty());
  ASSERT_TRUE(w.RunUntil([&] { return f->inventory->productAllocList.size() == 1; }, 2));
}

TEST(FactoryRun, ARecipeNamingOneItemTwiceNeedsBothAndRunsOnce) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  FacilityFactory* f = FactoryOf(w);
  ASSERT_TRUE(f && f->IsUnlock());
  // Keep the one-egg recipe out of the way.
  Udm()->SetAssembleManual(kFactory, kCartonRecipe);
  Udm()->AddFactoryMat(kFactory, kEgg, 1);
  w.Run(1);
  EXPECT_EQ(f->CheckAssembleProduct(kTwoEggRecipe), -1) << "one egg is not two";
  EXPECT_EQ(Mats(), 1);
  Udm()->AddFactoryMat(kFactory, kEgg, 1);
  ASSERT_TRUE(w.RunUntil([&] { return f->CheckAssembleProduct(kTwoEggRecipe) >= 0; }, 1));
  EXPECT_EQ(Mats(), 0);
  // While it runs, neither the auto-start nor a manual start makes a second copy.
  Udm()->AddFactoryMat(kFactory, kEgg, 2);
  w.Run(0.5);
  f->AssembleProduct(*TableDataManager::instance()->GetAssemblyInfo(kTwoEggRecipe));
  EXPECT_EQ(f->assemblyList.size(), 1u);
  EXPECT_EQ(Mats(), 2);
  EXPECT_EQ(Udm()->GetFactoryAssembleList(kFactory).size(), 1u);
}

TEST(FactorySale, QuittingMidSaleCreditsTheGoldStillOwed) {
  std::string dir;
  {
    HeadlessWorld w(FactoryWorldOptions());
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    Udm()->AddFactoryProduct(kFactory, kCarton, 3);
  }
  int before = 0;
  {
    HeadlessWorld w(FactoryWorldOptions(dir));
    ASSERT_TRUE(w.Start()) << w.error;
    FactoryStorePeople* store = StoreOf(FactoryOf(w));
    ASSERT_TRUE(store);
    ASSERT_EQ(store->productAllocList.size(), 3u);
    EXPECT_GE(store->queueLength(), 1) << "goods on the counter at load bring customers";
    ASSERT_TRUE(w.WalkTo(store->sellPoint->transform()->position(), 15));
    before = Udm()->Gold();
    // The bell, the share-out: goods leave the save, the gold is still on its way.
    ASSERT_TRUE(w.RunUntil([&] { return store->servingLength() > 0; }, 4));
    EXPECT_EQ(Udm()->GetFactoryProductAmount(kFactory, kCarton), 0);
    EXPECT_EQ(Udm()->Gold(), before);
  }
  HeadlessWorld w(FactoryWorldOptions(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  EXPECT_EQ(Udm()->Gold(), before + 15);
}

TEST(FactorySale, ADropLyingOnTheGroundPaysOnceAtQuitAndNotAgain) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  GoldThrowManager* m = GoldThrowManager::instance();
  const eng::Vec3 far = w.PlayerPosition() + eng::Vec3(0, 0, 6);
  GoldDummy* drop = m->ThrowGold(far + eng::Vec3(0, 1, 0), far, 40);
  ASSERT_TRUE(w.RunUntil([&] { return drop->landed(); }, 2));
  const int before = Udm()->Gold();
  m->OnApplicationPause(true);
  EXPECT_EQ(Udm()->Gold(), before + 40);
  // Touching it afterwards shows the coins but pays nothing more.
  drop->Collect();
  drop->Collect();
  EXPECT_EQ(Udm()->Gold(), before + 40);
}

// Drops and their pieces are recycled: the next drop is the last one's storage
// made new, with its own amount, its own pieces shown and the coins' colour.
TEST(FactorySale, ACollectedDropComesBackAsTheNextWithItsOwnAmountAndLook) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  GoldThrowManager* m = GoldThrowManager::instance();
  const eng::Vec3 far = w.PlayerPosition() + eng::Vec3(0, 0, 6);
  GoldDummy* first = m->ThrowGold(far + eng::Vec3(0, 1, 0), far, 100);
  ASSERT_NE(first, nullptr);
  const eng::Color coin = first->itemList[0]->gameObject()->GetComponent<eng::MeshRenderer>()->material().color();
  first->SetAmount(static_cast<int>(PriceType::Gem), 50);  // gem-coloured; six shown, four hidden
  ASSERT_FALSE(first->itemList[0]->gameObject()->GetComponent<eng::MeshRenderer>()->material().color() == coin);
  ASSERT_TRUE(w.RunUntil([&] { return first->landed(); }, 2));
  eng::Ref<GoldDummy> old(first);
  first->Collect();
  w.Run(3);  // the pieces fly into the farmer; drop and pieces die
  ASSERT_FALSE(old);
  EXPECT_GE(w.scene().recycledCount(), static_cast<size_t>(1 + GoldDummy::kPieces)) << "the hidden pieces go back too";

  const int gold = Udm()->Gold();
  GoldDummy* next = m->ThrowGold(far + eng::Vec3(0, 1, 0), far, 40);
  ASSERT_EQ(next, first) << "revived in the old storage";
  ASSERT_EQ(next->itemList.size(), static_cast<size_t>(GoldDummy::kPieces));
  int shown = 0;
  for (const auto& r : next->itemList) {
    ASSERT_TRUE(r);
    shown += r->gameObject()->activeSelf() ? 1 : 0;
    EXPECT_EQ(r->gameObject()->GetComponent<eng::MeshRenderer>()->material().color(), coin);
  }
  EXPECT_EQ(shown, next->shownPieces());
  EXPECT_EQ(shown, 4);
  ASSERT_TRUE(w.RunUntil([&] { return next->landed(); }, 2));
  next->Collect();
  EXPECT_EQ(Udm()->Gold(), gold + 40);
}

// Customers are recycled too: one that walked out comes back as a new one,
// holding nothing, owing nothing, with nowhere to go yet.
TEST(FactorySale, ACustomerWhoLeftComesBackEmptyHanded) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  FactoryStorePeople* store = StoreOf(FactoryOf(w));
  ASSERT_NE(store, nullptr);
  Customer* c = people::MakeCustomer(*store->gameObject(), 2);
  ASSERT_NE(c, nullptr);
  Product* good = goods::MakeGood(*c->hand.get(), kCarton, eng::Vec3(0));
  c->buyList.push_back(good);
  c->passPoint = {eng::Vec3(1, 0, 0), eng::Vec3(2, 0, 0)};
  c->currentState = Customer::State::exit;
  eng::Ref<Customer> old(c);
  eng::Ref<Product> oldGood(good);
  eng::Destroy(c->gameObject());
  w.Run(0.1);
  ASSERT_FALSE(old);
  ASSERT_FALSE(oldGood);

  Customer* next = people::MakeCustomer(*store->gameObject(), 2);
  ASSERT_EQ(next, c) << "revived in the old storage";
  EXPECT_EQ(next->gameObject()->name(), "Customer");
  EXPECT_EQ(next->currentState, Customer::State::enterMove);
  EXPECT_TRUE(next->buyList.empty());
  EXPECT_TRUE(next->passPoint.empty());
  EXPECT_EQ(next->owed(), 0);
  ASSERT_TRUE(next->hand);
  EXPECT_TRUE(next->hand->transform()->children().empty()) << "the good went with its last life";
}

// A share is at most a full counter, so a customer's hand has room for the
// largest counter there is from its first life: no later life grows its list.
TEST(FactorySale, ACustomersHandHoldsAFullCounterWithoutGrowing) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  FactoryStorePeople* store = StoreOf(FactoryOf(w));
  ASSERT_NE(store, nullptr);
  int largest = 0;
  for (const TableFactoryUpgradeInfo& row : TableDataManager::instance()->factoryUpgradeRows())
    largest = std::max(largest, row.Capacity);
  ASSERT_GT(largest, 1);
  for (int life = 0; life < 2; ++life) {
    Customer* c = store->CreateCustomer();
    ASSERT_TRUE(c && c->hand);
    eng::Transform* hand = c->hand->transform();
    EXPECT_GE(hand->children().capacity(), static_cast<size_t>(largest)) << "life " << life;
    const auto* room = hand->children().data();
    for (int i = 0; i < largest; ++i) {
      ASSERT_NE(goods::MakeGood(*c->hand.get(), kCarton, eng::Vec3(0)), nullptr);
    }
    EXPECT_EQ(hand->childCount(), largest);
    EXPECT_EQ(hand->children().data(), room) << "life " << life;
    for (eng::Transform* t : hand->children()) eng::Destroy(t->gameObject());
    eng::Destroy(c->gameObject());
    w.Run(0.1);
  }
}

TEST(FactoryScene, CarriedProductsBecomeGoodsACustomerPaysAndTheGoldReachesThePurse) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  FacilityFactory* f = FactoryOf(w);
  ASSERT_TRUE(f && f->IsUnlock());
  FactoryStorage* storage = f->GetStorage();
  FactoryStorePeople* store = StoreOf(f);
  ASSERT_TRUE(storage && store);
  Player* p = w.player();
  Stage* stage = w.stages()->GetStage(0);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(p->AddAnimalProduct(goods::MakeMaterial(*p->gameObject(), kEgg, stage, eng::Vec3(0))));
  w.Run(0.5);

  // Into the storage's zone: the eggs go in and the factory turns them into a carton and a milk.
  ASSERT_TRUE(w.WalkTo(storage->transform()->TransformPoint(eng::Vec3(3.6f, 0, -0.2f)), 15));
  ASSERT_TRUE(w.RunUntil([&] { return p->GetAnimalProductAmount() == 0; }, 3));
  ASSERT_TRUE(w.RunUntil([&] { return store->productAllocList.size() == 2; }, 6));
  EXPECT_EQ(storage->count(), 0);
  EXPECT_EQ(Mats(), 0);

  // Stand at the counter until the goods are sold.
  ASSERT_TRUE(w.RunUntil([&] { return store->queueLength() > 0; }, 6));
  ASSERT_TRUE(w.WalkTo(store->sellPoint->transform()->position(), 15));
  const int before = Udm()->Gold();
  ASSERT_TRUE(w.RunUntil([&] { return store->productAllocList.empty() && !store->selling; }, 10));
  EXPECT_TRUE(Udm()->GetFactoryProductList(kFactory).empty());
  EXPECT_EQ(Udm()->Gold(), before) << "paid only when the bags are picked up";

  // Pick up every bag.
  std::vector<GoldDummy*> drops = w.scene().FindObjectsOfType<GoldDummy>();
  ASSERT_FALSE(drops.empty());
  for (GoldDummy* d : drops) {
    eng::Ref<GoldDummy> ref(d);
    if (!ref) continue;
    ASSERT_TRUE(w.RunUntil([&] { return !ref || ref->landed(); }, 3));
    if (ref) {
      ASSERT_TRUE(w.WalkTo(ref->transform()->position(), 10, 0.4f));
    }
    w.Step(3);
  }
  EXPECT_EQ(Udm()->Gold(), before + 9);
  EXPECT_EQ(GoldThrowManager::instance()->goldEarned, 9);
  EXPECT_GE(GoldThrowManager::instance()->sales, 1);
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

TEST(FactoryBot, UnloadsSellsAndPicksUpTheGold) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  Player* p = w.player();
  Stage* stage = w.stages()->GetStage(0);
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(p->AddAnimalProduct(goods::MakeMaterial(*p->gameObject(), kEgg, stage, eng::Vec3(0))));
  // No gold to spend: a lock it covers would come before the counter.
  w.object(1001)->UnlockCheat();
  w.Run(1);
  Udm()->AddGold(-Udm()->Gold());
  Autoplay::Create(w.scene());
  GoldThrowManager* m = GoldThrowManager::instance();
  Autoplay* bot = Autoplay::Find(w.scene());
  std::string log;
  const bool earned = w.RunUntil([&] { return m->goldEarned >= 10; }, 90);
  for (const auto& e : bot->log()) log += std::to_string(e.t) + " " + e.what + "\n";
  ASSERT_TRUE(earned) << log;
  // The hen house lays too, so there may be more than the two eggs given.
  EXPECT_GE(m->goodsMade, 2);
  EXPECT_GE(m->sales, 1);
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

TEST(FactorySale, TheShareOutLeavesGoodsStillFlyingToTheCounterInTheSave) {
  std::string dir;
  {
    HeadlessWorld w(FactoryWorldOptions());
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    Udm()->AddFactoryProduct(kFactory, kCarton, 3);
  }
  HeadlessWorld w(FactoryWorldOptions(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  FactoryStorePeople* store = StoreOf(FactoryOf(w));
  ASSERT_TRUE(store && store->queueLength() > 0);
  // A fourth carton is made and is on its way when the bell's share-out runs.
  Udm()->AddFactoryProduct(kFactory, kCarton, 1);
  store->CreateProduct(kCarton, 1, store->transform()->position() + eng::Vec3(0, 2, 0));
  w.Step(2);
  ASSERT_EQ(store->productAllocList.size(), 3u);
  store->selling = true;
  store->ShareOut();
  EXPECT_TRUE(store->productAllocList.empty());
  EXPECT_EQ(Udm()->GetFactoryProductAmount(kFactory, kCarton), 1);
  ASSERT_TRUE(w.RunUntil([&] { return store->productAllocList.size() == 1; }, 2));
}

TEST(FactoryRun, ASavedTimeBeyondAThousandSecondsComesBackAsTen) {
  std::string dir;
  {
    HeadlessWorld w(FactoryWorldOptions());
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    Udm()->AddFactoryAssemble(kFactory, kCartonRecipe, 5000);
  }
  HeadlessWorld w(FactoryWorldOptions(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  EXPECT_FLOAT_EQ(FactoryOf(w)->CheckAssembleProduct(kCartonRecipe), 10.0f);
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

TEST(FactoryStorageBays, TheNextBayBecomesBuyableWhenTheLevelIsReachedWithoutAReload) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  FactoryStorage* storage = FactoryOf(w)->GetStorage();
  ASSERT_EQ(storage->levels.size(), 2u);
  StorageFactoryLevel* next = storage->levels[1].get();
  EXPECT_EQ(storage->maxAmount, 10);
  EXPECT_FALSE(next->priceUnlock) << "bay 2 asks for level 5";
  Udm()->SetLv(5);
  GameMessageProcess::Send(MessageDefine::UpgradePlayerLv);
  EXPECT_TRUE(next->priceUnlock);
  EXPECT_EQ(next->unlockPrice, 50);
  // Bought: the storage holds the second row's amount.
  storage->UpgradeStorage(2);
  EXPECT_EQ(storage->maxAmount, 20);
  EXPECT_EQ(Udm()->GetFactoryCapacityLv(kFactory), 2);
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

// Goods waiting at the counter and a lock the gold covers: the lock first,
// the counter when the gold covers nothing.
TEST(FactoryBot, PaysWhatTheGoldCoversBeforeStandingAtTheCounter) {
  std::string dir;
  {
    HeadlessWorld w(FactoryWorldOptions());
    ASSERT_TRUE(w.Start()) << w.error;
    dir = w.dataDir;
    Udm()->AddFactoryProduct(kFactory, kCarton, 3);
  }
  HeadlessWorld w(FactoryWorldOptions(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  w.object(1001)->UnlockCheat();
  w.Run(3);
  const eng::Vec3 at = w.player()->GetPosition();
  struct Case {
    int gold;
    BotGoal::Kind kind;
  };
  for (const Case c : {Case{0, BotGoal::Kind::Sell}, Case{5000, BotGoal::Kind::PayLock}}) {
    SCOPED_TRACE(c.gold);
    const BotGoal g = BotPlanner::Next(w.scene(), at, c.gold, {});
    EXPECT_EQ(g.kind, c.kind) << g.Describe();
  }
}

}  // namespace
}  // namespace farm
