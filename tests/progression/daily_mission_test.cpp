// Daily missions in a whole headless game: the draw and its day, progress from
// the loop, completion, rewards taken once, the first opening, and a list
// longer than it was laid out for.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "core/game_config_manager.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/table_enums.h"
#include "data/user_data_manager.h"
#include "characters/player.h"
#include "factory/facility_factory.h"
#include "factory/factory_goods.h"
#include "factory/factory_storage.h"
#include "factory/gold_drop.h"
#include "factory/factory_store.h"
#include "factory/factory_world.h"
#include "platform/core/game_object.h"
#include "platform/device/device.h"
#include "platform/sdk/analytics_sdk.h"
#include "progression/daily_mission_manager.h"
#include "services/analytics.h"
#include "stage/facility.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "support/headless_world.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_daily_mission.h"
#include "platform/ui/text.h"
#include "ui/ui_popup_manager.h"

namespace farm {
namespace {

using test::HeadlessWorld;
using test::HeadlessWorldOptions;

// On the test farm: the welcome sign opens during load, the hen house only when bought.
constexpr int kSign = 1099, kHenHouse = 1002;
// Rows of the test mission table.
constexpr int kCarry10 = 1, kSell5 = 2, kCarry20 = 3;

UserDataManager* Udm() { return UserDataManager::instance(); }
DailyMissionManager* Dmm() { return DailyMissionManager::instance(); }
UIPopupManager* Popups() { return UIManager::instance()->GetPopupManager(); }
int Kind(MissionType t) { return static_cast<int>(t); }

// A copy of the saved records, so a report made later does not show in it: read again after each
// change. With no mission info, as before the feature opens, the list is empty.
std::vector<UserMissionRecord> Records() {
  std::optional<UserDailyMissionInfo> info = Udm()->GetDailyMissionInfo();
  return info ? info->missionList : std::vector<UserMissionRecord>{};
}

std::vector<int> Indexes() {
  std::vector<int> out;
  for (const UserMissionRecord& r : Records()) out.push_back(r.index);
  return out;
}

// The result points into `list`, which must outlive it; a temporary such as Records() will do
// within a single expression. An index not in the list gives null, and the callers here
// dereference without asking.
const UserMissionRecord* RecordOf(const std::vector<UserMissionRecord>& list, int index) {
  for (const UserMissionRecord& r : list)
    if (r.index == index) return &r;
  return nullptr;
}

// As the cases below use it, state is 0 while the mission is open, 1 once its goal is reached and
// the reward waits, 2 when the reward has been taken.
UserMissionRecord Rec(int index, MissionType type, int score = 0, int state = 0) {
  UserMissionRecord r;
  r.index = index;
  r.missionType = Kind(type);
  r.score = score;
  r.state = state;
  return r;
}

// Today's set as given, so a case does not depend on the draw.
void SetToday(std::vector<UserMissionRecord> list) {
  UserDailyMissionInfo info;
  // Stamped with the current day because a set carrying another day is replaced when the next
  // world starts, which would undo a list prepared in one world for the next.
  info.day = TimeManager::instance()->GetCurrentDay();
  info.missionList = std::move(list);
  Udm()->SetDailyMissionInfo(info);
}

// A world whose mission feature opens with `board`.
struct World {
  HeadlessWorld w;
  explicit World(HeadlessWorldOptions o = {}, int board = kSign) : w(std::move(o)) {
    // Set between building the world and Start(), since the sign opens during load and the manager
    // must know its board by then.
    Dmm()->unlockFacilityNo = board;
    ok = w.Start();
    EXPECT_TRUE(ok) << w.error;
  }
  // The result of Start(), kept for the test body: a constructor cannot use ASSERT_TRUE, so each
  // test asserts on this before it touches the game.
  bool ok = false;
};

// Passing the dataDir of an earlier world reopens that world's save; the seed is what the mission
// draw depends on.
HeadlessWorldOptions Opts(const std::string& dir, unsigned long long seed = 1) {
  HeadlessWorldOptions o;
  o.dataDir = dir;
  o.seed = seed;
  return o;
}

// A local clock fixed at a calendar time (no zone), for the day tests.
void SetClock(int y, int mo, int d, int h, int mi, int s) {
  eng::DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  // The clock belongs to the whole process, not to a world, so a test that calls this also needs a
  // SystemClock to put it back.
  eng::Device::SetFixedClock(eng::Device::ToUnixSeconds(t), 0);
}

// The design events sent so far whose name starts with `prefix`.
int DesignEvents(const std::string& prefix) {
  // Read back from the file the SDK writes, so the count covers what has been recorded there. A
  // failed read fails the test but does not stop it.
  std::vector<eng::AnalyticsEvent> events;
  std::string err;
  EXPECT_TRUE(eng::AnalyticsSdk::ReadEvents(Analytics::instance()->sdk().filePath(), events, &err)) << err;
  int n = 0;
  for (const eng::AnalyticsEvent& e : events)
    if (e.category == "design" && e.eventId && e.eventId->rfind(prefix, 0) == 0) ++n;
  return n;
}

// Works from its destructor so that the real clock also returns when an ASSERT leaves the test
// early.
struct SystemClock {
  ~SystemClock() { eng::Device::SetClockOverride(nullptr); }
};

TEST(DailyMissionDraw, TheSameSeedDrawsTheSameSetAndARestartThatDayKeepsItWithItsProgress) {
  std::vector<int> first;
  std::string dir;
  {
    World a(Opts("", 11));
    ASSERT_TRUE(a.ok);
    // Taken while the world is alive; the directory is what lets a later world reopen this save.
    dir = a.w.dataDir;
    const std::vector<UserMissionRecord> list = Records();
    ASSERT_FALSE(list.empty());
    EXPECT_LE(list.size(), 3u);
    std::set<int> kinds;
    for (const UserMissionRecord& r : list) {
      const DailyMissionInfo* row = TableDataManager::instance()->GetDailyMissionInfo(r.index);
      ASSERT_TRUE(row);
      EXPECT_EQ(r.missionType, Kind(row->MissionTypeEnum));
      EXPECT_EQ(r.score, 0);
      EXPECT_EQ(r.state, 0);
      kinds.insert(r.missionType);
    }
    EXPECT_EQ(kinds.size(), list.size()) << "one mission per kind";
    EXPECT_EQ(Udm()->GetDailyMissionInfo()->day, TimeManager::instance()->GetCurrentDay());
    first = Indexes();
    // Progress for the restart to keep. The check at the end expects 2 on a carrying mission and 0
    // on the others, so it holds whichever kinds were drawn.
    Ports::mission().UpdateMissionRecord(Kind(MissionType::TRANSFER_RESOURCE), 2, 0, 0);
  }
  {
    // This world is not given the first one's directory, so an equal set here comes from the seed
    // and not from the save.
    World b(Opts("", 11));
    ASSERT_TRUE(b.ok);
    EXPECT_EQ(Indexes(), first);
  }
  // The save of the first world with another seed: if the set were drawn again, seed 99 would be
  // free to give a different one.
  World again(Opts(dir, 99));
  ASSERT_TRUE(again.ok);
  EXPECT_EQ(Indexes(), first) << "no new draw on the same day";
  for (const UserMissionRecord& r : Records())
    EXPECT_EQ(r.score, r.missionType == Kind(MissionType::TRANSFER_RESOURCE) ? 2 : 0);
}

TEST(DailyMissionDraw, DifferentSeedsDrawDifferentSets) {
  // Holds each different draw once. Two seeds may well agree, so the test asks for at least two
  // distinct sets out of six, not for six.
  std::set<std::vector<int>> sets;
  for (unsigned long long seed = 1; seed <= 6; ++seed) {
    World w(Opts("", seed));
    ASSERT_TRUE(w.ok);
    sets.insert(Indexes());
  }
  EXPECT_GT(sets.size(), 1u);
}

TEST(DailyMissionDay, ANewSetComesAtLocalMidnightAndWhenTheClockIsMovedToAnotherDay) {
  // Declared before any world, so it is destroyed last and the worlds still shut down under the
  // fixed clock.
  SystemClock restore;
  struct Case {
    int d, h, mi, s;
    // Decides three things together: the day number changes, the earlier progress is gone, and the
    // list opens by itself at start.
    bool redraw;
  };
  // The set was drawn on the 10th at 23:59:50.
  const Case cases[] = {
      {10, 23, 59, 59, false},  // the same day
      {11, 0, 0, 0, true},      // midnight
      {9, 12, 0, 0, true},      // the clock moved back a day
  };
  for (const Case& c : cases) {
    // The case's time as one number in a failure message: the 10th at 23:59 reads 10 * 10000 + 23
    // * 100 + 59 = 102359.
    SCOPED_TRACE(c.d * 10000 + c.h * 100 + c.mi);
    std::string dir;
    int drawnDay = 0;
    {
      SetClock(2026, 3, 10, 23, 59, 50);
      World w;
      ASSERT_TRUE(w.ok);
      dir = w.w.dataDir;
      drawnDay = Udm()->GetDailyMissionInfo()->day;
      // Reports for two kinds, because the draw may lack one of them. The default seed's set must
      // hold at least one, or the same-day case would find no progress to keep.
      Ports::mission().UpdateMissionRecord(Kind(MissionType::TRANSFER_RESOURCE), 3, 0, 0);
      Ports::mission().UpdateMissionRecord(Kind(MissionType::SELL), 3, 0, 0);
    }
    // Moved while no world is running: the next world meets the new time during its load, where
    // the stored day is compared.
    SetClock(2026, 3, c.d, c.h, c.mi, c.s);
    World w(Opts(dir));
    ASSERT_TRUE(w.ok);
    const int day = Udm()->GetDailyMissionInfo()->day;
    EXPECT_EQ(day, TimeManager::instance()->GetCurrentDay());
    // A different day is enough, later or earlier: with the clock back on the 9th, the set from
    // the 10th is replaced too.
    EXPECT_EQ(day != drawnDay, c.redraw);
    int progress = 0;
    for (const UserMissionRecord& r : Records()) progress += r.score;
    EXPECT_EQ(progress == 0, c.redraw);
    // A new day's set is shown to the player at start.
    EXPECT_EQ(Popups()->IsOpen(Popups()->Pop_DailyMission.get()), c.redraw);
  }
}

TEST(DailyMissionProgress, ReportsFillTheFirstOpenMissionOfTheirKindAndCompleteAtTheGoal) {
  World w;
  ASSERT_TRUE(w.ok);
  SetToday({Rec(kCarry10, MissionType::TRANSFER_RESOURCE), Rec(kCarry20, MissionType::TRANSFER_RESOURCE),
            Rec(kSell5, MissionType::SELL, 3)});
  // Starting the game may have left a popup open, and the steps below look at which one is on top.
  Popups()->ClosePopupAll();
  // The steps run in one world and the expected scores add up from step to step, so they cannot be
  // reordered. The order of today's list matters as well: the 10-goal carrying mission stands
  // before the 20-goal one and fills first.
  struct Step {
    MissionType type;
    int score, param;
    int carry10, carry20, sell;  // scores after the report
    bool banner;
  };
  const Step steps[] = {
      {MissionType::TRANSFER_RESOURCE, 12, 0, 10, 0, 3, true},  // capped at its goal; the rest is not carried over
      {MissionType::TRANSFER_RESOURCE, 5, 0, 10, 5, 3, false},  // the next open one of the kind
      {MissionType::SELL, 1, 7, 10, 5, 3, false},               // other parameters never match
      {MissionType::SELL, 4, 0, 10, 5, 5, true},                // 3/5 + 4 completes at 5/5
      {MissionType::SELL, 4, 0, 10, 5, 5, false},               // a completed mission takes no more
      {MissionType::FILL_FEEDBOX, 1, 0, 10, 5, 5, false},       // no mission of that kind today
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(Kind(s.type) * 100 + s.score);
    // Takes away the banner of the step before, which would otherwise still be on top and count
    // for a report that completed nothing.
    Popups()->ClosePopupAll();
    Ports::mission().UpdateMissionRecord(Kind(s.type), s.score, s.param, 0);
    const std::vector<UserMissionRecord> list = Records();
    EXPECT_EQ(RecordOf(list, kCarry10)->score, s.carry10);
    EXPECT_EQ(RecordOf(list, kCarry20)->score, s.carry20);
    EXPECT_EQ(RecordOf(list, kSell5)->score, s.sell);
    // Checks both ways: the banner must come when a goal is reached and must stay away when a
    // report merely adds to a score or is ignored.
    EXPECT_EQ(Popups()->Top() == Popups()->Pop_DailyMissionClear.get(), s.banner);
  }
  const std::vector<UserMissionRecord> list = Records();
  EXPECT_EQ(RecordOf(list, kCarry10)->state, 1);
  EXPECT_EQ(RecordOf(list, kCarry20)->state, 0);
  EXPECT_EQ(RecordOf(list, kSell5)->state, 1);
  // Two missions are complete with their rewards not yet taken, so the play screen shows its
  // notice.
  EXPECT_TRUE(UIManager::instance()->GetFrontUI()->missionClearNoti->activeSelf());
  // The banner goes by itself.
  ASSERT_TRUE(w.w.RunUntil([] { return Popups()->openCount() == 0; }, 5));
}

TEST(DailyMissionReward, ARewardIsPaidOnceAndOnlyWhenReady) {
  World w;
  ASSERT_TRUE(w.ok);
  // Row 2 pays 5 gems, row 1 100 gold.
  SetToday({Rec(kSell5, MissionType::SELL, 5, 1), Rec(kCarry10, MissionType::TRANSFER_RESOURCE, 4)});
  // Starting amounts, so that the rewards are checked as differences whatever the new game begins
  // with.
  const int gems = Udm()->Gem(), gold = Udm()->Gold();

  EXPECT_FALSE(Dmm()->CollectReward(kCarry10)) << "4/10 is not done";
  EXPECT_FALSE(Dmm()->CollectReward(77)) << "not one of today's";
  // The sale mission is ready (5/5, state 1), so this call pays out and returns what was paid; the
  // refused calls around it return an empty optional.
  std::optional<DailyMissionManager::Reward> r = Dmm()->CollectReward(kSell5);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->type, PriceType::Gem);
  EXPECT_EQ(r->amount, 5);
  EXPECT_FALSE(Dmm()->CollectReward(kSell5)) << "the second tap pays nothing";
  EXPECT_EQ(Udm()->Gem(), gems + 5);
  EXPECT_EQ(Udm()->Gold(), gold);
  // The carrying mission is still at 4/10, so the day is not finished and no new set is offered
  // yet.
  EXPECT_FALSE(Dmm()->CheckMissionRefresh());
  // The colon after Reward keeps the RewardAll events out of this count, as both names begin with
  // the same text.
  EXPECT_EQ(DesignEvents("DailyMission:Reward:"), 1);
  EXPECT_EQ(DesignEvents("DailyMission:RewardAll:"), 0);

