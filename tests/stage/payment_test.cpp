// Paying gold into a lock on the test farm's shed (1000 gold, 2 s of paying):
// the curve in play, leaving and coming back, running dry, a lock already
// paid, standing still versus walking on, and attacking.
#include <gtest/gtest.h>

#include "characters/player.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/render/material.h"
#include "platform/render/mesh_renderer.h"
#include "stage/facility.h"
#include "stage/gold_use_process.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "support/headless_world.h"

namespace farm {
namespace {

constexpr int kShed = 1003;  // 1000 gold

class Payment : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Start()) << w.error;
    udm = UserDataManager::instance();
    gold = GoldUseProcess::instance();
    // The hen house opens the shed; its camera event shows it.
    w.facility(1002)->UnlockCheat();
    shed = w.facility(kShed);
    ASSERT_TRUE(w.RunUntil([&] { return shed->gameObject()->activeSelf() && w.stages()->IsEventWait(); }, 10));
    ASSERT_TRUE(shed->GetLock()->IsLockPriceState());
    pad = w.PadOf(kShed);
  }
  void SetGold(int g) {
    udm->UseGold(udm->Gold());
    udm->AddGold(g);
  }
  int Paid() const {
    const auto r = udm->GetStageObjectInfo(kShed);
    return r ? r->goldAmount : 0;
  }
  // Onto the pad, then wait for the payment to begin.
  void StandOnPad() {
    ASSERT_TRUE(w.WalkTo(pad));
    ASSERT_TRUE(w.RunUntil([&] { return gold->IsRunning(); }, 1));
  }
  void LeavePad() {
    w.Steer(eng::Vec2(0, -1));
    w.Run(1.0);
    w.Release();
    w.Step(2);
  }
  float Arc() const { return shed->GetLock()->contact->circleGauge->material().GetFloat(eng::Material::kArc, -1); }

  test::HeadlessWorld w;
  UserDataManager* udm = nullptr;
  GoldUseProcess* gold = nullptr;
  Facility* shed = nullptr;
  eng::Vec3 pad;
};

TEST_F(Payment, FollowsTheCurveAndOpensWhenPaid) {
  SetGold(5000);
  const float exp0 = udm->Exp();
  StandOnPad();
  EXPECT_EQ(w.stages()->processEvtWait, 1) << "a payment holds the camera events";
  EXPECT_TRUE(w.player()->IsGoldUsing());
  w.Step(60);
  EXPECT_NEAR(Paid(), 375, 12) << "F(1) = 333.33 + 41.67";
  EXPECT_EQ(udm->Gold(), 5000 - Paid());
  EXPECT_FLOAT_EQ(udm->Exp() - exp0, static_cast<float>(Paid())) << "1 experience per gold on stage 1";
  EXPECT_EQ(shed->GetLock()->textPrice, std::to_string(1000 - Paid()));
  // The ring eases towards the unpaid fraction and never below it.
  EXPECT_GE(Arc(), (1000 - Paid()) / 1000.0f - 1e-6f);
  EXPECT_GT(gold->coinsThrown(), 5);
  ASSERT_TRUE(w.RunUntil([&] { return shed->IsUnlock(); }, 1.2));
  EXPECT_EQ(Paid(), 1000);
  EXPECT_EQ(udm->Gold(), 4000);
  EXPECT_FALSE(gold->IsRunning());
  EXPECT_EQ(w.stages()->processEvtWait, 0);
  EXPECT_FALSE(w.player()->IsGoldUsing());
  const auto r = udm->GetStageObjectInfo(kShed);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->state, 1);
}

TEST_F(Payment, LeavingKeepsWhatWasPaidAndTheRestTakesItsShare) {
  SetGold(5000);
  StandOnPad();
  w.Step(60);
  LeavePad();
  EXPECT_FALSE(gold->IsRunning());
  // Paying goes on while the farmer walks off, until the pad is left.
  const int paid = Paid();
  EXPECT_GT(paid, 360);
  EXPECT_LT(paid, 1000);
  w.Run(1);
  EXPECT_EQ(Paid(), paid);
  StandOnPad();
  // What is left takes its share of the 2 s for the full price.
  EXPECT_DOUBLE_EQ(gold->stepper().curve.remaining, 1000.0 - paid);
  EXPECT_NEAR(gold->stepper().curve.duration, 2.0 * (1000 - paid) / 1000.0, 1e-9);
  ASSERT_TRUE(w.RunUntil([&] { return shed->IsUnlock(); }, 2));
  EXPECT_EQ(Paid(), 1000);
}

TEST_F(Payment, RunningDryPaysWhatThereIsAndShakesTheCounter) {
  SetGold(300);
  const int shakes = w.stages()->goldNotEnoughCount();
  StandOnPad();
  ASSERT_TRUE(w.RunUntil([&] { return !gold->IsRunning(); }, 3));
  EXPECT_EQ(udm->Gold(), 0);
  EXPECT_EQ(Paid(), 300);
  EXPECT_EQ(shed->GetLock()->textPrice, "700");
  EXPECT_EQ(w.stages()->goldNotEnoughCount(), shakes + 1);
  EXPECT_FALSE(shed->IsUnlock());
  EXPECT_EQ(w.stages()->processEvtWait, 0);
}

