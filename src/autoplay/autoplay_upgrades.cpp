#include "autoplay/autoplay_upgrades.h"

#include <algorithm>
#include <cmath>

#include "autoplay/autoplay_ui.h"
#include "autoplay/kept_lookup.h"
#include "characters/player.h"
#include "characters/player_port.h"
#include "characters/worker_center.h"
#include "core/time_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "stage/player_facility_contact.h"
#include "stage/player_upgrade_center.h"
#include "stage/stage.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popup_player_upgrade.h"
#include "ui/ui_popup_worker_center.h"

namespace farm {
namespace bot {

namespace {

// A panel that has not opened this long after arriving on the mat: step off and back.
constexpr double kPanelWait = 1.5;
// A tap that changed nothing is tried again after this long, at most this often.
constexpr double kRetapTime = 1.5;
constexpr int kMaxTaps = 3;
// The panel a hire closes comes back after the camera; don't wait for it longer.
constexpr double kReopenWait = 4.0;
constexpr float kStepOff = 3.0f;

float Ground(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Avoided(const BotGoal& g, const std::vector<BotGoal>& avoid) {
  for (const BotGoal& a : avoid)
    if (a.SameAs(g)) return true;
  return false;
}

double Now() { return TimeManager::instance()->GetScaledGameTime(); }

bool OnFarmersStage(const StageObjectBase* o) {
  const Stage* s = o->GetStage();
  return !s || s->GetStageNo() == 0 || s->GetStageNo() == UserDataManager::instance()->StageNo();
}

PlayerFacilityContact* Mat(const eng::Component* c) {
  return c ? c->gameObject()->GetComponentInChildren<PlayerFacilityContact>() : nullptr;
}

// The record's figure the purchase raises.
int Figure(const BotGoal& g) {
  const UserDataManager* udm = UserDataManager::instance();
  switch (static_cast<Purchase>(g.level)) {
    case Purchase::Hire: return udm->GetWorkerAmount(g.index);
    case Purchase::WorkerCapacity: {
      auto rec = udm->GetWorkerCenterInfo(g.index);
      return rec ? rec->capacityLv : 0;
    }
    case Purchase::WorkerSpeed: {
      auto rec = udm->GetWorkerCenterInfo(g.index);
      return rec ? rec->speedLv : 0;
    }
    case Purchase::PlayerCarry: return udm->FeedCapLv();
    case Purchase::PlayerSpeed: return udm->SpeedLv();
  }
  return 0;
}

// What the purchase costs now; `ok` false when it is not on offer.
int Price(const BotGoal& g, bool& ok) {
  ok = false;
  const eng::Component* t = g.target.get();
  if (auto* c = dynamic_cast<const WorkerCenter*>(t)) {
    const Purchase p = static_cast<Purchase>(g.level);
    const WorkerOffer o = p == Purchase::Hire ? c->GetHireOffer() : p == Purchase::WorkerCapacity ? c->GetCapacityOffer() : c->GetSpeedOffer();
    ok = o.available && c->IsUnlock();
    return o.price;
  }
  if (auto* c = dynamic_cast<const PlayerUpgradeCenter*>(t)) {
    const PlayerUpgradeOffer o =
        static_cast<Purchase>(g.level) == Purchase::PlayerCarry ? c->GetFeedCapacityOffer() : c->GetSpeedOffer();
    ok = o.available && c->IsUnlock();
    return o.price;
  }
  return 0;
}

BotGoal Make(eng::Component* centre, int index, Purchase what) {
  BotGoal g;
  PlayerFacilityContact* mat = Mat(centre);
  if (!mat) return g;
  g.kind = what == Purchase::Hire ? BotGoal::Kind::Hire : BotGoal::Kind::Upgrade;
  g.index = index;
  g.level = static_cast<int>(what);
  g.point = mat->transform()->position();
  g.target = centre;
  g.from = Figure(g);
  bool ok = false;
  g.price = Price(g, ok);
  if (!ok) return BotGoal{};
  return g;
}

// Where the panel's button for the purchase is.
const char* ButtonPath(Purchase p) {
  switch (p) {
    case Purchase::Hire: return "Hire/Buy";
    case Purchase::WorkerCapacity: return "Capacity/Buy";
    case Purchase::WorkerSpeed: return "Speed/Buy";
    case Purchase::PlayerCarry: return "FeedCapacity/Buy";
    case Purchase::PlayerSpeed: return "Speed/Buy";
  }
  return "";
}

// The bot's progress through one purchase, and what it bought over the run.
class UpgradeSteps : public eng::Component {
 public:
  enum class Step { Approach, SteppedOff, Tap, Close, Done, Failed };
  BotGoal goal;
  Step step = Step::Approach;
  double since = 0;    // when the step began (or the last tap)
  int taps = 0;
  eng::Vec3 mat{0};
  double lastCall = -1e9;  // a gap means the bot was walking in between
  int hires = 0, upgrades = 0;

  static UpgradeSteps* Find(eng::Scene& scene) {
    static eng::Ref<UpgradeSteps> kept;
    return FindKept(scene, kept);
  }
  static UpgradeSteps* Of(eng::Scene& scene) {
    if (UpgradeSteps* s = Find(scene)) return s;
    scene.Create("BotUpgrades")->AddComponent<UpgradeSteps>();
    return Find(scene);
  }
  // The steps of `g` (a new goal starts over).
  void Track(const BotGoal& g) {
    if (goal.valid() && goal.SameAs(g) && goal.from == g.from && goal.target.get() == g.target.get()) return;
    goal = g;
    step = Step::Approach;
    since = Now();
    taps = 0;
    mat = g.point;
  }
  bool Tracks(const BotGoal& g) const { return goal.valid() && goal.SameAs(g) && goal.from == g.from; }
};

struct Snapshot {
  int hires = 0, upgrades = 0;
};
Snapshot& Saved() {
  static Snapshot s;
  return s;
}

UIPopupManager* Popups() {
  UIManager* ui = UIManager::Find();
  return ui ? ui->GetPopupManager() : nullptr;
}

// The goal's panel, when it is open for the goal's centre.
UIPopup* OpenPanel(const BotGoal& g) {
  UIPopupManager* pm = Popups();
  if (!pm) return nullptr;
  if (UIPopupWorkerCenter* p = pm->Pop_WorkerCenter.get(); p && p->center.get() == g.target.get() && pm->IsOpen(p)) return p;
  if (UIPopupPlayerUpgradeCenter* p = pm->Pop_PlayerUpgrade.get(); p && p->facility.get() == g.target.get() && pm->IsOpen(p))
    return p;
  return nullptr;
}

// Every purchase on offer at the farmer's stage, through `fn(goal)`.
template <class Fn>
void ForEachOffer(eng::Scene& scene, Fn fn) {
  for (WorkerCenter* c : scene.FindObjectsOfType<WorkerCenter>()) {
    if (!c->IsUnlock() || c->GetWorkerType() == WorkerType::None || !OnFarmersStage(c)) continue;
    for (Purchase p : {Purchase::Hire, Purchase::WorkerCapacity, Purchase::WorkerSpeed})
      if (BotGoal g = Make(c, c->GetObjectIndex(), p); g.valid()) fn(g, c);
  }
  for (PlayerUpgradeCenter* c : scene.FindObjectsOfType<PlayerUpgradeCenter>()) {
    if (!c->IsUnlock() || !OnFarmersStage(c)) continue;
    for (Purchase p : {Purchase::PlayerCarry, Purchase::PlayerSpeed})
      if (BotGoal g = Make(c, c->GetObjectIndex(), p); g.valid()) fn(g, nullptr);
  }
}

// What the cheapest lock the farmer could pay into next costs (0 with none):
// the gold kept back for it.
int NextLockPrice(eng::Scene& scene) {
  int cheapest = 0;
  for (Facility* f : scene.FindObjectsOfType<Facility>()) {
    if (f->IsUnlock() || !OnFarmersStage(f)) continue;
    const StageObjectLock* lock = f->GetLock();
    const StageObjectContact* pad = lock ? lock->contact.get() : nullptr;
    if (!lock || !lock->IsLockPriceState() || !pad || !pad->gameObject()->activeInHierarchy() || !pad->enabled()) continue;
    const int price = std::max(0, lock->unlockPrice);
    if (cheapest == 0 || price < cheapest) cheapest = price;
  }
  return cheapest;
}

}  // namespace

BotGoal NextFirstHire(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid) {
  BotGoal best;
  float bestDist = 0;
  ForEachOffer(scene, [&](const BotGoal& g, const WorkerCenter* c) {
    // The centre's own first worker came with it; the first bought one is "early".
    if (!c || g.level != static_cast<int>(Purchase::Hire) || c->GetWorkerCount() >= 2) return;
    if (g.price > gold || Avoided(g, avoid)) return;
    const float d = Ground(from, g.point);
    if (!best.valid() || d < bestDist) {
      best = g;
      bestDist = d;
    }
  });
  return best;
}

BotGoal NextUpgradeGoal(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid) {
  BotGoal best;
  float bestDist = 0;
  // Upgrades are paid from what is left over after the next lock: opening
  // the farm comes first.
  gold -= NextLockPrice(scene);
  ForEachOffer(scene, [&](const BotGoal& g, const WorkerCenter* c) {
    // A worker upgrade helps only a centre that has workers.
    if (c && g.level != static_cast<int>(Purchase::Hire) && c->GetWorkerCount() == 0) return;
    if (g.price > gold || Avoided(g, avoid)) return;
    const float d = Ground(from, g.point);
    if (!best.valid() || g.price < best.price || (g.price == best.price && d < bestDist)) {
      best = g;
      bestDist = d;
    }
  });
  return best;
}

bool IsUpgradeGoal(const BotGoal& goal) { return goal.kind == BotGoal::Kind::Hire || goal.kind == BotGoal::Kind::Upgrade; }

bool UpgradeGoalDone(const BotGoal& goal) {
  eng::Component* t = goal.target.get();
  if (!t) return true;
  UpgradeSteps* s = UpgradeSteps::Find(*t->scene());
  return s && s->Tracks(goal) && s->step == UpgradeSteps::Step::Done;
}

bool UpgradeGoalOpen(const BotGoal& goal) {
  eng::Component* t = goal.target.get();
  if (!t || !t->gameObject()->activeInHierarchy()) return false;
  if (UpgradeSteps* s = UpgradeSteps::Find(*t->scene()); s && s->Tracks(goal)) {
    if (s->step == UpgradeSteps::Step::Failed) return false;
    // Bought: the gold is gone, what is left is closing the panel.
    if (s->step == UpgradeSteps::Step::Close || s->step == UpgradeSteps::Step::Done) return true;
  }
  if (Figure(goal) != goal.from) return true;
  bool ok = false;
  const int price = Price(goal, ok);
  return ok && price <= UserDataManager::instance()->Gold();
}

std::string DescribeUpgradeGoal(const BotGoal& goal) {
  static constexpr const char* kNames[] = {"hire", "worker carry", "worker speed", "carry", "speed"};
  const int i = goal.level >= 0 && goal.level <= 4 ? goal.level : 0;
  return std::string(kNames[i]) + " at " + std::to_string(goal.index);
}

void UpgradeGoalWait(eng::Scene& scene, BotGoal& goal) {
  UpgradeSteps* s = UpgradeSteps::Of(scene);
  s->Track(goal);
  UITap* finger = UITap::Of(scene);
  UIPopup* panel = OpenPanel(goal);
  const double now = Now();
  if (now - s->lastCall > 0.1) s->since = now;
  s->lastCall = now;
  using Step = UpgradeSteps::Step;
  switch (s->step) {
    case Step::Approach:
      if (panel) {
        s->step = Step::Tap;
        s->since = now - kRetapTime;
      } else if (now - s->since > kPanelWait) {
        // The panel opens on stepping onto the mat: off it and back.
        const eng::Component* c = goal.target.get();
        eng::Vec3 away = s->mat - c->transform()->position();
        away.y = 0;
        const float len = std::sqrt(away.x * away.x + away.z * away.z);
        away = len > 1e-3f ? away / len : eng::Vec3(0, 0, -1);
        goal.point = s->mat + away * kStepOff;
        s->goal.point = goal.point;
        s->step = Step::SteppedOff;
        s->since = now;
      }
      break;
    case Step::SteppedOff:
      // The bot stands at the point off the mat now; back onto it.
      goal.point = s->mat;
      s->goal.point = s->mat;
      s->step = Step::Approach;
      s->since = now;
      break;
    case Step::Tap:
      if (Figure(goal) != goal.from) {
        if (goal.kind == BotGoal::Kind::Hire) ++s->hires;
        else ++s->upgrades;
        s->step = Step::Close;
        s->since = now;
        break;
      }
      if (!panel) {
        s->step = Step::Approach;
        s->since = now;
        break;
      }
      if (finger->busy() || now - s->since < kRetapTime) break;
      if (s->taps >= kMaxTaps) {
        s->step = Step::Failed;
        break;
      }
      if (eng::GameObject* b = UITap::FindButton(panel->gameObject(), ButtonPath(static_cast<Purchase>(goal.level))))
        finger->Tap(b);
      ++s->taps;
      s->since = now;
      break;
    case Step::Close:
      if (!panel) {
        // A hire closes the panel for the camera and opens it again after.
        if (goal.kind != BotGoal::Kind::Hire || now - s->since > kReopenWait) s->step = Step::Done;
        break;
      }
      if (!finger->busy())
        if (eng::GameObject* close = UITap::FindButton(panel->gameObject(), "Close")) finger->Tap(close);
      break;
    case Step::Done:
    case Step::Failed: break;
  }
}

bool UpgradeGoalUsesPanel(const BotGoal& goal) { return IsUpgradeGoal(goal) && OpenPanel(goal) != nullptr; }

void CaptureUpgradeSnapshot(eng::Scene* scene) {
  const UpgradeSteps* s = scene ? scene->FindObjectOfType<UpgradeSteps>(true) : nullptr;
  Saved() = s ? Snapshot{s->hires, s->upgrades} : Snapshot{};
}

std::string UpgradeReportFields(eng::Scene* scene) {
  const UpgradeSteps* s = scene ? scene->FindObjectOfType<UpgradeSteps>(true) : nullptr;
  const Snapshot n = s ? Snapshot{s->hires, s->upgrades} : Saved();
  return "\"hires\": " + std::to_string(n.hires) + ", \"upgrades\": " + std::to_string(n.upgrades);
}

}  // namespace bot
}  // namespace farm
