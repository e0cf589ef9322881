#include "autoplay/autoplay.h"

#include <algorithm>
#include <cmath>

#include "autoplay/autoplay_animals.h"
#include "autoplay/autoplay_factory.h"
#include "autoplay/autoplay_report.h"
#include "autoplay/run_timeline.h"
#include "autoplay/autoplay_tutorial.h"
#include "autoplay/autoplay_upgrades.h"
#include "characters/player.h"
#include "characters/player_port.h"
#include "core/game_manager.h"
#include "stage/game_play_manager.h"
#include "core/time_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/nav/nav_mesh_system.h"
#include "stage/facility.h"
#include "stage/stage.h"
#include "stage/stage_init_gold.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "stage/storage_level_unlock.h"

namespace farm {

namespace {

float GroundDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Shown(const eng::Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

int CurrentStageNo() { return UserDataManager::instance()->StageNo(); }

// Objects of other stages are behind a gate: out of reach.
bool OnCurrentStage(const StageObjectBase* o) {
  const Stage* s = o ? o->GetStage() : nullptr;
  return !s || s->GetStageNo() == 0 || s->GetStageNo() == CurrentStageNo();
}

// With nothing to buy, a lock or bay gets gold once this share of it is saved.
constexpr double kTopUpShare = 0.25;

bool PadUsable(const StageObjectContact* pad) { return Shown(pad) && pad->enabled(); }

bool Avoided(const BotGoal& g, const std::vector<BotGoal>& avoid) {
  for (const BotGoal& a : avoid)
    if (a.SameAs(g)) return true;
  return false;
}

// Every lock and bay on the current stage whose pad takes gold now, as a goal.
template <class Fn>
void ForEachPayable(eng::Scene& scene, Fn&& fn) {
  for (Facility* f : scene.FindObjectsOfType<Facility>()) {
    if (f->IsUnlock() || !OnCurrentStage(f)) continue;
    StageObjectLock* lock = f->GetLock();
    if (!lock || !lock->IsLockPriceState() || !PadUsable(lock->contact.get())) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::PayLock;
    g.index = f->GetObjectIndex();
    g.price = std::max(0, lock->unlockPrice);
    g.point = lock->contact->transform()->position();
    g.target = f;
    fn(g);
  }
  for (StorageLevel* bay : scene.FindObjectsOfType<StorageLevel>()) {
    if (bay->state() != StorageLevel::State::Wait || !bay->priceUnlock || !PadUsable(bay->contact.get())) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::PayBay;
    g.index = bay->objectIndex;
    g.level = bay->lv;
    g.price = std::max(0, bay->unlockPrice);
    g.point = bay->contact->transform()->position();
    g.target = bay;
    fn(g);
  }
}

}  // namespace

std::string BotGoal::Describe() const {
  switch (kind) {
    case Kind::CollectGold: return "collect " + std::to_string(index);
    case Kind::PayLock: return (topUp ? "top up " : "pay ") + std::to_string(index);
    case Kind::PayBay: return (topUp ? "top up bay " : "bay ") + std::to_string(index) + "/" + std::to_string(level);
    case Kind::CollectDrop: return "pick up gold";
    case Kind::TakeProducts: return "take products";
    case Kind::CarryProducts: return "unload at " + std::to_string(index);
    case Kind::Sell: return "sell at " + std::to_string(index);
    case Kind::None: break;
    case Kind::Hire:
    case Kind::Upgrade: return bot::DescribeUpgradeGoal(*this);
    default: return DescribeAnimalGoal(*this);
  }
  return "none";
}

// ---------------------------------------------------------------- planner

BotGoal BotPlanner::Next(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid) {
  // The guide first: follow its marker.
  if (bot::TutorialRunning()) return bot::NextTutorialGoal(scene, from, avoid);
  BotGoal best;
  float bestDist = 0;

  // Free gold first, nearest first.
  for (StageInitGold* pile : scene.FindObjectsOfType<StageInitGold>()) {
    if (pile->complete || !OnCurrentStage(pile)) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::CollectGold;
    g.index = pile->GetObjectIndex();
    g.point = pile->transform()->position();
    g.target = pile;
    if (Avoided(g, avoid)) continue;
    const float d = GroundDistance(from, g.point);
    if (!best.valid() || d < bestDist) {
      best = g;
      bestDist = d;
    }
  }
  if (best.valid()) return best;
  if (BotGoal g = bot::NextFirstHire(scene, from, gold, avoid); g.valid()) return g;
  // Gold on the floor and goods in hand first; standing at the counter waits
  // for what the gold covers now, or with workers filling the counter the
  // farm would never open further.
  const BotGoal factory = bot::NextFactoryGoal(scene, from, avoid);
  if (factory.valid() && factory.kind != BotGoal::Kind::Sell) return factory;

  // Then the cheapest lock or bay the gold covers; the nearer one on a tie.
  BotGoal cheapest;  // what the gold is saved for when it covers nothing
  auto consider = [&](BotGoal g) {
    if (Avoided(g, avoid)) return;
    if (g.price > gold) {
      if (g.NeedsGold() && g.kind != BotGoal::Kind::BuyAnimal && (!cheapest.valid() || g.price < cheapest.price))
        cheapest = g;
      return;
    }
    const float d = GroundDistance(from, g.point);
    if (!best.valid() || g.price < best.price || (g.price == best.price && d < bestDist)) {
      best = g;
      bestDist = d;
    }
  };
  ForEachPayable(scene, consider);
  if (BotGoal g = bot::NextUpgradeGoal(scene, from, gold, avoid); g.valid()) consider(g);
  // A lock the gold covers comes first (opening the farm does most); else
  // animals compete with the rest, as a gate may ask for a herd and an
  // upgrade is always on offer somewhere.
  if (best.kind != BotGoal::Kind::PayLock)
    if (BotGoal g = NextAnimalPurchase(scene, from, gold, avoid); g.valid()) consider(g);
  // Nothing covered: pour a good share of what is saved into the next lock,
  // as a player walking past its pad does; the farmer levels up on the way.
  if (!best.valid() && cheapest.valid() && gold >= cheapest.price * kTopUpShare) {
    best = cheapest;
    best.topUp = true;
  }
  if (!best.valid()) best = factory;
  if (!best.valid()) best = NextAnimalGoal(scene, from, gold, avoid);
  return best;
}

bool BotPlanner::Done(const BotGoal& goal) {
  if (bot::IsUpgradeGoal(goal)) return bot::UpgradeGoalDone(goal);
  if (IsAnimalGoal(goal)) return AnimalGoalDone(goal);
  if (!goal.NeedsGold() && goal.kind != BotGoal::Kind::CollectGold) return bot::FactoryGoalDone(goal);
  eng::Component* t = goal.target.get();
  switch (goal.kind) {
    case BotGoal::Kind::CollectGold: {
      auto* pile = dynamic_cast<StageInitGold*>(t);
      return !pile || pile->complete;
    }
    case BotGoal::Kind::PayLock: {
      auto* f = dynamic_cast<Facility*>(t);
      return f && f->IsUnlock();
    }
    case BotGoal::Kind::PayBay: {
      auto* bay = dynamic_cast<StorageLevel*>(t);
      return bay && bay->state() == StorageLevel::State::Working;
    }
    default: break;
  }
  return true;
}

bool BotPlanner::Open(const BotGoal& goal) {
  if (bot::IsUpgradeGoal(goal)) return bot::UpgradeGoalOpen(goal);
  if (IsAnimalGoal(goal)) return AnimalGoalOpen(goal);
  if (!goal.NeedsGold() && goal.kind != BotGoal::Kind::CollectGold) return bot::FactoryGoalOpen(goal);
  eng::Component* t = goal.target.get();
  if (!Shown(t)) return false;
  switch (goal.kind) {
    case BotGoal::Kind::CollectGold: return true;
    case BotGoal::Kind::PayLock: {
      auto* f = dynamic_cast<Facility*>(t);
      StageObjectLock* lock = f ? f->GetLock() : nullptr;
      return lock && lock->IsLockPriceState() && PadUsable(lock->contact.get());
    }
    case BotGoal::Kind::PayBay: {
      auto* bay = dynamic_cast<StorageLevel*>(t);
      return bay && bay->priceUnlock && bay->state() == StorageLevel::State::Wait;
    }
    default: break;
  }
  return false;
}

// ---------------------------------------------------------------- the bot

Autoplay* Autoplay::Create(eng::Scene& scene) {
  if (Autoplay* a = Find(scene)) return a;
  AddRunRecorder(scene);
  return scene.Create("Autoplay")->AddComponent<Autoplay>();
}

Autoplay* Autoplay::Find(eng::Scene& scene) { return scene.FindObjectOfType<Autoplay>(); }

double Autoplay::Now() const { return TimeManager::instance()->GetScaledGameTime(); }

void Autoplay::Note(const std::string& what, bool keep) { log_.Add(Now(), what, keep); }

// A person who sees the farm stop growing notices; the log says when, and
// once more when it grows again.
void Autoplay::WatchProgress() {
  const RunTimeline* tl = FindRunTimeline(scene());
  if (!tl) return;
  const double stuck = tl->stuckFor();
  if (!stuckSaid_ && stuck >= stuckNotice) {
    stuckSaid_ = true;
    Note("stuck: no new level, unlock or purchase for " + std::to_string(static_cast<int>(stuck)) + " s", true);
  } else if (stuckSaid_ && stuck < stuckNotice) {
    stuckSaid_ = false;
    Note("growing again", true);
  }
}

void Autoplay::Still() { eng::Input::SetJoystickOverride(true, eng::Vec2(0)); }

void Autoplay::OnDisable() { eng::Input::SetJoystickOverride(false); }

void Autoplay::Steer(const eng::Vec3& from, const eng::Vec3& to) {
  eng::Vec3 d = to - from;
  d.y = 0;
  const float len = glm::length(d);
  if (len < 1e-4f) {
    Still();
    return;
  }
  d /= len;
  if (Now() < sidestepUntil_) d = eng::Vec3(d.z, 0, -d.x) * static_cast<float>(sidestepSign_);
  // The stick is read relative to the camera's heading: undo it.
  const float yaw = Player::CameraYaw() * eng::kDeg2Rad;
  const float c = std::cos(yaw), s = std::sin(yaw);
  eng::Input::SetJoystickOverride(true, eng::Vec2(d.x * c - d.z * s, d.x * s + d.z * c));
}

void Autoplay::Plan(const eng::Vec3& from) {
  path_.clear();
  corner_ = 0;
  lastPlan_ = Now();
  if (scene())
    if (eng::NavMeshSystem* nav = scene()->GetSystem<eng::NavMeshSystem>())
      if (const eng::NavMesh* mesh = nav->mesh())
        if (mesh->FindPath(from, aim_, path_) == eng::NavPathStatus::Invalid) path_.clear();
  // The pad itself is the last point, wherever the mesh ends.
  if (path_.empty() || GroundDistance(path_.back(), aim_) > arriveRadius) path_.push_back(aim_);
}

// A pad starts taking gold when the farmer steps onto it, so one already
// stood on (a top-up ran dry there, then gold came in) needs stepping off.
void Autoplay::StepOff(const eng::Vec3& at) {
  steppedOff_ = true;
  phaseStart_ = Now();
  const eng::NavMesh* mesh = nullptr;
  if (scene())
    if (eng::NavMeshSystem* nav = scene()->GetSystem<eng::NavMeshSystem>()) mesh = nav->mesh();
  const eng::Vec3 ways[] = {{0, 0, -1}, {0, 0, 1}, {-1, 0, 0}, {1, 0, 0}};
  aim_ = goal_.point + ways[0] * stepOffDistance;
  for (const eng::Vec3& w : ways) {
    const eng::Vec3 p = goal_.point + w * stepOffDistance;
    if (!mesh || mesh->IsOnMesh(p)) {
      aim_ = p;
      break;
    }
  }
  phase_ = Phase::Walk;
  Plan(at);
}

void Autoplay::Update() {
  if (!GameManager::instance()->loadCompleted()) return;
  Player* p = MyPlayer();
  if (!p) return;
  // Rewards the HUD offers are taken between goals, as a person would.
  if (scene()) {
    const int claimed = rewards_.missionsClaimed(), gold = rewards_.freeGoldTaken();
    const bool busy = rewards_.Step(*scene(), Now(), phase_ != Phase::Wait && !bot::TutorialRunning() && !p->IsInputStop());
    if (rewards_.missionsClaimed() != claimed) Note("claim mission rewards");
    if (rewards_.freeGoldTaken() != gold) Note("take free gold");
    if (busy) {
      Still();
      return;
    }
  }
  // An open popup is read and closed before anything else, but for the
  // panel the current goal is buying in.
  if (scene() && popups_.Step(*scene(), Now(), bot::UpgradeGoalUsesPanel(goal_))) {
    Still();
    return;
  }
  // A camera flight has the farmer; a person would wait for it too.
  if (p->IsInputStop()) {
    Still();
    return;
  }
  WatchProgress();
  for (size_t i = 0; i < avoid_.size();)
    if (avoid_[i].until <= Now()) avoid_.erase(avoid_.begin() + static_cast<long>(i));
    else ++i;
  switch (phase_) {
    case Phase::Think: Think(p); break;
    case Phase::Walk: Walk(p); break;
    case Phase::Wait: Wait(p); break;
  }
}

void Autoplay::Think(Player* p) {
  Still();
  if (Now() < nextThink_ || !scene()) return;
  avoidGoals_.clear();
  for (const Avoid& a : avoid_) avoidGoals_.push_back(a.goal);
  const int gold = UserDataManager::instance()->Gold();
  goal_ = BotPlanner::Next(*scene(), p->GetPosition(), gold, avoidGoals_);
  if (!goal_.valid()) {
    nextThink_ = Now() + thinkInterval;
    return;
  }
  Note("go " + goal_.Describe());
  aim_ = goal_.point;
  steppedOff_ = false;
  phase_ = Phase::Walk;
  phaseStart_ = Now();
  progressFrom_ = p->GetPosition();
  progressAt_ = Now();
  sidestepUntil_ = 0;
  Plan(p->GetPosition());
  Walk(p);
}

void Autoplay::Walk(Player* p) {
  if (BotPlanner::Done(goal_)) return Finish();
  if (!BotPlanner::Open(goal_)) return GiveUp("gone");
  if (Now() - phaseStart_ > walkTimeout) return GiveUp("no way there");
  const eng::Vec3 at = p->GetPosition();
  if (GroundDistance(at, aim_) <= arriveRadius) {
    if (GroundDistance(aim_, goal_.point) > arriveRadius) {  // stepped off: back onto the pad
      aim_ = goal_.point;
      Plan(at);
      return;
    }
    Still();
    phase_ = Phase::Wait;
    phaseStart_ = Now();
    return;
  }
  if (Now() - lastPlan_ > replanInterval) Plan(at);
  while (corner_ + 1 < path_.size() && GroundDistance(at, path_[corner_]) <= arriveRadius) ++corner_;
  // Stuck against something: step aside for a moment, then look again.
  if (Now() - progressAt_ >= 1.0) {
    if (GroundDistance(at, progressFrom_) < 0.3f && Now() >= sidestepUntil_) {
      sidestepSign_ = -sidestepSign_;
      sidestepUntil_ = Now() + 0.7;
      lastPlan_ = -1e9;
    }
    progressFrom_ = at;
    progressAt_ = Now();
  }
  Steer(at, path_[std::min(corner_, path_.size() - 1)]);
}

void Autoplay::Wait(Player* p) {
  Still();
  if (BotPlanner::Done(goal_)) return Finish();
  if (!BotPlanner::Open(goal_)) return GiveUp("gone");
  if (bot::IsUpgradeGoal(goal_) && scene()) bot::UpgradeGoalWait(*scene(), goal_);
  if (GroundDistance(p->GetPosition(), goal_.point) > arriveRadius * 3) {
    phase_ = Phase::Walk;
    phaseStart_ = Now();
    Plan(p->GetPosition());
    return;
  }
  const int gold = UserDataManager::instance()->Gold();
  if (goal_.NeedsGold() && gold > 0 && !p->IsGoldUsing() && !steppedOff_ && Now() - phaseStart_ > padRetry)
    return StepOff(p->GetPosition());
  if (goal_.NeedsGold() && gold <= 0 && !p->IsGoldUsing() && Now() - phaseStart_ > 1.0)
    return goal_.topUp ? Finish() : GiveUp("out of gold");
  if (Now() - phaseStart_ > waitTimeout) return GiveUp("waited too long");
}

void Autoplay::Finish() {
  Note("done " + goal_.Describe());
  ++done_;
  goal_ = BotGoal{};
  phase_ = Phase::Think;
  nextThink_ = 0;
  Still();
}

void Autoplay::GiveUp(const char* why) {
  Note("give up " + goal_.Describe() + ": " + why);
  ++givenUp_;
  avoid_.push_back({goal_, Now() + avoidTime});
  goal_ = BotGoal{};
  phase_ = Phase::Think;
  nextThink_ = Now() + thinkInterval;
  Still();
}

}  // namespace farm
