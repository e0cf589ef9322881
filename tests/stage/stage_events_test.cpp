// The facility event queue (one camera flight at a time, under holds) and the
// build-enable pointer, on the test farm.
#include <gtest/gtest.h>

#include "core/ports.h"

#include <string>
#include <vector>

#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "stage/facility.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "support/headless_world.h"

namespace farm {
namespace {

using test::HeadlessWorld;

class StageEvents : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(w.Start()) << w.error;
    sm = w.stages();
    ASSERT_TRUE(sm->IsEventWait());
  }
  FacilityUnlockEvent Event(int index, int state, const std::string& tag) {
    FacilityUnlockEvent e;
    e.facility = w.facility(index);
    e.cameraTarget = w.facility(index)->gameObject();
    e.state = state;
    e.callback = [this, tag] { log.push_back(tag + ".callback"); };
    e.callbackFinish = [this, tag] { log.push_back(tag + ".finish"); };
    return e;
  }
  HeadlessWorld w;
  StageManager* sm = nullptr;
  std::vector<std::string> log;
};

TEST_F(StageEvents, HoldsKeepEventsWaitingAndReleasingStartsThem) {
  sm->SetProcessEvtWait(true);
  sm->AddFacilityUnlockEvent(Event(1003, 0, "a"));
  w.Run(5);
  EXPECT_TRUE(log.empty());
  EXPECT_FALSE(sm->IsEventWait());
  sm->SetProcessEvtWait(false);
  sm->SetProcessEvtWait(false);  // one more release than holds: stays at 0
  EXPECT_EQ(sm->processEvtWait, 0);
  w.Step();
  EXPECT_TRUE(sm->processEvt) << "taken up after that frame's updates";
  ASSERT_TRUE(w.RunUntil([&] { return sm->IsEventWait(); }, 8));
  EXPECT_EQ(log, (std::vector<std::string>{"a.callback", "a.finish"}));
  // A single hold again after the count was floored still holds.
  sm->SetProcessEvtWait(true);
  sm->AddFacilityUnlockEvent(Event(1004, 0, "b"));
  w.Run(5);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(StageEvents, EventsPlayOneAtATimeInOrder) {
  sm->AddFacilityUnlockEvent(Event(1003, 0, "a"));
  sm->AddFacilityUnlockEvent(Event(1004, 0, "b"));
  struct MissionLog : farm::MissionPort {
    int checks = 0;
    void CheckUnlock() override { ++checks; }
  } missions;
  farm::PortSet ports;
  ports.mission = &missions;
  farm::Ports::Install(ports);
  const int& missionChecks = missions.checks;
  w.Step();
  // While the first one is shown, a third joins and follows right after.
  sm->AddFacilityUnlockEvent(Event(1005, 0, "c"));
  ASSERT_TRUE(w.RunUntil([&] { return log.size() >= 2; }, 8));
  EXPECT_EQ(missionChecks, 0);
  ASSERT_TRUE(w.RunUntil([&] { return sm->IsEventWait(); }, 20));
  EXPECT_EQ(log, (std::vector<std::string>{"a.callback", "a.finish", "b.callback", "b.finish", "c.callback", "c.finish"}));
  EXPECT_EQ(missionChecks, 1) << "only once the queue ran dry";
  EXPECT_EQ(sm->eventsShown(), 3);
}

TEST_F(StageEvents, SecondEventForOneFacilityIsDroppedButLendsItsCallback) {
  // Same state: dropped outright.
  sm->AddFacilityUnlockEvent(Event(1003, 0, "a"));
  sm->AddFacilityUnlockEvent(Event(1003, 0, "same"));
  // Another state: dropped, but the queued one's callback2 becomes its callback.
  sm->AddFacilityUnlockEvent(Event(1003, 1, "other"));
  ASSERT_EQ(sm->eventList.size(), 1u);
  ASSERT_TRUE(w.RunUntil([&] { return sm->IsEventWait(); }, 10));
  EXPECT_EQ(log, (std::vector<std::string>{"a.callback", "other.callback", "a.finish"}));
}

TEST_F(StageEvents, DroppedWhileCameraChangesAreOff) {
  sm->EnableCameraChange = false;
  sm->AddFacilityUnlockEvent(Event(1003, 0, "a"));
  EXPECT_TRUE(sm->IsEventWait());
}

// ---- the build-enable pointer ----

TEST_F(StageEvents, BuildPointerRules) {
  // Four buildable facilities, in this insertion order, shown for the check.
  const int ids[] = {1003, 1004, 1005, 2001};
  for (int id : ids) w.facility(id)->gameObject()->SetActive(true);
  UserDataManager* udm = UserDataManager::instance();
  udm->AddStageObjectGold(1005, 150);  // 1005: price 400, 150 paid -> 250 left
  struct Case {
    int gold;
    int prices[4];
    int expect;  // index chosen, 0 for none
  } cases[] = {
      {500, {100000, 0, 0, 0}, 0},        // the ceiling is never picked
      {500, {300, 200, 400, 0}, 1004},    // 200 < 300 (the first choice's full price)
      {500, {200, 300, 400, 0}, 1003},    // 300 and 250 are not below 200
      {260, {600, 900, 400, 0}, 1005},    // only 1005's remaining 250 is affordable
      {100, {300, 200, 400, 0}, 0},       // nothing affordable
      {500, {400, 0, 0, 350}, 2001},      // a later, cheaper entry replaces the choice
      {500, {0, 0, 300, 250}, 2001},      // 250 left beats 1005's full 300, though only 150 is left there
  };
  for (const Case& c : cases) {
    sm->buildEnableList.clear();
    for (int i = 0; i < 4; ++i)
      if (c.prices[i] > 0) sm->AddBuildEnableFacility({w.facility(ids[i]), c.prices[i]});
    udm->UseGold(udm->Gold());
    udm->AddGold(c.gold);
    sm->UpdateBuildEnable();
    Facility* chosen = sm->buildEnableFacility();
    EXPECT_EQ(chosen ? chosen->GetObjectIndex() : 0, c.expect) << "gold " << c.gold << " first price " << c.prices[0];
    EXPECT_EQ(sm->buildEnableTarget(), chosen ? chosen->GetCameraTarget() : nullptr);
  }
  // An inactive facility is skipped; the pointer follows every 0.5 s on its own.
  sm->buildEnableList.clear();
  sm->AddBuildEnableFacility({w.facility(1003), 100});
  sm->AddBuildEnableFacility({w.facility(1004), 50});
  w.facility(1004)->gameObject()->SetActive(false);
  w.Run(0.6);
  ASSERT_NE(sm->buildEnableFacility(), nullptr);
  EXPECT_EQ(sm->buildEnableFacility()->GetObjectIndex(), 1003);
  // Adding the same facility twice keeps one entry; removing it clears the pointer.
  sm->AddBuildEnableFacility({w.facility(1003), 1});
  EXPECT_EQ(sm->buildEnableList.size(), 2u);
  sm->RemoveBuildEnableFacility(w.facility(1003));
  w.Run(0.6);
  EXPECT_EQ(sm->buildEnableFacility(), nullptr);
  EXPECT_EQ(sm->buildEnableTarget(), nullptr);
}

TEST_F(StageEvents, StagesByPosition) {
  EXPECT_EQ(sm->stageCount(), 2);
  EXPECT_EQ(sm->GetStage(-1), nullptr);
  EXPECT_EQ(sm->GetStage(2), nullptr);
  ASSERT_NE(sm->GetStage(1), nullptr);
  EXPECT_EQ(sm->GetStageIndex(sm->GetStage(1)), 1);
  EXPECT_EQ(sm->GetStage(1)->GetStageNo(), 2);
  EXPECT_FLOAT_EQ(sm->GetStage(1)->GetExpRate(), 0.5f);
  // The second stage's objects earn at its rate (their rows say "use the stage's").
  EXPECT_FLOAT_EQ(w.facility(2001)->GetExpRate(), 0.5f);
  EXPECT_FLOAT_EQ(w.facility(1002)->GetExpRate(), 1.0f);
}

}  // namespace
}  // namespace farm
