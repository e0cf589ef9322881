// The guided first play on the shipped farm: where a tutorial left half-way
// resumes, which reports move it on, and the bot that follows its marker from
// the starting gold to the first hen bought, across a restart.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "animals/animal_house.h"
#include "autoplay/autoplay.h"
#include "autoplay/autoplay_report.h"
#include "characters/player.h"
#include "data/localize_manager.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "platform/core/game_object.h"
#include "progression/tutorial_manager.h"
#include "stage/stage_object_base.h"
#include "support/headless_world.h"
#include "ui/ui_manager.h"
#include "ui/ui_tutorial.h"

namespace {

using farm::TutorialManager;
using farm::TutorialType;
using farm::test::HeadlessWorld;
using farm::test::HeadlessWorldOptions;
using T = farm::TutorialType;

constexpr int kPile = 1001, kHenHouse = 1002, kBarn = 1003, kFactory = 1004;

// With tutorial off a world can prepare a save: objects are opened without the guide following
// along and recording steps of its own.
HeadlessWorldOptions Shipped(const std::string& dataDir, bool tutorial = true) {
  HeadlessWorldOptions o;
  o.tablesDir = std::string(FARM_SOURCE_DIR) + "/assets/tables";
  o.scenePath = std::string(FARM_SOURCE_DIR) + "/assets/scenes/farm.json";
  o.dataDir = dataDir;
  o.tutorial = tutorial;
  return o;
}

farm::UserDataManager* Udm() { return farm::UserDataManager::instance(); }
TutorialManager* Tm() { return TutorialManager::instance(); }

// Looks in the saved list of finished steps, which is not the same as the guide's position: after
// a restart a recorded step can be the current one again.
bool Recorded(T step) { return Udm()->IsFinishTutorial(static_cast<int>(step)); }

// A save as a player who quit part-way leaves it: these objects bought, these steps finished.
std::string SaveWith(const std::string& tag, std::initializer_list<int> unlocked, std::initializer_list<T> steps) {
  const std::string dir = farm::test::FreshDataDir(tag);
  HeadlessWorld w(Shipped(dir, false));
  EXPECT_TRUE(w.Start()) << w.error;
  for (int index : unlocked) w.object(index)->UnlockCheat();
  for (T s : steps) Udm()->AddTutorialStep(static_cast<int>(s));
  // A little running time after the unlocks, before the world and its game are closed.
  w.Run(1.0);
  return dir;
}

// Unlocks as the farmer's payment would; each reports its own step.
void Unlock(HeadlessWorld& w, std::initializer_list<int> indexes) {
  // Opened in the order given, which should be the order of the guide: a report that comes before
  // its turn is ignored.
  for (int index : indexes) w.object(index)->UnlockCheat();
  w.Run(0.5);
}

// A save left part-way and the state the guide must start in. The objects and the steps are given
// separately because they can disagree, as in a save that has the buildings but no steps.
struct ResumeCase {
  const char* name;
  std::vector<int> unlocked;
  std::vector<T> steps;
  T resumesAt;
  const char* markerOver;  // which target the marker is set to, "" for none
  bool factoryShown;
};

class TutorialResume : public ::testing::TestWithParam<ResumeCase> {};

TEST_P(TutorialResume, StartsAtTheFirstUnfinishedStep) {
  const ResumeCase& c = GetParam();
  std::string dir;
  {
    // The name serves as the tag of the data directory and as the test's suffix, so it must be
    // unique and made of letters, digits or underscores.
    dir = farm::test::FreshDataDir(c.name);
    HeadlessWorld w(Shipped(dir, false));
    ASSERT_TRUE(w.Start()) << w.error;
    for (int index : c.unlocked) w.object(index)->UnlockCheat();
    for (T s : c.steps) Udm()->AddTutorialStep(static_cast<int>(s));
    w.Run(1.0);
  }
  HeadlessWorld w(Shipped(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  w.Run(0.5);
  TutorialManager* tm = Tm();
  // Tells whether the guide is running. The tests also use it as a plain question later on, since
  // asking again does not move the guide.
  ASSERT_TRUE(tm->StartTutorial());
  EXPECT_EQ(tm->current(), c.resumesAt);
  const std::string want = c.markerOver;
  // Turns the name in the case into the object of this world, which does not exist yet when the
  // cases are listed. A misspelt name ends in null and is caught by the assert below.
  eng::GameObject* expected = want == "feedStorage"   ? tm->feedStorage.get()
                              : want == "bucket"      ? tm->feedBucket.get()
                              : want == "factoryLock" ? tm->factoryUnlock.get()
                              : want == "sale"        ? tm->sellStorage.get()
                              : want == "board"       ? tm->buyAnimal.get()
                                                      : nullptr;
  if (!want.empty()) {
    ASSERT_NE(expected, nullptr) << want;
  }
  // With no name given the expected target is null, so the case also checks that no marker is set.
  EXPECT_EQ(tm->arrowTarget(), expected) << want;
  EXPECT_EQ(w.object(kFactory)->gameObject()->activeSelf(), c.factoryShown);
  // The starting gold was taken long ago: its pile stays away.
  EXPECT_FALSE(w.object(kPile)->gameObject()->activeSelf());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TutorialResume,
    ::testing::Values(
        // The feed in hand was not saved: back to the barn for more.
        ResumeCase{"bucket", {kPile, kHenHouse, kBarn}, {T::initGold, T::buildHen, T::buildFeed, T::getFeed},
                   T::getFeed, "feedStorage", false},
        // Eggs taken, factory not bought: the eggs again, the factory out of sight.
        ResumeCase{"factory",
                   {kPile, kHenHouse, kBarn},
                   {T::initGold, T::buildHen, T::buildFeed, T::getFeed, T::giveFeed, T::getProduct},
                   T::getProduct, "", false},
        ResumeCase{"sale",
                   {kPile, kHenHouse, kBarn, kFactory},
                   {T::initGold, T::buildHen, T::buildFeed, T::getFeed, T::giveFeed, T::getProduct, T::buildFactory,
                    T::moveProduct},
                   T::sellProduct, "sale", true},
        // A save from before the guide: what stands is taken as learnt.
        ResumeCase{"olderSave", {kPile, kHenHouse, kBarn, kFactory}, {}, T::getFeed, "feedStorage", true},
        ResumeCase{"hen",
                   {kPile, kHenHouse, kBarn, kFactory},
                   {T::initGold, T::buildHen, T::buildFeed, T::getFeed, T::giveFeed, T::getProduct, T::buildFactory,
                    T::moveProduct, T::sellProduct, T::getGold},
                   T::buyAnimal, "board", true}),
    [](const ::testing::TestParamInfo<ResumeCase>& i) { return std::string(i.param.name); });

TEST(Tutorial, EveryStepFinishedStartsThePlainGame) {
  const std::string dir = SaveWith("all", {kPile, kHenHouse, kBarn, kFactory},
                                   {T::initGold, T::buildHen, T::buildFeed, T::getFeed, T::giveFeed, T::getProduct,
                                    T::buildFactory, T::moveProduct, T::sellProduct, T::getGold, T::buyAnimal});
  HeadlessWorld w(Shipped(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  // All eleven steps are recorded, so there is nothing to guide: no marker appears and the factory
  // is not held out of sight.
  EXPECT_FALSE(Tm()->StartTutorial());
  EXPECT_EQ(Tm()->shownMarker(), nullptr);
  EXPECT_TRUE(w.object(kFactory)->gameObject()->activeSelf());
}

TEST(Tutorial, AFarmPastTheFirstStageIsNotGuided) {
  std::string dir;
  {
    dir = farm::test::FreshDataDir("stage2");
    HeadlessWorld w(Shipped(dir, false));
    ASSERT_TRUE(w.Start()) << w.error;
    // The stage alone decides here; no step has been recorded and no building bought.
    Udm()->SetStage(2);
    w.Run(0.5);
  }
  HeadlessWorld w(Shipped(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  EXPECT_FALSE(Tm()->StartTutorial());
  // Turning the guide away must not fill in the steps as if they had been learnt.
  EXPECT_TRUE(Udm()->userData().tutorialList.empty());
}

TEST(Tutorial, AStepReportedOutOfTurnChangesNothing) {
  HeadlessWorld w(Shipped(farm::test::FreshDataDir("turn")));
  ASSERT_TRUE(w.Start()) << w.error;
  // Each unlock reports its step, which leaves the guide waiting for the first feed to be picked
  // up.
  Unlock(w, {kPile, kHenHouse, kBarn});
  TutorialManager* tm = Tm();
  ASSERT_EQ(tm->current(), T::getFeed);
  eng::GameObject* marker = tm->arrowTarget();
  // A copy, compared as a whole at the end: a step that is already recorded, such as initGold,
  // must not be added a second time either.
  const std::vector<int> before = Udm()->userData().tutorialList;
  // Steps from both sides of the current one: initGold is long finished, the others are still to
  // come.
  for (T s : {T::sellProduct, T::getGold, T::initGold, T::giveFeed, T::buildFactory, T::buyAnimal}) {
    tm->Next(s);
    EXPECT_EQ(tm->current(), T::getFeed) << static_cast<int>(s);
  }
  // These two reach the guide by their own calls rather than through Next, and must keep to the
  // same rule.
  tm->BuyAnimal();
  tm->SetTutorialSellReady();
  EXPECT_EQ(tm->current(), T::getFeed);
  EXPECT_EQ(tm->arrowTarget(), marker);
  EXPECT_EQ(Udm()->userData().tutorialList, before);
  EXPECT_TRUE(tm->StartTutorial());
}

TEST(Tutorial, AFullHandWhenTheBarnOpensGoesStraightToTheBucket) {
  HeadlessWorld w(Shipped(farm::test::FreshDataDir("fullhand")));
  ASSERT_TRUE(w.Start()) << w.error;
  Unlock(w, {kPile, kHenHouse});
  ASSERT_EQ(Tm()->current(), T::buildFeed);
  // No room in the hand.
  w.player()->maxFeedAmount = w.player()->GetFeedAmount();
  // Opening the barn finishes buildFeed. As no feed can be picked up, getFeed would wait for ever,
  // so it is finished along with it.
  Unlock(w, {kBarn});
  EXPECT_EQ(Tm()->current(), T::giveFeed);
  EXPECT_TRUE(Recorded(T::buildFeed));
  EXPECT_TRUE(Recorded(T::getFeed));
  EXPECT_EQ(Tm()->arrowTarget(), Tm()->feedBucket.get());
}

// A case covers one of the two ways to end the step: by the number of pickups or by the report
// that the back is full.
struct PickupCase {
  int pickups;
  bool backFull;  // the back filled up after the pickups
  bool ended;
};

class TutorialPickups : public ::testing::TestWithParam<PickupCase> {};

// The egg step ends at the fifth pickup, or earlier when the back is full.
TEST_P(TutorialPickups, EndTheProductStep) {
  const PickupCase& c = GetParam();
  const std::string dir = SaveWith("pick", {kPile, kHenHouse, kBarn},
                                   {T::initGold, T::buildHen, T::buildFeed, T::getFeed, T::giveFeed});
  HeadlessWorld w(Shipped(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  TutorialManager* tm = Tm();
  ASSERT_EQ(tm->current(), T::getProduct);
  // Each call counts as one pickup; no product is needed for the count.
  for (int i = 0; i < c.pickups; ++i) tm->RemoveAnimalProduct(nullptr);
  // The report that the back is full. It ends the step at once, here after two pickups instead of
  // five.
  if (c.backFull) tm->Next(T::getProduct);
  EXPECT_EQ(Recorded(T::getProduct), c.ended);
  EXPECT_EQ(tm->current(), c.ended ? T::buildFactory : T::getProduct);
  if (c.ended) {
    // The factory comes into view with its lock pointed at.
    EXPECT_EQ(tm->arrowTarget(), tm->factoryUnlock.get());
    EXPECT_TRUE(tm->CheckFactoryBuild());
    // The factory is not there at once but comes into view while the game runs, so the check waits
    // for it.
    EXPECT_TRUE(w.RunUntil([&] { return w.object(kFactory)->gameObject()->activeInHierarchy(); }, 10));
  }
}

// Four and five pickups stand on either side of the limit; two with a full back end the step
// early; none leaves it open.
INSTANTIATE_TEST_SUITE_P(Cases, TutorialPickups,
                         ::testing::Values(PickupCase{4, false, false}, PickupCase{5, false, true},
                                           PickupCase{2, true, true}, PickupCase{0, false, false}));

TEST(Tutorial, CustomersPayTowardTheGoldPointUntilTheGoldIsPickedUp) {
  const std::string dir = SaveWith("gold", {kPile, kHenHouse, kBarn, kFactory},
                                   {T::initGold, T::buildHen, T::buildFeed, T::getFeed, T::giveFeed, T::getProduct,
                                    T::buildFactory, T::moveProduct});
  HeadlessWorld w(Shipped(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  TutorialManager* tm = Tm();
  auto* factory = dynamic_cast<farm::FacilityFactory*>(w.object(kFactory));
  ASSERT_NE(factory, nullptr);
  eng::GameObject* point = factory->inventory->goldThrowArea.get();
  ASSERT_NE(point, nullptr);
  ASSERT_EQ(tm->current(), T::sellProduct);
  // The point is given during the sale and until the gold is taken. Afterwards the call returns
  // null, and the payments are no longer directed there.
  EXPECT_EQ(tm->CheckGoldGetTutorial(), point);
  tm->Next(T::sellProduct);
  ASSERT_EQ(tm->current(), T::getGold);
  EXPECT_EQ(tm->CheckGoldGetTutorial(), point);
  tm->Next(T::getGold);
  ASSERT_EQ(tm->current(), T::buyAnimal);
  EXPECT_EQ(tm->CheckGoldGetTutorial(), nullptr);
}

// A new player led by the marker: the bot knows no step, only where the marker
// points. Half-way the game is quit and started again; it resumes and finishes.
TEST(TutorialBot, FollowsTheMarkerFromTheStartingGoldToTheFirstHenAcrossARestart) {
  const std::string dir = farm::test::FreshDataDir("bot");
  // Gathers the logs of both runs, so a failure in the second also shows what the bot did in the
  // first.
  std::string log;
  auto Log = [&log](farm::Autoplay* bot) {
    for (const auto& e : bot->log()) log += std::to_string(e.t) + " " + e.what + "\n";
  };
  {
    HeadlessWorld w(Shipped(dir));
    ASSERT_TRUE(w.Start()) << w.error;
    farm::Autoplay* bot = farm::Autoplay::Create(w.scene());
    // Quits right after the eggs are taken and before the factory is bought, the place where
    // resuming has to step back.
    const bool eggs = w.RunUntil([] { return Recorded(T::getProduct); }, 240);
    // Copied before the assert, so that the message has the log when the wait ran out.
    Log(bot);
    ASSERT_TRUE(eggs) << log;
    EXPECT_FALSE(Recorded(T::buildFactory));
    EXPECT_EQ(bot->goalsGivenUp(), 0) << log;
  }
  HeadlessWorld w(Shipped(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  ASSERT_TRUE(Tm()->StartTutorial());
  // The step was recorded in the first run, yet the guide goes back to it, and the factory is
  // hidden again until it is done.
  EXPECT_EQ(Tm()->current(), T::getProduct);
  EXPECT_FALSE(w.object(kFactory)->gameObject()->activeSelf());
  // Counted before the bot starts, so that the hen bought under guidance shows as an increase.
  const int hens = Udm()->GetAnimalAmount(10001);
  farm::Autoplay* bot = farm::Autoplay::Create(w.scene());
  // Ends when the guide stops running, or fails after 400 seconds with the log as explanation.
  const bool finished = w.RunUntil([] { return !Tm()->StartTutorial(); }, 400);
  Log(bot);
  ASSERT_TRUE(finished) << log;
  EXPECT_TRUE(Recorded(T::buyAnimal));
  EXPECT_GT(Udm()->GetAnimalAmount(10001), hens);
  EXPECT_GE(Tm()->finishedAt(), 0);
  EXPECT_TRUE(w.object(kFactory)->gameObject()->activeSelf());
  // The report gives each step of this run its second; the earlier run's have none.
  farm::RunSummary run;
  run.scene = &w.scene();
  const std::string j = farm::AutoplayReportJson(run);
  // Step 0 was finished before the restart, so this run has no time for it. The time of the whole
  // tutorial must be there, as the guide ended in this run.
  EXPECT_NE(j.find("{\"step\": 0, \"t\": null}"), std::string::npos) << j;
  EXPECT_NE(j.find("{\"step\": 3, \"t\": "), std::string::npos) << j;
  EXPECT_EQ(j.find("\"tutorialDoneAt\": null"), std::string::npos) << j;
}

}  // namespace

namespace {

// The overlay says what to do in the language in force, and goes with the guide.
TEST(TutorialOverlay, SaysTheStepInBothLanguagesAndGoesWhenTheGuideEnds) {
  HeadlessWorldOptions o = Shipped(farm::test::FreshDataDir("overlay"));
  // Needed for the overlay, which belongs to the play interface.
  o.withUi = true;
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  farm::UITutorial* overlay = farm::UIManager::instance()->GetTutorialUI();
  ASSERT_NE(overlay, nullptr);
  // Lets the overlay update before it is read; it follows the guide as the game steps, and so
  // again at the end of the test.
  w.Step(2);
  EXPECT_TRUE(overlay->stepShown());
  EXPECT_EQ(overlay->stepText(), "Pick up the gold!");
  EXPECT_TRUE(overlay->handShown()) << "the marker over the gold is in view";
  farm::LocalizeManager* lm = farm::LocalizeManager::instance();
  lm->SetLanguageType(farm::LanguageType::KOR);
  // Puts the language chosen on the line above in force; the next text the overlay shows is then
  // Korean.
  lm->ChangeLanguage();
  Unlock(w, {kPile});
  // The line for the next step: stand on the pad and build the hen house.
  EXPECT_EQ(overlay->stepText(), "발판 위에 서서 닭장을 지어요");
  // The guide finished: the line goes.
  for (T s : {T::buildHen, T::buildFeed, T::getFeed, T::giveFeed, T::getProduct, T::buildFactory, T::moveProduct,
              T::sellProduct, T::getGold})
    Udm()->AddTutorialStep(static_cast<int>(s));
  // The steps above went straight into the save, past the guide, so it has to look at the list
  // again to move on to the last one.
  Tm()->CheckTutorial();
  ASSERT_EQ(Tm()->current(), T::buyAnimal);
  // The last step's own report, which ends the guide.
  Tm()->BuyAnimal();
  w.Step(2);
  EXPECT_FALSE(overlay->stepShown());
  EXPECT_FALSE(overlay->handShown());
}

}  // namespace
