// A gate stays in view whatever its opener's state, so its lock must show in
// the running game exactly what a reload shows: the last gate (level 3, one
// cow, 10 gold, opened by the second pen) taken through its needs in every
// order, each point compared with a restart on the same save.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "core/game_message_process.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "stage/facility.h"
#include "stage/facility_door.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "support/headless_world.h"

namespace farm {
namespace {

using test::HeadlessWorld;
using test::HeadlessWorldOptions;
using LockState = StageObjectLock::State;

constexpr int kGate = 2091;
constexpr int kOpener = 2001;
constexpr int kCow = 2;

enum class Step { ReachLevel, BuyCow, OpenOpener };

bool Active(const eng::Ref<eng::GameObject>& go) { return go && go->activeSelf(); }

const char* Name(LockState s) {
  switch (s) {
    case LockState::Level: return "level";
    case LockState::Animal: return "animal";
    case LockState::Price: return "price";
    default: return "none";
  }
}

// Everything the player can see of the gate and its lock.
struct GateLook {
  bool inView = false, unlocked = false, door = false;
  LockState state = LockState::None;
  std::string text;  // the panel of the state
  bool sign = false, lvPanel = false, pricePanel = false, animalPanel = false, pad = false;

  bool operator==(const GateLook&) const = default;
};

std::ostream& operator<<(std::ostream& os, const GateLook& g) {
  return os << "{inView " << g.inView << " unlocked " << g.unlocked << " door " << g.door << " state "
            << Name(g.state) << " \"" << g.text << "\" sign " << g.sign << " panels " << g.lvPanel
            << g.pricePanel << g.animalPanel << " pad " << g.pad << "}";
}

GateLook LookOf(const HeadlessWorld& w) {
  auto* gate = static_cast<FacilityDoor*>(w.facility(kGate));
  const StageObjectLock* l = gate->GetLock();
  GateLook g;
  g.inView = gate->gameObject()->activeSelf();
  g.unlocked = gate->IsUnlock();
  g.door = Active(gate->door);
  g.state = l->state();
  g.text = g.state == LockState::Level    ? l->textLv
           : g.state == LockState::Animal ? l->textAnimalAmount
           : g.state == LockState::Price  ? l->textPrice
                                          : "";
  g.sign = Active(l->sign);
  g.lvPanel = Active(l->lockLv);
  g.pricePanel = Active(l->lockPrice);
  g.animalPanel = Active(l->lockAnimal);
  g.pad = l->contact && l->contact->enabled();
  return g;
}

void Do(HeadlessWorld& w, Step step) {
  UserDataManager* udm = UserDataManager::instance();
  switch (step) {
    case Step::ReachLevel: {
      const float prevExp = udm->Exp();
      const int prevLv = udm->Lv();
      udm->AddExp(260);  // level 3 at 250
      ASSERT_EQ(udm->Lv(), 3);
      w.stages()->HudSetExp(prevExp, prevLv);
      break;
    }
    case Step::BuyCow:
      udm->AddAnimal(kCow, 1);
      GameMessageProcess::Send(MessageDefine::AddAnimal);
      break;
    case Step::OpenOpener:
      w.facility(kOpener)->UnlockCheat();
      break;
  }
  ASSERT_TRUE(w.RunUntil([&] { return w.stages()->IsEventWait(); }, 15)) << "the camera never came back";
}

struct Case {
  const char* name;
  std::vector<Step> steps;
  LockState state;
  const char* text;
};

TEST(GateState, ShowsTheSameLiveAsAfterAReload) {
  using enum Step;
  const Case cases[] = {
      {"level before the opener", {ReachLevel}, LockState::Animal, "0/1"},
      {"cow before the level", {BuyCow}, LockState::Level, "Lv3"},
      {"both needs before the opener", {BuyCow, ReachLevel}, LockState::Price, "10"},
      {"opener after the level", {ReachLevel, OpenOpener}, LockState::Animal, "0/1"},
      {"opener after both needs", {ReachLevel, BuyCow, OpenOpener}, LockState::Price, "10"},
      {"opener first, then the level", {OpenOpener, ReachLevel}, LockState::Animal, "0/1"},
      {"opener first, then both needs", {OpenOpener, ReachLevel, BuyCow}, LockState::Price, "10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string dir;
    GateLook live;
    {
      HeadlessWorld w;
      ASSERT_TRUE(w.Start()) << w.error;
      dir = w.dataDir;
      for (Step s : c.steps) ASSERT_NO_FATAL_FAILURE(Do(w, s));
      live = LookOf(w);
    }
    EXPECT_TRUE(live.inView);
    EXPECT_FALSE(live.unlocked);
    EXPECT_TRUE(live.door);
    EXPECT_STREQ(Name(live.state), Name(c.state));
    EXPECT_EQ(live.text, c.text);
    HeadlessWorldOptions o;
    o.dataDir = dir;
    HeadlessWorld w(o);
    ASSERT_TRUE(w.Start()) << w.error;
    EXPECT_EQ(LookOf(w), live);
  }
}

}  // namespace
}  // namespace farm
