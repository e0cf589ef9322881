// The game as the program builds it: what the composition root makes reaches the parts.
#include <gtest/gtest.h>

#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "stage/player_upgrade_center.h"
#include "stage/scene_loader.h"
#include "support/headless_world.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popup_player_upgrade.h"

namespace farm {
namespace {

// The experience rates come from a manager that only the root makes; a player
// upgrade once earned nothing because nobody made it.
TEST(Composition, PlayerUpgradeOnTheShippedFarmEarnsItsExperience) {
  test::HeadlessWorld w(test::ShippedFarm());
  ASSERT_TRUE(w.Start()) << w.error;
  auto* center = dynamic_cast<PlayerUpgradeCenter*>(w.facility(1006));
  ASSERT_NE(center, nullptr);
  UserDataManager* udm = UserDataManager::instance();
  udm->AddGold(80);
  const float expBefore = udm->Exp();
  const int lvBefore = udm->Lv();
  ASSERT_EQ(center->GetFeedCapacityOffer().price, 80);
  auto* panel = dynamic_cast<UIPopupPlayerUpgradeCenter*>(UIManager::instance()->GetPopupManager()->FindPopup("PlayerUpgrade"));
  ASSERT_NE(panel, nullptr);
  panel->OpenPopup(center, 1006);
  panel->OnUpgradeFeedCapacity();
  ASSERT_EQ(udm->FeedCapLv(), 2);
  // The stage's rate 0.7 (the row says -1) x 80 gold x UpgradePlayer 0.5.
  ASSERT_EQ(udm->Lv(), lvBefore);
  EXPECT_FLOAT_EQ(udm->Exp() - expBefore, 28.0f);
}

}  // namespace
}  // namespace farm
