#pragma once
// The autoplay bot: plays the farm through the joystick only, as a person
// would. A small planner picks the next goal from what is on screen (the
// starting gold, the cheapest lock or storage bay it can afford), the bot
// walks there and waits until the goal is met or given up. New kinds of goal
// join the planner; walking and waiting stay the same.
#include <string>
#include <vector>

#include "autoplay/autoplay_missions.h"
#include "autoplay/autoplay_popups.h"
#include "autoplay/bot_log.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class Scene;
}

namespace farm {

class Player;

struct BotGoal {
  enum class Kind { None, CollectGold, PayLock, PayBay, CollectDrop, TakeProducts, CarryProducts, Sell, FetchFeed, FillBucket, BuyAnimal, Hire, Upgrade };
  Kind kind = Kind::None;
  int index = 0;             // stage-object index (gold pile, facility; a bay's owner)
  int level = 0;             // a bay's number
  int price = 0;             // what is left to pay when chosen
  int from = 0;              // a count the goal raises (animals owned when chosen)
  bool topUp = false;        // pays what the gold covers into a lock or bay it cannot buy yet
  eng::Vec3 point{0};        // where to stand
  eng::Ref<eng::Component> target;

  bool valid() const { return kind != Kind::None; }
  bool NeedsGold() const { return kind == Kind::PayLock || kind == Kind::PayBay || kind == Kind::BuyAnimal; }
  // "collect 1001", "pay 1002", "bay 1003/2".
  std::string Describe() const;
  bool SameAs(const BotGoal& o) const { return kind == o.kind && index == o.index && level == o.level; }
};

// Picks goals from the scene. Only what the player could see and reach counts:
// objects shown on the current stage.
class BotPlanner {
 public:
  // The next goal for a farmer at `from` holding `gold`, skipping `avoid`.
  static BotGoal Next(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid);
  // The goal has been reached (gold taken, lock or bay open) or is gone.
  static bool Done(const BotGoal& goal);
  // The goal can still be worked at (still shown, still payable).
  static bool Open(const BotGoal& goal);
};

class Autoplay : public eng::Component {
 public:
  enum class Phase { Think, Walk, Wait };

  float arriveRadius = 0.3f;     // close enough to a point
  float waitTimeout = 25.0f;     // give up standing at a goal after this long
  float avoidTime = 30.0f;       // a goal given up is skipped this long
  float thinkInterval = 0.5f;    // idle re-planning
  float replanInterval = 1.0f;   // path refresh while walking
  float walkTimeout = 40.0f;     // give up walking to a goal
  float stuckNotice = 180.0f;    // says so once the farm has not grown this long
  float padRetry = 2.0f;         // on a pad that takes no gold this long, step off and on again
  float stepOffDistance = 2.5f;  // how far that step goes

  using LogEntry = BotLogEntry;

  // Adds the bot to the scene (one object, "Autoplay").
  static Autoplay* Create(eng::Scene& scene);
  static Autoplay* Find(eng::Scene& scene);

  void Update() override;
  void OnDisable() override;

  Phase phase() const { return phase_; }
  const BotGoal& goal() const { return goal_; }
  int goalsDone() const { return done_; }
  int goalsGivenUp() const { return givenUp_; }
  const std::vector<LogEntry>& log() const { return log_.Entries(); }
  const BotRewardTaker& rewards() const { return rewards_; }

 private:
  void Think(Player* p);
  void Walk(Player* p);
  void Wait(Player* p);
  void Steer(const eng::Vec3& from, const eng::Vec3& to);
  void Still();
  void Plan(const eng::Vec3& from);
  void StepOff(const eng::Vec3& at);
  void GiveUp(const char* why);
  void Finish();
  void WatchProgress();
  void Note(const std::string& what, bool keep = false);
  double Now() const;

  Phase phase_ = Phase::Think;
  BotPopupCloser popups_;
  BotRewardTaker rewards_;
  BotGoal goal_;
  // Where the farmer walks: the goal's point, or a step off its pad first.
  eng::Vec3 aim_{0};
  bool steppedOff_ = false;
  std::vector<eng::Vec3> path_;
  size_t corner_ = 0;
  double phaseStart_ = 0;
  double lastPlan_ = -1e9;
  double nextThink_ = 0;
  // Stuck detection: progress over the last second, and a sidestep when none.
  eng::Vec3 progressFrom_{0};
  double progressAt_ = 0;
  double sidestepUntil_ = 0;
  int sidestepSign_ = 1;
  struct Avoid {
    BotGoal goal;
    double until;
  };
  std::vector<Avoid> avoid_;
  std::vector<BotGoal> avoidGoals_;  // scratch for the planner
  BotLog log_;
  int done_ = 0;
  int givenUp_ = 0;
  bool stuckSaid_ = false;
};

}  // namespace farm
