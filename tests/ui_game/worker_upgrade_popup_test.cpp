// The worker centre's and the upgrade centre's panels on the shipped farm, as
// a player meets them: stand on the mat, the panel opens, a finger taps its
// buttons (pointer events only), the record changes or, without the gold,
// nothing is charged.
#include <gtest/gtest.h>

#include <string>

#include "autoplay/autoplay_ui.h"
#include "characters/player.h"
#include "characters/worker.h"
#include "characters/worker_center.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/text.h"
#include "services/quillmoor_event.h"
#include "stage/player_facility_contact.h"
#include "stage/player_upgrade_center.h"
#include "stage/scene_loader.h"
#include "support/headless_world.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popup_player_upgrade.h"
#include "ui/ui_popup_worker_center.h"

namespace farm {
namespace {

constexpr int kUpgradeCentre = 1006, kKeepers = 11012;

struct Farm {
  test::HeadlessWorld w{test::ShippedFarm()};
  UserDataManager* udm = nullptr;
  Farm() {
    EXPECT_TRUE(w.Start()) << w.error;
    udm = UserDataManager::instance();
    udm->UseGold(udm->Gold());
  }
  UIPopupManager* popups() const { return UIManager::instance()->GetPopupManager(); }
  // Opens a facility as if paid for, lets its camera glide end, and walks the
  // farmer onto its mat.
  bool StandAt(int index) {
    Facility* f = w.facility(index);
    if (!f) return false;
    f->UnlockCheat();
    w.Run(8);
    auto* zone = f->gameObject()->GetComponentInChildren<PlayerFacilityContact>();
    if (!zone || !w.WalkTo(zone->transform()->position(), 20, 0.3f)) return false;
    w.Run(0.5);
    // Gold piles picked up on the way are not part of the test.
    udm->UseGold(udm->Gold());
    return true;
  }
  // Taps the button at `path` of `popup` with the bot's finger; false when it
  // can't be pressed.
  bool Tap(UIPopup* popup, const std::string& path) {
    eng::GameObject* b = UITap::FindButton(popup->gameObject(), path);
    if (!b || !UITap::Of(w.scene())->Tap(b)) return false;
    w.Step(3);
    return true;
  }
  std::string Label(const eng::Ref<eng::Text>& t) const { return t ? t->text : "<none>"; }
};

int Sent(const std::string& key) {
  int n = 0;
  for (const EventInfo& e : QuillmoorEvent::instance()->GetEventList().list) n += e.key == key;
  return n;
}

TEST(WorkerCentrePanel, StandingAtTheCentreOpensItAndAHireIsPaidOnlyWithTheGold) {
  Farm f;
  ASSERT_TRUE(f.StandAt(kKeepers));
  UIPopupWorkerCenter* panel = f.popups()->Pop_WorkerCenter.get();
  ASSERT_TRUE(f.popups()->IsOpen(panel));
  auto* centre = dynamic_cast<WorkerCenter*>(f.w.facility(kKeepers));
  ASSERT_EQ(panel->center.get(), centre);
  ASSERT_EQ(centre->GetWorkerCount(), 1) << "the first keeper comes with the centre";
  const int price = centre->GetHireOffer().price;
  ASSERT_GT(price, 0);

  // One gold short: the tap lands, nothing is charged, nobody is hired.
  f.udm->AddGold(price - 1);
  ASSERT_TRUE(f.Tap(panel, "Hire/Buy"));
  EXPECT_EQ(f.udm->Gold(), price - 1);
  EXPECT_EQ(f.udm->GetWorkerAmount(kKeepers), 1);
  EXPECT_EQ(centre->GetWorkerCount(), 1);

  f.udm->AddGold(1);
  const float exp = f.udm->Exp();
  ASSERT_TRUE(f.Tap(panel, "Hire/Buy"));
  EXPECT_EQ(f.udm->Gold(), 0);
  EXPECT_EQ(f.udm->GetWorkerAmount(kKeepers), 2);
  EXPECT_EQ(centre->GetWorkerCount(), 2);
  EXPECT_GT(f.udm->Exp(), exp);
  EXPECT_EQ(Sent("WorkerHire"), 1);
  for (const EventInfo& e : QuillmoorEvent::instance()->GetEventList().list)
    if (e.key == "WorkerHire") {
      EXPECT_EQ(e.param01.value_or(""), std::to_string(kKeepers));
      EXPECT_EQ(e.param02.value_or(""), "2") << "the count after the hire";
    }
  // The camera shows the new keeper, then the panel is back with the next price.
  ASSERT_TRUE(f.w.RunUntil([&] { return f.popups()->IsOpen(panel) && !f.w.player()->IsInputStop(); }, 10));
  EXPECT_EQ(f.Label(panel->hire.textPrice), std::to_string(centre->GetHireOffer().price));
  ASSERT_TRUE(f.Tap(panel, "Close"));
  EXPECT_FALSE(f.popups()->IsOpen(panel));
}

TEST(WorkerCentrePanel, AnUpgradeTapRaisesTheLevelOfEveryWorker) {
  Farm f;
  ASSERT_TRUE(f.StandAt(kKeepers));
  UIPopupWorkerCenter* panel = f.popups()->Pop_WorkerCenter.get();
  auto* centre = dynamic_cast<WorkerCenter*>(f.w.facility(kKeepers));
  const WorkerOffer speed = centre->GetSpeedOffer();
  ASSERT_TRUE(speed.available);
  EXPECT_EQ(f.Label(panel->speed.textInfo), GeneralNumber(speed.value));
  f.udm->AddGold(speed.price);
  ASSERT_TRUE(f.Tap(panel, "Speed/Buy"));
  EXPECT_EQ(f.udm->GetWorkerCenterInfo(kKeepers)->speedLv, 2);
  EXPECT_EQ(f.udm->Gold(), 0);
  EXPECT_FLOAT_EQ(centre->workerList[0]->moveSpeed, speed.value);
  EXPECT_EQ(Sent("WorkerSpeed"), 1);
}

TEST(WorkerCentrePanel, WithNoWorkerTheUpgradesAreCoveredAndCannotBePressed) {
  Farm f;
  // A centre not bought yet has hired nobody.
  auto* centre = dynamic_cast<WorkerCenter*>(f.w.facility(kKeepers));
  f.popups()->Open_WorkerCenterInfo(centre, kKeepers);
  UIPopupWorkerCenter* panel = f.popups()->Pop_WorkerCenter.get();
  ASSERT_TRUE(f.popups()->IsOpen(panel));
  f.w.Step(1);
  f.udm->AddGold(100000);
  EXPECT_TRUE(panel->capacity.cover->activeSelf());
  EXPECT_TRUE(panel->speed.cover->activeSelf());
  EXPECT_FALSE(f.Tap(panel, "Capacity/Buy")) << "the cover is on top";
  EXPECT_FALSE(f.Tap(panel, "Speed/Ads"));
  panel->OnUpgradeCapacity();
  panel->OnUpgradeSpeedADS();
  EXPECT_EQ(f.udm->Gold(), 100000);
  EXPECT_FALSE(f.udm->GetWorkerCenterInfo(kKeepers).has_value());
}

// The stand-in ad plays to the end and rewards.
TEST(WorkerCentrePanel, AnAdUpgradeCostsNoGoldAndGivesNoExperience) {
  Farm f;
  ASSERT_TRUE(f.StandAt(kKeepers));
  UIPopupWorkerCenter* panel = f.popups()->Pop_WorkerCenter.get();
  const float exp = f.udm->Exp();
  ASSERT_TRUE(f.Tap(panel, "Capacity/Ads"));
  ASSERT_TRUE(f.w.RunUntil([&] { return f.udm->GetWorkerCenterInfo(kKeepers)->capacityLv == 2; }, 20));
  EXPECT_EQ(f.udm->Gold(), 0);
  EXPECT_FLOAT_EQ(f.udm->Exp(), exp);
  EXPECT_EQ(Sent("WorkerCap"), 1);
  f.w.Run(8);
  EXPECT_EQ(f.udm->GetWorkerCenterInfo(kKeepers)->capacityLv, 2) << "one reward, one level";
}

TEST(PlayerUpgradePanel, ACarryTapRaisesTheLevelAndReportsOnlyThatUpgrade) {
  Farm f;
  ASSERT_TRUE(f.StandAt(kUpgradeCentre));
  UIPopupPlayerUpgradeCenter* panel = f.popups()->Pop_PlayerUpgrade.get();
  ASSERT_TRUE(f.popups()->IsOpen(panel));
  auto* centre = dynamic_cast<PlayerUpgradeCenter*>(f.w.facility(kUpgradeCentre));
  const PlayerUpgradeOffer carry = centre->GetFeedCapacityOffer();
  ASSERT_TRUE(carry.available);
  EXPECT_EQ(f.Label(panel->feedCapacity.textInfo), std::to_string(static_cast<int>(carry.value)));

  f.udm->AddGold(carry.price - 1);
  ASSERT_TRUE(f.Tap(panel, "FeedCapacity/Buy"));
  EXPECT_EQ(f.udm->FeedCapLv(), 1) << "one gold short";
  EXPECT_EQ(f.udm->Gold(), carry.price - 1);

  f.udm->AddGold(1);
  ASSERT_TRUE(f.Tap(panel, "FeedCapacity/Buy"));
  EXPECT_EQ(f.udm->FeedCapLv(), 2);
  EXPECT_EQ(f.udm->Gold(), 0);
  EXPECT_EQ(f.w.player()->maxFeedAmount, static_cast<int>(carry.value));
  EXPECT_EQ(Sent("UpgradePlayerCap"), 1);
  EXPECT_EQ(Sent("UpgradePlayerSpeed"), 0) << "the speed was not bought";
}

TEST(PlayerUpgradePanel, AtTheCentresLastLevelNothingIsSold) {
  Farm f;
  ASSERT_TRUE(f.StandAt(kUpgradeCentre));
  UIPopupPlayerUpgradeCenter* panel = f.popups()->Pop_PlayerUpgrade.get();
  auto* centre = dynamic_cast<PlayerUpgradeCenter*>(f.w.facility(kUpgradeCentre));
  while (f.udm->SpeedLv() < centre->GetMaxLv()) f.udm->UpgradeSpeedLv();
  while (f.udm->ProductCapLv() < centre->GetMaxLv()) f.udm->UpgradeProductCapLv();
  panel->RefreshInfo();
  f.udm->AddGold(100000);
  EXPECT_EQ(f.Label(panel->speed.textLv), "Lv Max");
  EXPECT_FALSE(panel->speed.priceInfo->activeSelf());
  EXPECT_FALSE(f.Tap(panel, "Speed/Buy"));
  panel->OnUpgradeSpeed();
  panel->OnUpgradeSpeedADS();
  panel->OnUpgradeProductCapacity();  // no row past the last level
  EXPECT_EQ(f.udm->SpeedLv(), centre->GetMaxLv());
  EXPECT_EQ(f.udm->ProductCapLv(), centre->GetMaxLv());
  EXPECT_EQ(f.udm->Gold(), 100000);
}

}  // namespace
}  // namespace farm