TEST_F(Payment, NothingLeftToPayOpensAtOnceForFree) {
  udm->AddStageObjectGold(kShed, 1000);  // a price lowered to what was paid
  SetGold(50);
  const float exp0 = udm->Exp();
  ASSERT_TRUE(w.WalkTo(pad));
  ASSERT_TRUE(w.RunUntil([&] { return shed->IsUnlock(); }, 1));
  EXPECT_EQ(udm->Gold(), 50);
  EXPECT_FLOAT_EQ(udm->Exp(), exp0);
  EXPECT_FALSE(gold->IsRunning());
  EXPECT_EQ(w.stages()->processEvtWait, 0);
}

TEST_F(Payment, WalkingOverThePadDoesNothingUntilThePlayerStops) {
  SetGold(5000);
  // Run straight across the pad without stopping.
  const eng::Vec3 from = pad + eng::Vec3(-4, 0, 0);
  ASSERT_TRUE(w.WalkTo(from));
  w.Steer(eng::Vec2(1, 0));
  for (int i = 0; i < 90; ++i) {
    w.Step();
    ASSERT_FALSE(gold->IsRunning());
  }
  EXPECT_EQ(Paid(), 0);
  // Back onto it and stop: the payment starts 0.1 s later.
  w.Steer(eng::Vec2(-1, 0));
  ASSERT_TRUE(w.RunUntil([&] { return std::abs(w.PlayerPosition().x - pad.x) < 0.3f; }, 3));
  w.Release();
  int frames = 0;
  while (!gold->IsRunning() && frames < 60) {
    w.Step();
    ++frames;
  }
  EXPECT_TRUE(gold->IsRunning());
  EXPECT_GE(frames, 6);
  EXPECT_LE(frames, 8);
}

TEST_F(Payment, AttackingEndsIt) {
  SetGold(5000);
  StandOnPad();
  w.Step(20);
  w.player()->SetAttack(true);
  w.Step(2);
  EXPECT_FALSE(gold->IsRunning());
  const int paid = Paid();
  EXPECT_GT(paid, 0);
  w.Step(30);
  EXPECT_EQ(Paid(), paid);
  EXPECT_EQ(w.stages()->processEvtWait, 0);
  w.player()->SetAttack(false);
}

TEST_F(Payment, EventsWaitForThePaymentToEnd) {
  SetGold(5000);
  std::vector<int> arrived;
  FacilityUnlockEvent e;
  e.facility = w.facility(1006);
  e.cameraTarget = w.facility(1006)->gameObject();
  e.callback = [&] { arrived.push_back(1); };
  StandOnPad();
  w.stages()->AddFacilityUnlockEvent(e);
  w.Run(1.5);
  EXPECT_TRUE(arrived.empty());
  EXPECT_FALSE(w.stages()->processEvt);
  ASSERT_TRUE(w.RunUntil([&] { return shed->IsUnlock(); }, 2));
  ASSERT_TRUE(w.RunUntil([&] { return !arrived.empty(); }, 6));
}

TEST(Gauge, SetGaugeJumpsSetGauge2Eases) {
  test::HeadlessWorld w;
  ASSERT_TRUE(w.Start()) << w.error;
  StageObjectContact* pad = w.facility(1006)->GetLock()->contact.get();
  ASSERT_NE(pad, nullptr);
  pad->SetGauge(0.8f);
  EXPECT_FLOAT_EQ(pad->currentGauge, 0.8f);
  EXPECT_FLOAT_EQ(pad->circleGauge->material().GetFloat(eng::Material::kArc), 0.8f);
  pad->SetGauge2(0.2f);
  EXPECT_FLOAT_EQ(pad->currentGauge, 0.8f);
  w.Step(3);
  EXPECT_LT(pad->currentGauge, 0.8f);
  EXPECT_GT(pad->currentGauge, 0.2f);
  w.Run(3);
  EXPECT_FLOAT_EQ(pad->currentGauge, 0.2f);
  // Easing only goes down: a higher target waits for SetGauge.
  pad->SetGauge2(0.6f);
  w.Step(10);
  EXPECT_FLOAT_EQ(pad->currentGauge, 0.2f);
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

// Leaving a lock's pad ends only the payment that pad started, not another
// one running (a bay's, or a neighbouring pad's).
TEST_F(Payment, LeavingAPadEndsOnlyItsOwnPayment) {
  SetGold(500);
  GoldUseRequest other;
  other.price = 400;
  const int id = gold->StartGoldUse(std::move(other));
  ASSERT_TRUE(gold->IsRunning(id));
  shed->OnContactFinish();
  EXPECT_TRUE(gold->IsRunning(id));
  gold->FinishGoldUse(id);
  EXPECT_FALSE(gold->IsRunning());
}

}  // namespace
}  // namespace farm
