// Who says what: a line's Rate is its weight and its chance of being spoken; a
// hired worker's line shows in a bubble of the play screen's pool, in the
// language in force.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/table_enums.h"
#include "data/table_rows.h"
#include "platform/core/game_object.h"
#include "platform/ui/text.h"
#include "progression/npc_dialog_manager.h"
#include "stage/stage_object_base.h"
#include "support/headless_world.h"
#include "ui/ui_manager.h"
#include "ui/ui_play.h"

namespace {

using farm::DialogCategory;
using farm::DialogTargetType;
using farm::NPCDialogManager;
using farm::test::HeadlessWorld;
using farm::test::HeadlessWorldOptions;

HeadlessWorldOptions Shipped(bool ui = false) {
  HeadlessWorldOptions o;
  o.tablesDir = std::string(FARM_SOURCE_DIR) + "/assets/tables";
  o.scenePath = std::string(FARM_SOURCE_DIR) + "/assets/scenes/farm.json";
  o.withUi = ui;
  return o;
}

int Draws(DialogTargetType target, DialogCategory category, int tries) {
  int spoken = 0;
  for (int i = 0; i < tries; ++i)
    if (const farm::NPCDialogInfo* row =
            NPCDialogManager::instance()->DrawLine(static_cast<int>(target), static_cast<int>(category))) {
      EXPECT_EQ(row->TargetEnum, target);
      EXPECT_EQ(row->CategoryEnum, category);
      ++spoken;
    }
  return spoken;
}

TEST(NPCDialog, ALineAtRate100IsAlwaysSpokenAndACategoryWithoutLinesNever) {
  HeadlessWorld w(Shipped());
  ASSERT_TRUE(w.Start()) << w.error;
  EXPECT_EQ(Draws(DialogTargetType::Feed, DialogCategory::Hire, 200), 200);
  EXPECT_EQ(Draws(DialogTargetType::Customer, DialogCategory::Hire, 200), 0);
  // Rates of 20 to 40: some lines drawn are kept quiet.
  const int idle = Draws(DialogTargetType::Customer, DialogCategory::Idle, 400);
  EXPECT_GT(idle, 0);
  EXPECT_LT(idle, 400);
}

TEST(NPCDialog, ALineAtRate0IsNeverDrawn) {
  HeadlessWorld w;  // the test tables: the customers' idle lines weigh 0
  ASSERT_TRUE(w.Start()) << w.error;
  EXPECT_EQ(Draws(DialogTargetType::Customer, DialogCategory::Idle, 200), 0);
}

struct LanguageCase {
  farm::LanguageType language;
};

class HireLine : public ::testing::TestWithParam<LanguageCase> {};

TEST_P(HireLine, ShowsInAPooledBubbleInTheLanguageInForce) {
  HeadlessWorld w(Shipped(true));
  ASSERT_TRUE(w.Start()) << w.error;
  farm::LocalizeManager* lm = farm::LocalizeManager::instance();
  lm->SetLanguageType(GetParam().language);
  lm->ChangeLanguage();
  farm::UIPlay* play = farm::UIManager::instance()->GetPlayUI();
  ASSERT_NE(play, nullptr);
  // The keeper centre opens with its first keeper hired (and the gatherers' with theirs).
  w.object(11012)->UnlockCheat();
  w.Run(0.2);
  ASSERT_FALSE(play->npcDialogPool.useList.empty());
  farm::UINPCDialog* bubble = play->npcDialogPool.useList.front().get();
  ASSERT_NE(bubble, nullptr);
  const std::string shown = bubble->textMessage->text;
  std::vector<std::string> lines;
  for (int id : {16041, 16042, 16043, 16061, 16062, 16063})
    if (const auto* t = farm::TableDataManager::instance()->GetLanguageText(id, GetParam().language))
      lines.push_back(t->text);
  ASSERT_EQ(lines.size(), 6u);
  EXPECT_NE(std::find(lines.begin(), lines.end(), shown), lines.end()) << shown;
  // It goes back to the pool after its time.
  w.Run(NPCDialogManager::instance()->duration + 0.5);
  EXPECT_TRUE(play->npcDialogPool.useList.empty());
}

INSTANTIATE_TEST_SUITE_P(Languages, HireLine,
                         ::testing::Values(LanguageCase{farm::LanguageType::ENG}, LanguageCase{farm::LanguageType::KOR}));

}  // namespace
