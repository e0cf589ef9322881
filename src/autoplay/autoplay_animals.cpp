/*
 * Chooses the bot's next goal at the animal pens, judges whether such a goal is finished or still
 * workable, and gathers the pens' figures for the report. A goal is built by scanning the houses
 * of the AnimalManager and carries the component it concerns as its target. The done and open
 * checks read that target's live state again, casting it by the goal's kind, so kind and target
 * have to be set as a pair. The report reads a live manager when there is one and otherwise falls
 * back on the figures captured earlier.
 */
#include "autoplay/autoplay_animals.h"

#include <cmath>
#include <map>

#include "animals/animal.h"
#include "animals/animal_buy_board.h"
#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "animals/animal_product.h"
#include "animals/feed_bucket.h"
#include "autoplay/autoplay_factory.h"
#include "characters/player.h"
#include "characters/player_port.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "stage/facility_barn.h"
#include "stage/stage.h"
#include "stage/stage_object_contact.h"
#include "stage/storage_feed_level.h"

namespace farm {

namespace {

// A bucket below this share of its capacity is worth a trip to the barn.
constexpr float kRefillShare = 0.5f;

// Height is left out, so a target on raised ground ranks by its walking distance alone.
float GroundDistance(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Shown(const eng::Component* c) { return c && c->gameObject() && c->gameObject()->activeInHierarchy(); }

// An object with no stage, or on stage 0, counts as being on whatever stage the farmer is on.
bool OnCurrentStage(const StageObjectBase* o) {
  const Stage* s = o ? o->GetStage() : nullptr;
  return !s || s->GetStageNo() == 0 || s->GetStageNo() == UserDataManager::instance()->StageNo();
}

// SameAs compares kind, index and level only, so a goal given up stays skipped even if its price
// or standing point has changed since.
bool Avoided(const BotGoal& g, const std::vector<BotGoal>& avoid) {
  for (const BotGoal& a : avoid)
    if (a.SameAs(g)) return true;
  return false;
}

// A bought pen the farmer can reach.
bool Working(const AnimalHouse* h) { return h && Shown(h) && h->IsUnlock() && OnCurrentStage(h); }

// Entries of animalList can be null, so the list's size is not the number of animals.
int LiveAnimals(const AnimalHouse* h) {
  int n = 0;
  for (const auto& a : h->animalList) n += a ? 1 : 0;
  return n;
}

bool AnyHungry(const AnimalHouse* h) {
  for (const auto& a : h->animalList)
    if (a && a->IsStarve()) return true;
  return false;
}

// Feed still on its way counts as already in: 8 in the bucket and 2 flying fill one that holds 10,
// and no more is brought.
int Units(const FeedBucket* b) { return b->GetFeedAmount() + b->flying(); }

// The spot in front of the pen's fence, in the pen's own space, that is
// inside the zone of `at` (the bucket or the stack sit at the front).
eng::Vec3 FrontOf(const AnimalHouse* h, const eng::Component* at, float depth) {
  // Keeps the sideways place of `at` and replaces its depth: a footprint 4 deep with a depth of
  // 0.6 gives z = -2.6 in the pen's space. Working in local space keeps the spot in front of the
  // fence however the pen is turned.
  const eng::Vec3 local = h->transform()->InverseTransformPoint(at->transform()->position());
  const float front = -h->footprint.z * 0.5f - depth;
  eng::Vec3 p = h->transform()->TransformPoint(eng::Vec3(local.x, 0, front));
  p.y = 0;
  return p;
}

// Takes the first barn that qualifies, not the nearest; the nearest bay is then asked of that
// barn.
FacilityBarn* BarnWithFeed(eng::Scene& scene) {
  for (FacilityBarn* b : scene.FindObjectsOfType<FacilityBarn>())
    if (Shown(b) && b->IsUnlock() && OnCurrentStage(b) && b->currentAmount > 0) return b;
  return nullptr;
}

// Owned animals of the board's kind, as its label shows.
int Owned(const AnimalBuyBoard* b) { return UserDataManager::instance()->GetAnimalAmount(b->animalIndex); }

// A board with nothing left to pay is not buyable, so a purchase under way can fail this test;
// AnimalGoalOpen asks buying() first for that reason.
bool Buyable(const AnimalBuyBoard* b) {
  return Shown(b) && b->IsOpen() && b->unlockState && b->unlockState->activeInHierarchy() && b->contact && Shown(b->contact.get()) &&
         b->contact->enabled() && b->remainPrice > 0;
}

struct AnimalFigures {
  bool have = false;
  std::map<int, int> animals;  // kind index -> live animals
  int laid = 0, taken = 0, poured = 0;
};

// One copy for the whole program, made on first use and shared by capture, clear and report.
AnimalFigures& Saved() {
  static AnimalFigures f;
  return f;
}

// Without a manager all figures stay zero. Animals are summed over the pens: 2 of kind 3 in one
// and 1 in another give animals[3] = 3.
AnimalFigures Read(AnimalManager* m) {
  AnimalFigures f;
  if (!m) return f;
  f.have = true;
  f.laid = m->productsLaid;
  f.taken = m->productsTaken;
  f.poured = m->feedPoured;
  for (const auto& h : m->houses())
    if (AnimalHouse* house = h.get())
      for (const auto& a : house->animalList)
        if (Animal* animal = a.get()) ++f.animals[animal->animalIndex];
  return f;
}

}  // namespace

// A new kind of pen goal needs its case here and in the describe, done and open functions, whose
// defaults answer "none", true and true.
bool IsAnimalGoal(const BotGoal& g) {
  switch (g.kind) {
    case BotGoal::Kind::FetchFeed:
    case BotGoal::Kind::FillBucket:
    case BotGoal::Kind::BuyAnimal: return true;
    default: return false;
  }
}

std::string DescribeAnimalGoal(const BotGoal& g) {
  const std::string i = std::to_string(g.index);
  switch (g.kind) {
    case BotGoal::Kind::FetchFeed: return "feed " + i;
    case BotGoal::Kind::FillBucket: return "bucket " + i + "/" + std::to_string(g.level);
    case BotGoal::Kind::BuyAnimal: return "buy " + i + "/" + std::to_string(g.level);
    default: return "none";
  }
}

// Uses the same depth as the bucket goals below, so both lead to the same spot.
eng::Vec3 PenFrontPoint(const AnimalHouse* house, const eng::Component* at) { return FrontOf(house, at, 0.6f); }

BotGoal NextAnimalPurchase(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid) {
  AnimalManager* m = AnimalManager::Find();
  // Before the farm's factory their products have nowhere to go: save for it.
  if (!m || bot::FactoryOnOffer(scene)) return {};
  BotGoal best;
  float bestDist = 0;
  // Animals the gold covers: the cheapest, the nearer on a tie.
  for (const auto& hr : m->houses()) {
    AnimalHouse* h = hr.get();
    if (!Working(h)) continue;
    for (const auto& br : h->boards) {
      AnimalBuyBoard* b = br.get();
      // A price equal to the gold still qualifies; dearer boards never become goals here.
      if (!b || !Buyable(b) || b->remainPrice > gold) continue;
      BotGoal g;
      g.kind = BotGoal::Kind::BuyAnimal;
      g.index = h->GetObjectIndex();
      g.level = b->animalIndex;
      g.price = b->remainPrice;
      // The count before buying, which AnimalGoalDone compares with: chosen with 2 owned, the goal
      // is done at 3.
      g.from = Owned(b);
      g.point = b->contact->transform()->position();
      g.point.y = 0;
      g.target = b;
      if (Avoided(g, avoid)) continue;
      const float d = GroundDistance(from, g.point);
      // With offers of 50 at distance 3, 40 at 12 and 40 at 5, the last wins: price decides first,
      // distance only between equals.
      if (!best.valid() || g.price < best.price || (g.price == best.price && d < bestDist)) {
        best = g;
        bestDist = d;
      }
    }
  }
  return best;
}

// Feed in hand comes first, then a purchase, then a trip to the barn; each step returns as soon as
// it has a goal.
BotGoal NextAnimalGoal(eng::Scene& scene, const eng::Vec3& from, int gold, const std::vector<BotGoal>& avoid) {
  Player* p = MyPlayer();
  AnimalManager* m = AnimalManager::Find();
  if (!p || !m) return {};
  BotGoal best;
  float bestDist = 0;
  // Keeps the closest goal that is not avoided; on equal distance the one found first stays.
  auto nearer = [&](const BotGoal& g) {
    if (Avoided(g, avoid)) return;
    const float d = GroundDistance(from, g.point);
    if (!best.valid() || d < bestDist) {
      best = g;
      bestDist = d;
    }
  };

  // Feed in hand goes into the nearest bucket with room, hungry pens first.
  if (p->GetFeedAmount() > 0) {
    // Pass 0 looks only at pens with a starving animal. Pass 1 takes any pen with animals, and
    // runs only if the first found nothing.
    for (int pass = 0; pass < 2 && !best.valid(); ++pass)
      for (const auto& hr : m->houses()) {
        AnimalHouse* h = hr.get();
        if (!Working(h) || LiveAnimals(h) == 0 || (pass == 0 && !AnyHungry(h))) continue;
        for (size_t i = 0; i < h->bucket.size(); ++i) {
          FeedBucket* b = h->bucket[i].get();
          if (!Shown(b) || Units(b) >= b->maxAmount) continue;
          BotGoal g;
          g.kind = BotGoal::Kind::FillBucket;
          g.index = h->GetObjectIndex();
          g.level = static_cast<int>(i);
          g.point = FrontOf(h, b, 0.6f);
          g.target = b;
          nearer(g);
        }
      }
    // When no bucket can take the feed, the farmer keeps it and may still go buying.
    if (best.valid()) return best;
  }

  if (BotGoal g = NextAnimalPurchase(scene, from, gold, avoid); g.valid()) return g;

  // An empty hand and a bucket running low: to the barn.
  if (p->GetFeedAmount() == 0) {
    // One low bucket at a stocked pen is enough. The test is strict: with room for 10, 4 units
    // call for a trip and 5 do not.
    bool wanted = false;
    for (const auto& hr : m->houses()) {
      AnimalHouse* h = hr.get();
      if (!Working(h) || LiveAnimals(h) == 0) continue;
      for (const auto& br : h->bucket)
        if (FeedBucket* b = br.get(); b && Shown(b) && Units(b) < b->maxAmount * kRefillShare) wanted = true;
    }
    FacilityBarn* barn = wanted ? BarnWithFeed(scene) : nullptr;
    StorageFeedLevel* bay = barn ? barn->GetNearestFeed(from) : nullptr;
    if (bay) {
      BotGoal g;
      g.kind = BotGoal::Kind::FetchFeed;
      g.index = barn->GetObjectIndex();
      g.point = bay->transform()->position();
      g.point.y = 0;
      // The target is the barn although the point is a bay, because the done and open checks cast
      // it to FacilityBarn. With no level set, giving up this goal skips the barn whichever bay
      // was nearest.
      g.target = barn;
      nearer(g);
      if (best.valid()) return best;
    }
  }

  return best;
}

bool AnimalGoalDone(const BotGoal& goal) {
  Player* p = MyPlayer();
  eng::Component* t = goal.target.get();
  // A target that no longer exists counts as done, so the casts below never see null.
  if (!p || !t) return true;
  switch (goal.kind) {
    case BotGoal::Kind::FetchFeed: {
      auto* barn = static_cast<FacilityBarn*>(t);
      // An emptied barn ends the trip only if the farmer got something; with empty hands the goal
      // is left to AnimalGoalOpen.
      return !p->CheckFeedAmount() || (p->GetFeedAmount() > 0 && barn->currentAmount == 0);
    }
    case BotGoal::Kind::FillBucket: {
      auto* b = static_cast<FeedBucket*>(t);
      // Units in flight count here too, so the farmer can leave before the last of them land.
      return p->GetFeedAmount() == 0 || Units(b) >= b->maxAmount;
    }
    case BotGoal::Kind::BuyAnimal: return Owned(static_cast<AnimalBuyBoard*>(t)) > goal.from;
    default: return true;
  }
}

bool AnimalGoalOpen(const BotGoal& goal) {
  eng::Component* t = goal.target.get();
  if (!Shown(t)) return false;
  switch (goal.kind) {
    case BotGoal::Kind::FetchFeed: {
      const Player* p = MyPlayer();
      // Feed being handed over keeps the goal open even after the barn's own amount has dropped to
      // zero.
      return static_cast<FacilityBarn*>(t)->currentAmount > 0 || (p && p->IsGettingFeed());
    }
    case BotGoal::Kind::BuyAnimal: {
      auto* b = static_cast<AnimalBuyBoard*>(t);
      return b->buying() || Buyable(b);
    }
    default: return true;
  }
}

// With neither a manager nor a scene to search, this stores zeros over any earlier capture.
void CaptureAnimalSnapshot(eng::Scene* scene) {
  AnimalManager* m = AnimalManager::Find();
  if (!m && scene) m = scene->FindObjectOfType<AnimalManager>(true);
  Saved() = Read(m);
}

void ClearAnimalSnapshot() { Saved() = AnimalFigures{}; }

std::string AnimalReportFields() {
  AnimalManager* m = AnimalManager::Find();
  const AnimalFigures f = m ? Read(m) : Saved();
  std::string j = "\"animals\": {";
  bool first = true;
  // The map is sorted, so kinds come out in rising order: 2 of kind 1 and 1 of kind 4 give {"1":
  // 2, "4": 1}, and no animals give {}.
  for (const auto& [kind, n] : f.animals) {
    j += (first ? "\"" : ", \"") + std::to_string(kind) + "\": " + std::to_string(n);
    first = false;
  }
  j += "}, \"productsLaid\": " + std::to_string(f.laid) + ", \"productsTaken\": " + std::to_string(f.taken) +
       ", \"feedPoured\": " + std::to_string(f.poured);
  return j;
}

}  // namespace farm
