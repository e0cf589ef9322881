// The bot buys hires and upgrades on the shipped farm through the centres'
// panels only: it walks onto the mat, taps the price button with its finger,
// sees the record change and taps the panel shut.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "autoplay/autoplay.h"
#include "autoplay/autoplay_report.h"
#include "autoplay/autoplay_ui.h"
#include "characters/worker_center.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/scene.h"
#include "stage/facility.h"
#include "stage/player_facility_contact.h"
#include "stage/scene_loader.h"
#include "support/headless_world.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"

namespace farm {
namespace {

constexpr int kUpgradeCentre = 1006, kKeepers = 11012;

bool Logged(const Autoplay& bot, const std::string& what) {
  return std::any_of(bot.log().begin(), bot.log().end(), [&](const Autoplay::LogEntry& e) { return e.what == what; });
}

TEST(BotUpgrades, HiresTheFirstKeeperThroughThePanelAndClosesIt) {
  test::HeadlessWorld w(test::ShippedFarm());
  ASSERT_TRUE(w.Start()) << w.error;
  w.facility(kKeepers)->UnlockCheat();
  w.Run(8);
  auto* centre = dynamic_cast<WorkerCenter*>(w.facility(kKeepers));
  UserDataManager* udm = UserDataManager::instance();
  ASSERT_EQ(udm->GetWorkerAmount(kKeepers), 1);
  udm->AddGold(centre->GetHireOffer().price);

  Autoplay* bot = Autoplay::Create(w.scene());
  ASSERT_TRUE(w.RunUntil([&] { return udm->GetWorkerAmount(kKeepers) == 2; }, 60)) << "no hire";
  EXPECT_EQ(centre->GetWorkerCount(), 2);
  EXPECT_GE(UITap::Of(w.scene())->taps(), 1) << "the hire came from a tap";
  ASSERT_TRUE(w.RunUntil([&] { return Logged(*bot, "done hire at 11012"); }, 20));
  EXPECT_EQ(UIManager::instance()->GetPopupManager()->openCount(), 0u) << "the bot closed the panel";

  RunSummary run;
  run.scene = &w.scene();
  const std::string j = AutoplayReportJson(run);
  EXPECT_NE(j.find("\"hires\": 1"), std::string::npos) << j.substr(0, 2000);
}

// Already on the mat with the panel shut (closed a moment ago): the bot
// steps off and back on to open it again.
TEST(BotUpgrades, StepsOffTheMatAndBackWhenThePanelStaysShut) {
  test::HeadlessWorld w(test::ShippedFarm());
  ASSERT_TRUE(w.Start()) << w.error;
  w.facility(kKeepers)->UnlockCheat();
  w.Run(8);
  auto* mat = w.facility(kKeepers)->gameObject()->GetComponentInChildren<PlayerFacilityContact>();
  ASSERT_NE(mat, nullptr);
  ASSERT_TRUE(w.WalkTo(mat->transform()->position(), 20, 0.2f));
  w.Run(0.5);
  UIPopupManager* pm = UIManager::instance()->GetPopupManager();
  ASSERT_EQ(pm->openCount(), 1u);
  pm->ClosePopupAll();
  UserDataManager* udm = UserDataManager::instance();
  udm->UseGold(udm->Gold());
  udm->AddGold(dynamic_cast<WorkerCenter*>(w.facility(kKeepers))->GetHireOffer().price);

  Autoplay* bot = Autoplay::Create(w.scene());
  std::string log;
  ASSERT_TRUE(w.RunUntil([&] { return udm->GetWorkerAmount(kKeepers) == 2; }, 30)) << "no hire; the bot: " << [&] {
    for (const Autoplay::LogEntry& e : bot->log()) log += e.what + "; ";
    return log;
  }();
  EXPECT_EQ(bot->goalsGivenUp(), 0);
}

}  // namespace
}  // namespace farm
