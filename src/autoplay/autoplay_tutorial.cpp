/*
 * Chooses the bot's next goal during the tutorial and keeps the tutorial's step times for the
 * report. The goal comes from the position of the marker the tutorial shows: the scene is searched
 * for an object under it, and the kind of object decides the goal. When the marker gives no usable
 * goal, the factory chores and then the animal chores are asked. Step times are read from the live
 * manager, or from a static copy captured before the scene goes away.
 */
#include "autoplay/autoplay_tutorial.h"

#include <cmath>
#include <cstdio>

#include "animals/animal_buy_board.h"
#include "animals/animal_house.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "autoplay/autoplay_animals.h"
#include "autoplay/autoplay_factory.h"
#include "characters/player.h"
#include "characters/player_port.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_storage.h"
#include "factory/gold_drop.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "progression/tutorial_manager.h"
#include "stage/facility.h"
#include "stage/facility_barn.h"
#include "stage/stage_init_gold.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "stage/storage_feed_level.h"

namespace farm {
namespace bot {

namespace {

// The marker floats straight over what it points at.
constexpr float kUnderMarker = 1.0f;

// Distance on the ground plane only. Height is left out because the marker hangs above its object
// and would otherwise seem far from it.
float Ground(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Shown(const eng::Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

// For a marker at (4, 3, 7) and an object at (4.3, 0, 7.4) the ground distance is 0.5, within the
// limit of 1, so the object counts as marked. Inactive objects do not.
bool Under(const eng::GameObject* go, const eng::Vec3& marker) {
  return go && go->activeInHierarchy() && Ground(go->transform()->position(), marker) <= kUnderMarker;
}

// Leaves it to SameAs whether two goals are the same, so a goal built anew each time can still
// match one on the avoid list.
bool Avoided(const BotGoal& g, const std::vector<BotGoal>& avoid) {
  for (const BotGoal& a : avoid)
    if (a.SameAs(g)) return true;
  return false;
}

eng::Vec3 Flat(eng::Vec3 p) {
  p.y = 0;
  return p;
}

// Feed from the barn's nearest bay; none when the barn has nothing yet.
BotGoal FetchFeed(eng::Scene& scene, const eng::Vec3& from) {
  // Takes the first barn in search order that is shown, unlocked and stocked; only the bay within
  // it is chosen by distance. The goal's target is the barn, while its point is the bay.
  for (FacilityBarn* b : scene.FindObjectsOfType<FacilityBarn>()) {
    // An empty barn is waited for, not given up.
    if (!Shown(b) || !b->IsUnlock() || b->currentAmount <= 0) continue;
    StorageFeedLevel* bay = b->GetNearestFeed(from);
    if (!bay) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::FetchFeed;
    g.index = b->GetObjectIndex();
    g.point = Flat(bay->transform()->position());
    g.target = b;
    return g;
  }
  return {};
}

// Products from a pen's stack onto the back.
BotGoal TakeFrom(AnimalProductStack* stack) {
  BotGoal g;
  // An empty or missing stack gives a default goal, which callers treat as nothing to do.
  // NearestStackWithProducts relies on this when it found no stack.
  if (!stack || stack->GetStackAmount() <= 0) return g;
  g.kind = BotGoal::Kind::TakeProducts;
  g.point = Flat(stack->transform()->position());
  g.target = stack;
  return g;
}

BotGoal NearestStackWithProducts(eng::Scene& scene, const eng::Vec3& from) {
  AnimalProductStack* best = nullptr;
  float bestDist = 0;
  for (AnimalProductStack* s : scene.FindObjectsOfType<AnimalProductStack>()) {
    if (s->GetStackAmount() <= 0 || !Shown(s)) continue;
    const float d = Ground(from, s->transform()->position());
    // The null test lets the first candidate in whatever its distance, so bestDist needs no large
    // starting value.
    if (!best || d < bestDist) {
      best = s;
      bestDist = d;
    }
  }
  return TakeFrom(best);
}

// What the place under the marker asks for.
BotGoal AtMarker(eng::Scene& scene, const eng::Vec3& from, const eng::Vec3& m) {
  Player* p = MyPlayer();
  if (!p) return {};
  for (GoldDummy* d : scene.FindObjectsOfType<GoldDummy>()) {
    // A drop still in flight is skipped, as is one already collected, so the bot walks only to
    // gold lying at its final place.
    if (!d->landed() || d->collected() || !Under(d->gameObject(), m)) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::CollectDrop;
    g.point = Flat(d->transform()->position());
    g.target = d;
    return g;
  }
  for (StageInitGold* pile : scene.FindObjectsOfType<StageInitGold>()) {
    if (pile->complete || !Under(pile->gameObject(), m)) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::CollectGold;
    g.index = pile->GetObjectIndex();
    g.point = Flat(pile->transform()->position());
    g.target = pile;
    return g;
  }
  for (Facility* f : scene.FindObjectsOfType<Facility>()) {
    StageObjectLock* lock = f->GetLock();
    StageObjectContact* pad = lock ? lock->contact.get() : nullptr;
    // The marker is compared with the lock's pad, not with the facility itself, and the pad is
    // also where the farmer is sent to stand.
    if (f->IsUnlock() || !pad || !Under(pad->gameObject(), m)) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::PayLock;
    g.index = f->GetObjectIndex();
    g.price = lock->unlockPrice;
    g.point = Flat(pad->transform()->position());
    g.target = f;
    return g;
  }
  for (StorageFeedLevel* bay : scene.FindObjectsOfType<StorageFeedLevel>())
    if (Under(bay->gameObject(), m) && p->CheckFeedAmount()) return FetchFeed(scene, from);
  for (FeedBucket* b : scene.FindObjectsOfType<FeedBucket>()) {
    // A marked bucket becomes two goals in turn: with no feed carried this yields the trip to the
    // barn, and a later call with feed on the back yields the filling itself. If the barn has
    // none, the result is no goal.
    if (!Under(b->gameObject(), m)) continue;
    // An empty hand goes to the barn first.
    if (p->GetFeedAmount() == 0) return FetchFeed(scene, from);
    auto* house = b->gameObject()->GetComponentInParent<AnimalHouse>();
    if (!house) return {};
    BotGoal g;
    g.kind = BotGoal::Kind::FillBucket;
    g.index = house->GetObjectIndex();
    g.point = PenFrontPoint(house, b);
    g.target = b;
    return g;
  }
  for (AnimalProductStack* s : scene.FindObjectsOfType<AnimalProductStack>())
    if (Under(s->gameObject(), m) && p->CheckAnimalProductAmount()) return TakeFrom(s);
  for (FactoryStorage* s : scene.FindObjectsOfType<FactoryStorage>()) {
    // The storage names its own object for the marker, and that is what is tested. The standing
    // place comes from StorageDropPoint instead.
    if (!Under(s->GetTutorialTarget(), m)) continue;
    // Nothing to unload yet: the products first.
    if (p->GetAnimalProductAmount() == 0) return NearestStackWithProducts(scene, from);
    BotGoal g;
    g.kind = BotGoal::Kind::CarryProducts;
    g.index = s->factory ? s->factory->GetObjectIndex() : 0;
    g.point = StorageDropPoint(*s);
    g.target = s;
    return g;
  }
  for (FactoryInventory* inv : scene.FindObjectsOfType<FactoryInventory>()) {
    if (!inv->sellPoint || !Under(inv->sellPoint.get(), m)) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::Sell;
    g.index = inv->factory ? inv->factory->GetObjectIndex() : 0;
    g.point = Flat(inv->sellPoint->transform()->position());
    g.target = inv;
    return g;
  }
  for (AnimalBuyBoard* b : scene.FindObjectsOfType<AnimalBuyBoard>()) {
    // A board without a contact is passed over, because the contact gives the point to stand on.
    if (!Under(b->gameObject(), m) || !b->contact) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::BuyAnimal;
    g.index = b->house ? b->house->GetObjectIndex() : 0;
    g.level = b->animalIndex;
    g.price = b->remainPrice;
    // Records how many of this animal are owned when the goal is made, next to the price still to
    // be paid.
    g.from = UserDataManager::instance()->GetAnimalAmount(b->animalIndex);
    g.point = Flat(b->contact->transform()->position());
    g.target = b;
    return g;
  }
  return {};
}

// The default doneAt of -1 stands for a tutorial that is not finished and becomes null in the
// report.
struct TutorialFigures {
  bool have = false;
  std::vector<TutorialManager::StepTime> steps;
  double doneAt = -1;
};

TutorialFigures& Saved() {
  static TutorialFigures f;
  return f;
}

std::string Seconds(double t) {
  char buf[32];
  std::snprintf(buf, sizeof(buf), "%.7g", t);
  return buf;
}

}  // namespace

bool TutorialRunning() {
  const TutorialManager* t = TutorialManager::Find();
  // Without a manager this is false, so a scene that has no tutorial counts as not running one.
  return t && t->StartTutorial();
}

BotGoal NextTutorialGoal(eng::Scene& scene, const eng::Vec3& from, const std::vector<BotGoal>& avoid) {
  const TutorialManager* t = TutorialManager::Find();
  if (const eng::GameObject* marker = t ? t->shownMarker() : nullptr) {
    BotGoal g = AtMarker(scene, from, marker->transform()->position());
    // A marker goal on the avoid list is passed over like an empty one, so the bot does chores
    // instead of returning at once to what it gave up.
    if (g.valid() && !Avoided(g, avoid)) return g;
  }
  // No marker, or nothing there to do yet: the chores that spend no gold.
  if (BotGoal g = NextFactoryGoal(scene, from, avoid); g.valid()) return g;
  // Asked last, and returned without a check: if this finds nothing either, the caller receives a
  // goal that is not valid.
  return NextAnimalGoal(scene, from, 0, avoid);
}

void CaptureTutorialSnapshot(eng::Scene* scene) {
  const TutorialManager* t = TutorialManager::Find();
  if (!t && scene) t = scene->FindObjectOfType<TutorialManager>(true);
  TutorialFigures& f = Saved();
  // Cleared before the null check, so when no manager is found the figures are empty and not those
  // of an earlier run.
  f = TutorialFigures{};
  if (!t) return;
  f.have = true;
  f.steps = t->finishedThisRun();
  f.doneAt = t->finishedAt();
}

void ClearTutorialSnapshot() { Saved() = TutorialFigures{}; }

// Returns two fields without enclosing braces, to be placed inside the report's object. The
// recorded list decides which steps appear and in what order; the times only add to it. With steps
// 1 and 2 recorded and only step 2 timed, at 31.5, step 1 gets a null time and step 2 gets 31.5.
std::string TutorialReportFields(const std::vector<int>& recorded) {
  const TutorialManager* t = TutorialManager::Find();
  const TutorialFigures& saved = Saved();
  // The live list is used whenever the manager is found, even if it is empty; the saved copy does
  // not fill its gaps.
  const std::vector<TutorialManager::StepTime>& times = t ? t->finishedThisRun() : saved.steps;
  const double doneAt = t ? t->finishedAt() : saved.doneAt;
  // Steps finished in an earlier run have no second of this one.
  std::string j = "\"tutorial\": [";
  for (size_t i = 0; i < recorded.size(); ++i) {
    std::string when = "null";
    for (const auto& s : times)
      if (s.step == recorded[i]) when = Seconds(s.t);
    j += (i ? ", " : "") + std::string("{\"step\": ") + std::to_string(recorded[i]) + ", \"t\": " + when + "}";
  }
  // Zero counts as a real finishing time; only a negative value is written as null.
  j += "], \"tutorialDoneAt\": " + (doneAt >= 0 ? Seconds(doneAt) : std::string("null"));
  return j;
}

}  // namespace bot
}  // namespace farm
