// A storage bay pays through the same payment as a lock: on the test farm a
// bay priced like the shed (1000 gold, 2 s) is built by hand beside the path,
// and both are paid from the pad.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "characters/player.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "stage/facility.h"
#include "stage/gold_use_process.h"
#include "stage/looks/storage_bays.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/storage_factory_level.h"
#include "support/headless_world.h"
#include "support/scratch_dir.h"

namespace farm {
namespace {

constexpr int kShed = 1003;      // a 1000-gold lock
constexpr int kStorage = 1090;   // the hand-built storage: bay 1 costs 1000

// The test farm's tables with a storage row for the hand-built bay.
const std::string& TablesWithBay() {
  namespace fs = std::filesystem;
  static const std::string dir = [] {
    fs::path d = test::ScratchPath("bay_payment_tables");
    fs::copy(test::SupportDataPath("tables"), d, fs::copy_options::recursive);
    std::ofstream(d / "TableStorage.csv", std::ios::binary | std::ios::app) << "1090,1,1,1000,10\n";
    return d.string();
  }();
  return dir;
}

test::HeadlessWorldOptions WithBay() {
  test::HeadlessWorldOptions o;
  o.tablesDir = TablesWithBay();
  return o;
}

struct BayPayment : ::testing::Test {
  void SetUp() override {
    ASSERT_TRUE(w.Start()) << w.error;
    udm = UserDataManager::instance();
    gold = GoldUseProcess::instance();
    // The starting gold lies on the way: take it first, so gold only moves by paying.
    ASSERT_TRUE(w.WalkTo(eng::Vec3(0, 0, -8)));
    w.Run(1);
    eng::GameObject* storage = w.scene().Create("Storage");
    storage->transform()->setPosition(eng::Vec3(3, 0, -3));
    {
      eng::Scene::BuildScope build(w.scene());
      bay = looks::BuildFactoryStorageBays(*storage, 1).at(0);
    }
    bay->SetInfo(kStorage, 1, [this](int lv) { bought.push_back(lv); }, 1.0f);
    bay->SetUnLockWait(0, [this](int g) { saved += g; });
    ASSERT_TRUE(bay->priceUnlock);
  }
  void SetGold(int g) {
    udm->UseGold(udm->Gold());
    udm->AddGold(g);
  }
  eng::Vec3 BayPad() const { return bay->contact->transform()->position(); }

  // Walks onto `pad` and records the gold taken in each frame of the payment.
  std::vector<int> PaidPerFrame(const eng::Vec3& pad, const std::function<bool()>& done) {
    std::vector<int> amounts;
    if (!w.WalkTo(pad) || !w.RunUntil([&] { return gold->IsRunning(); }, 1)) return amounts;
    for (int i = 0; i < 400 && !done(); ++i) {
      const int before = udm->Gold();
      w.Step();
      amounts.push_back(before - udm->Gold());
    }
    return amounts;
  }

  test::HeadlessWorld w{WithBay()};
  UserDataManager* udm = nullptr;
  GoldUseProcess* gold = nullptr;
  StorageFactoryLevel* bay = nullptr;
  std::vector<int> bought;
  int saved = 0;
};

TEST_F(BayPayment, PaysTheSameAmountsEachFrameAsALockOfTheSamePrice) {
  w.facility(1002)->UnlockCheat();
  Facility* shed = w.facility(kShed);
  ASSERT_TRUE(w.RunUntil([&] { return shed->gameObject()->activeSelf() && !w.stages()->IsEventWait(); }, 10));
  SetGold(5000);
  const float exp0 = udm->Exp();
  const int coins0 = gold->coinsThrown();
  const std::vector<int> lock = PaidPerFrame(w.PadOf(kShed), [&] { return shed->IsUnlock(); });
  const int lockCoins = gold->coinsThrown() - coins0;
  const float lockExp = udm->Exp() - exp0;
  ASSERT_TRUE(shed->IsUnlock());

  SetGold(5000);
  const float exp1 = udm->Exp();
  const int coins1 = gold->coinsThrown();
  bool heldEvents = false;
  const std::vector<int> bayAmounts = PaidPerFrame(BayPad(), [&] {
    heldEvents = heldEvents || w.stages()->processEvtWait > 0;
    return !bought.empty();
  });
  EXPECT_EQ(bought, std::vector<int>({1}));
  EXPECT_EQ(bayAmounts, lock);
  EXPECT_EQ(gold->coinsThrown() - coins1, lockCoins);
  EXPECT_GT(lockCoins, 10);
  EXPECT_FLOAT_EQ(udm->Exp() - exp1, lockExp) << "both at 1 experience per gold";
  EXPECT_EQ(saved, 1000);
  EXPECT_EQ(udm->Gold(), 4000);
  EXPECT_FALSE(heldEvents) << "a bay holds no camera events";
  EXPECT_EQ(bay->state(), StorageLevel::State::Working);
  EXPECT_FALSE(w.player()->IsGoldUsing());
}

TEST_F(BayPayment, EndsKeepingWhatWasPaid) {
  struct Case {
    const char* what;
    std::function<void(BayPayment&)> act, undo;
  } cases[] = {
      {"attacked", [](BayPayment& t) { t.w.player()->SetAttack(true); },
       [](BayPayment& t) { t.w.player()->SetAttack(false); }},
      {"bay hidden", [](BayPayment& t) { t.bay->gameObject()->SetActive(false); },
       [](BayPayment& t) { t.bay->gameObject()->SetActive(true); }},
  };
  for (const Case& c : cases) {
    SetGold(5000);
    const int saved0 = saved;
    ASSERT_TRUE(w.WalkTo(BayPad())) << c.what;
    ASSERT_TRUE(w.RunUntil([&] { return bay->IsPaying(); }, 1)) << c.what;
    w.Step(20);
    c.act(*this);
    w.Step(2);
    EXPECT_FALSE(gold->IsRunning()) << c.what;
    EXPECT_FALSE(bay->IsPaying()) << c.what;
    EXPECT_FALSE(w.player()->IsGoldUsing()) << c.what;
    const int paid = saved - saved0;
    EXPECT_GT(paid, 0) << c.what;
    EXPECT_EQ(udm->Gold(), 5000 - paid) << c.what;
    w.Step(30);
    EXPECT_EQ(saved - saved0, paid) << c.what;
    EXPECT_TRUE(bought.empty()) << c.what;
    c.undo(*this);
    // Off the pad, and the bay shown again with what is left.
    w.Steer(eng::Vec2(0, -1));
    w.Run(1.0);
    w.Release();
    w.Step(2);
    bay->SetUnLockWait(saved, [this](int g) { saved += g; });
  }
}

}  // namespace
}  // namespace farm