  // 4 + 6 reaches the goal of 10 exactly, which makes the reward that was refused above ready to
  // take.
  Ports::mission().UpdateMissionRecord(Kind(MissionType::TRANSFER_RESOURCE), 6, 0, 0);
  ASSERT_TRUE(Dmm()->CollectReward(kCarry10));
  EXPECT_EQ(Udm()->Gold(), gold + 100);
  for (const UserMissionRecord& rec : Records()) EXPECT_EQ(rec.state, 2);
  EXPECT_EQ(DesignEvents("DailyMission:Reward:"), 2);
  EXPECT_EQ(DesignEvents("DailyMission:RewardAll:"), 1) << "the last reward of the day";
  // Every reward taken: a fresh set is offered, and once drawn it starts from nothing.
  EXPECT_TRUE(Dmm()->CheckMissionRefresh());
  EXPECT_TRUE(UIManager::instance()->GetFrontUI()->missionRefreshNoti->activeSelf());
  Dmm()->RefreshDailyMission();
  // Without this an empty set would pass the loop below with nothing checked.
  ASSERT_FALSE(Records().empty());
  for (const UserMissionRecord& rec : Records()) {
    EXPECT_EQ(rec.score, 0);
    EXPECT_EQ(rec.state, 0);
  }
  EXPECT_FALSE(UIManager::instance()->GetFrontUI()->missionRefreshNoti->activeSelf());
}

TEST(DailyMissionUnlock, TheBoardOpensTheFeatureOnceWithTheListFirstAndTheStartingGems) {
  std::string dir;
  {
    // The hen house is the board here because it has to be bought, so the game starts with the
    // feature still closed.
    World w(Opts(""), kHenHouse);
    ASSERT_TRUE(w.ok);
    dir = w.w.dataDir;
    UIFront* front = UIManager::instance()->GetFrontUI();
    Ports::mission().UpdateMissionRecord(Kind(MissionType::SELL), 1, 0, 0);
    EXPECT_FALSE(Udm()->GetDailyMissionInfo()) << "closed: reports change nothing";
    EXPECT_FALSE(front->buttonMission->activeSelf());
    EXPECT_FALSE(front->gem->activeSelf());

    // Opens the hen house without paying. The list does not appear at once but after the board's
    // presentation, hence the wait of up to 15 seconds.
    w.w.facility(kHenHouse)->UnlockCheat();
    UIPopupDailyMission* list = Popups()->Pop_DailyMission.get();
    ASSERT_TRUE(w.w.RunUntil([&] { return Popups()->IsOpen(list); }, 15));
    EXPECT_TRUE(front->buttonMission->activeSelf());
    EXPECT_TRUE(front->buttonCostume->activeSelf());
    EXPECT_TRUE(front->gem->activeSelf());
    EXPECT_FALSE(Records().empty());
    EXPECT_TRUE(list->firstOpen);
    EXPECT_TRUE(Popups()->popupLock);
    // While popupLock is set another popup's Open call is refused, so the list stays on top.
    Popups()->Open_Setting();
    EXPECT_EQ(Popups()->Top(), list) << "the first list keeps the others out";

    const int start = GameConfigManager::instance()->InitialGemAmount;
    // Stops at the first moment the amount is exactly right; the two further seconds then give a
    // second grant time to show itself.
    ASSERT_TRUE(w.w.RunUntil([&] { return Udm()->Gem() == start; }, 3));
    w.w.Run(2);
    EXPECT_EQ(Udm()->Gem(), start) << "given once";
    // Closing takes some time, and the lock is expected to be off once the list is gone, so the
    // wait comes before that check.
    list->OnClosePopup();
    ASSERT_TRUE(w.w.RunUntil([&] { return !Popups()->IsOpen(list); }, 2));
    EXPECT_FALSE(Popups()->popupLock);
  }
  // The save already has the hen house open, so the buttons must show from the start without the
  // presentation being played again.
  World again(Opts(dir), kHenHouse);
  ASSERT_TRUE(again.ok);
  UIFront* front = UIManager::instance()->GetFrontUI();
  EXPECT_TRUE(front->buttonMission->activeSelf());
  EXPECT_TRUE(front->gem->activeSelf());
  EXPECT_FALSE(Popups()->IsOpen(Popups()->Pop_DailyMission.get())) << "the same day's set is not pushed again";
  again.w.Run(2);
  EXPECT_EQ(Udm()->Gem(), GameConfigManager::instance()->InitialGemAmount);
}

TEST(DailyMissionUnlock, AGameEndedBeforeTheBoardsPresentationStillGivesTheStartingGemsOnce) {
  std::string dir;
  {
    World w(Opts(""), kHenHouse);
    ASSERT_TRUE(w.ok);
    dir = w.w.dataDir;
    // The world is destroyed without running on, so the unlock is saved while the list and the
    // gems have not been given yet.
    w.w.facility(kHenHouse)->UnlockCheat();  // and the game ends during its camera event
  }
  // The first restart has to make up for what was missed; the second shows that it is not done
  // again. Both must end on the same number of gems.
  for (int run = 0; run < 2; ++run) {
    SCOPED_TRACE(run);
    World w(Opts(dir), kHenHouse);
    ASSERT_TRUE(w.ok);
    EXPECT_FALSE(Records().empty());
    // Run 0 draws the first set and shows it. Run 1 finds that set already stored for the day and
    // leaves the list closed.
    EXPECT_EQ(Popups()->IsOpen(Popups()->Pop_DailyMission.get()), run == 0);
    w.w.Run(2);
    EXPECT_EQ(Udm()->Gem(), GameConfigManager::instance()->InitialGemAmount);
  }
}

TEST(DailyMissionList, MoreMissionsThanCellsAreAllShownAndCollectable) {
  World w;
  ASSERT_TRUE(w.ok);
  // Five missions, one whose row has gone from the tables.
  SetToday({Rec(6, MissionType::UPGRADE_GATHERER_SPD), Rec(5, MissionType::HIRE_ANIMAL_KEEPER),
            Rec(4, MissionType::BUY_ANIMAL), Rec(kCarry20, MissionType::TRANSFER_RESOURCE),
            Rec(kSell5, MissionType::SELL)});
  UIPopupDailyMission* list = Popups()->Pop_DailyMission.get();
  // The cells showed other missions before.
  Popups()->Open_DailyMission(false, nullptr, nullptr);
  Popups()->ClosePopupAll();
  SetToday({Rec(kCarry10, MissionType::TRANSFER_RESOURCE, 10, 1), Rec(kSell5, MissionType::SELL, 5, 1),
            Rec(4, MissionType::BUY_ANIMAL, 2, 1), Rec(5, MissionType::HIRE_ANIMAL_KEEPER, 0),
            Rec(999, MissionType::FILL_FEEDBOX, 3)});
  Popups()->Open_DailyMission(false, nullptr, nullptr);
  // Guards the test itself: were the layout to start with five cells or more, the list would not
  // have to grow and this case would prove nothing.
  ASSERT_GT(5, UIPopupDailyMission::kInitialCells);
  EXPECT_EQ(list->shownRows(), 5u);
  // The fifth cell, for the mission without a row. It has no text to show and no reward to offer,
  // so both must be blank even if the cell was used before.
  UIItemDailyMissionInfo* gone = list->items[4].get();
  EXPECT_EQ(gone->GetMissionIndex(), 999);
  EXPECT_EQ(gone->textMission->text, "");
  EXPECT_FALSE(gone->buttonGetReward->activeSelf());
  const int gems = Udm()->Gem(), gold = Udm()->Gold();
  // Takes the ready rewards in one go: 100 gold for mission 1, 5 gems for mission 2 and 300 gold
  // for mission 4. Missions 5 and 999 are not complete and add nothing.
  list->OnGetRewardAll();
  EXPECT_EQ(Udm()->Gold(), gold + 100 + 300);
  EXPECT_EQ(Udm()->Gem(), gems + 5);
  const std::vector<UserMissionRecord> after = Records();
  EXPECT_EQ(RecordOf(after, 4)->state, 2);
  EXPECT_EQ(RecordOf(after, 5)->state, 0);
  EXPECT_EQ(RecordOf(after, 999)->state, 0) << "a mission without its row never completes";
  // With no row there is no goal to reach, so even a large report leaves the mission open.
  Ports::mission().UpdateMissionRecord(Kind(MissionType::FILL_FEEDBOX), 100, 0, 0);
  EXPECT_EQ(RecordOf(Records(), 999)->state, 0);
  EXPECT_FALSE(Dmm()->CollectReward(999));
}

TEST(DailyMissionSale, ACustomersPaymentCountsItsGoods) {
  std::string dir;
  {
    World w(test::FactoryWorldOptions());
    ASSERT_TRUE(w.ok);
    dir = w.w.dataDir;
    SetToday({Rec(kSell5, MissionType::SELL)});
    // Three cartons stored before the world ends, for the next world to find on the counter.
    // Today's list travels in the same save.
    Udm()->AddFactoryProduct(test::kFactory, test::kCarton, 3);
  }
  // Goods on the counter at load bring customers.
  World w(test::FactoryWorldOptions(dir));
  ASSERT_TRUE(w.ok);
  auto* store = dynamic_cast<FactoryStorePeople*>(dynamic_cast<FacilityFactory*>(w.w.facility(test::kFactory))->inventory.get());
  ASSERT_TRUE(store);
  // Sends the player to the selling point, where the customers' purchases can go through.
  ASSERT_TRUE(w.w.WalkTo(store->sellPoint->transform()->position(), 15));
  // The score counts goods, not customers or gold: three cartons sold make 3, which leaves the
  // mission open at 3/5.
  ASSERT_TRUE(w.w.RunUntil([] { return RecordOf(Records(), kSell5)->score == 3; }, 10));
  EXPECT_EQ(RecordOf(Records(), kSell5)->state, 0);
}

TEST(DailyMissionLoop, CarryingToTheFactoryAndPickingUpGoldCount) {
  World w(test::FactoryWorldOptions());
  ASSERT_TRUE(w.ok);
  constexpr int kEarn = 7;
  SetToday({Rec(kCarry10, MissionType::TRANSFER_RESOURCE), Rec(kEarn, MissionType::EARN_MONEY_GOLD)});
  Popups()->ClosePopupAll();
  Player* p = w.w.player();
  Stage* stage = w.w.stages()->GetStage(0);
  // Put straight into the player's hands, so the test does not depend on hens laying. Each egg
  // must be accepted, as the count below relies on three.
  for (int i = 0; i < 3; ++i)
    ASSERT_TRUE(p->AddAnimalProduct(goods::MakeMaterial(*p->gameObject(), test::kEgg, stage, eng::Vec3(0))));
  FactoryStorage* storage = dynamic_cast<FacilityFactory*>(w.w.facility(test::kFactory))->GetStorage();
  // A point in the storage's own coordinates, so the spot follows the building if the scene moves
  // or turns it.
  ASSERT_TRUE(w.w.WalkTo(storage->transform()->TransformPoint(eng::Vec3(3.6f, 0, -0.2f)), 15));
  ASSERT_TRUE(w.w.RunUntil([&] { return p->GetAnimalProductAmount() == 0; }, 3));
  // A lower bound, because one egg may be reported more than once on its way into the storage.
  EXPECT_GE(RecordOf(Records(), kCarry10)->score, 3) << "each step of the throw counts";

  // Three units away from where the player stands, so the gold is picked up by walking to it and
  // not on the spot where it falls.
  const eng::Vec3 at = w.w.PlayerPosition() + eng::Vec3(0, 0, -3);
  GoldDummy* drop = GoldThrowManager::instance()->ThrowGold(at + eng::Vec3(0, 1, 0), at, 40);
  // The drop has to be on the ground before the walk begins; otherwise the player could arrive
  // while it is still in the air.
  ASSERT_TRUE(w.w.RunUntil([&] { return drop->landed(); }, 2));
  ASSERT_TRUE(w.w.WalkTo(at, 10, 0.4f));
  // The mission counts the amount of gold, so a single drop worth 40 brings the score to 40.
  ASSERT_TRUE(w.w.RunUntil([] { return RecordOf(Records(), kEarn)->score == 40; }, 3));
}

}  // namespace
}  // namespace farm
