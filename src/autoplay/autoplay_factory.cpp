/*
 * Chooses the bot's goals around the factory and judges when they are finished or no longer
 * workable. Landed gold drops come first; then products move from the pens' stacks to the farmer's
 * back, from there into the storage, and at last the goods are sold at the counter. Each choice is
 * made afresh from the scene, and the done and open checks look at the goal's target again instead
 * of remembering progress. FactoryOnOffer also steers the pens' part, which buys no animals while
 * it returns true.
 */
#include "autoplay/autoplay_factory.h"

#include <cmath>

#include "animals/animal_product.h"
#include "autoplay/kept_lookup.h"
#include "characters/player.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_storage.h"
#include "factory/factory_store.h"
#include "factory/factory_store_car.h"
#include "factory/gold_drop.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "stage/stage.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"

namespace farm {
namespace bot {

namespace {

float Ground(const eng::Vec3& a, const eng::Vec3& b) {
  const float dx = a.x - b.x, dz = a.z - b.z;
  return std::sqrt(dx * dx + dz * dz);
}

bool Avoided(const BotGoal& g, const std::vector<BotGoal>& avoid) {
  for (const BotGoal& a : avoid)
    if (a.SameAs(g)) return true;
  return false;
}

// The kept reference is static, so every caller shares it and it carries over from one call to the
// next.
Player* Farmer(eng::Scene& scene) {
  static eng::Ref<Player> kept;
  return FindKept(scene, kept);
}

// The working factory of the stage the farmer is on.
FacilityFactory* CurrentFactory(eng::Scene& scene) {
  // Unlike the pens' check, a factory without a stage does not count here.
  const int stageNo = UserDataManager::instance()->StageNo();
  for (FacilityFactory* f : scene.FindObjectsOfType<FacilityFactory>()) {
    const Stage* s = f->GetStage();
    if (f->IsUnlock() && s && s->GetStageNo() == stageNo) return f;
  }
  return nullptr;
}

// The nearest product stack on the farmer's stage that holds something.
AnimalProductStack* NearestStack(eng::Scene& scene, const eng::Vec3& from, const std::vector<BotGoal>& avoid) {
  const int stageNo = UserDataManager::instance()->StageNo();
  AnimalProductStack* best = nullptr;
  float bestDist = 0;
  for (AnimalProductStack* s : scene.FindObjectsOfType<AnimalProductStack>()) {
    if (s->GetStackAmount() <= 0 || !s->gameObject()->activeInHierarchy()) continue;
    const Stage* st = s->gameObject()->GetComponentInParent<Stage>();
    // A stack with no Stage above it passes as being on the farmer's stage.
    if (st && st->GetStageNo() != stageNo) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::TakeProducts;
    g.target = s;
    if (Avoided(g, avoid)) continue;
    const float d = Ground(from, s->transform()->position());
    if (!best || d < bestDist) {
      best = s;
      bestDist = d;
    }
  }
  return best;
}

// Where to stand inside the storage's zone.
eng::Vec3 DropPoint(const FactoryStorage& s) { return s.transform()->TransformPoint(eng::Vec3(2.6f, 0, -0.2f)); }

// Goods can be sold from this counter now.
bool SellNow(const FactoryInventory& inv) {
  // Nothing is sold from an empty counter or during a running sale. Beyond that, a people counter
  // needs someone queueing and a car counter a transporter that is ready; any other kind of
  // counter is refused.
  if (inv.productAllocList.empty() || inv.isSell) return false;
  if (auto* people = dynamic_cast<const FactoryStorePeople*>(&inv)) return !people->selling && people->queueLength() > 0;
  if (auto* car = dynamic_cast<const FactoryStoreCar*>(&inv)) {
    const Transporter* t = car->transporter.get();
    return t && t->IsReady();
  }
  return false;
}

}  // namespace

eng::Vec3 StorageDropPoint(const FactoryStorage& storage) { return DropPoint(storage); }

// True while a locked factory on this stage can be paid for at a visible, enabled pad. The
// farmer's gold plays no part, so saving starts long before the price is covered.
bool FactoryOnOffer(eng::Scene& scene) {
  const int stageNo = UserDataManager::instance()->StageNo();
  for (FacilityFactory* f : scene.FindObjectsOfType<FacilityFactory>()) {
    const Stage* s = f->GetStage();
    if (f->IsUnlock() || !s || s->GetStageNo() != stageNo) continue;
    const StageObjectLock* lock = f->GetLock();
    const StageObjectContact* pad = lock ? lock->contact.get() : nullptr;
    if (pad && lock->IsLockPriceState() && pad->gameObject()->activeInHierarchy() && pad->enabled()) return true;
  }
  return false;
}

// The order of the blocks is the order of priority, and the first one that yields a goal returns.
BotGoal NextFactoryGoal(eng::Scene& scene, const eng::Vec3& from, const std::vector<BotGoal>& avoid) {
  BotGoal best;
  float bestDist = 0;
  for (GoldDummy* d : scene.FindObjectsOfType<GoldDummy>()) {
    // A drop still in the air has no settled place to walk to, and one already collected needs no
    // trip.
    if (!d->landed() || d->collected()) continue;
    BotGoal g;
    g.kind = BotGoal::Kind::CollectDrop;
    g.point = d->transform()->position();
    g.target = d;
    if (Avoided(g, avoid)) continue;
    const float dist = Ground(from, g.point);
    if (!best.valid() || dist < bestDist) {
      best = g;
      bestDist = dist;
    }
  }
  if (best.valid()) return best;

  FacilityFactory* f = CurrentFactory(scene);
  // `best` is still empty here: without a working factory, drops are the only goals.
  if (!f) return best;
  Player* p = Farmer(scene);
  FactoryStorage* storage = f->GetStorage();
  AnimalProductStack* stack = p && p->CheckAnimalProductAmount() ? NearestStack(scene, from, avoid) : nullptr;
  // Room is needed for taking as well as for unloading. With the storage at 20 of 20 both are
  // passed over and selling is tried, which keeps the farmer from loading up with nowhere to
  // unload.
  const bool room = storage && storage->loaded() && storage->count() < storage->maxAmount;
  // Fill the back first while there are products to take, then unload.
  if (stack && room) {
    BotGoal g;
    g.kind = BotGoal::Kind::TakeProducts;
    g.index = f->GetObjectIndex();
    g.point = stack->transform()->position();
    g.target = stack;
    return g;
  }
  // Reached with products in hand once no stack is left to visit or the farmer can take no more,
  // so one trip can gather from several stacks.
  if (p && room && p->GetAnimalProductAmount() > 0) {
    BotGoal g;
    g.kind = BotGoal::Kind::CarryProducts;
    g.index = f->GetObjectIndex();
    g.point = DropPoint(*storage);
    g.target = storage;
    // If unloading was given up lately, selling still gets its chance below.
    if (!Avoided(g, avoid)) return g;
  }
  FactoryInventory* inv = f->inventory.get();
  // The sale is made by standing at sellPoint, so a counter without one gives no goal.
  if (inv && inv->loaded() && inv->sellPoint && SellNow(*inv)) {
    BotGoal g;
    g.kind = BotGoal::Kind::Sell;
    g.index = f->GetObjectIndex();
    g.point = inv->sellPoint->transform()->position();
    g.target = inv;
    if (!Avoided(g, avoid)) return g;
  }
  return best;
}

bool FactoryGoalDone(const BotGoal& goal) {
  eng::Component* t = goal.target.get();
  switch (goal.kind) {
    // The reference turns null once the drop is gone from the scene, and that alone ends the goal.
    case BotGoal::Kind::CollectDrop: return !t;
    case BotGoal::Kind::TakeProducts: {
      auto* s = dynamic_cast<AnimalProductStack*>(t);
      Player* p = t ? Farmer(*t->scene()) : nullptr;
      // Ends when the stack is empty or the farmer can take no more; a lost stack or farmer ends
      // it too, so the bot never waits on something missing.
      return !s || !p || s->GetStackAmount() == 0 || !p->CheckAnimalProductAmount();
    }
    case BotGoal::Kind::CarryProducts: {
      auto* s = dynamic_cast<FactoryStorage*>(t);
      Player* p = t ? Farmer(*t->scene()) : nullptr;
      // A storage that fills up ends the goal even with products still in hand; the planner then
      // finds no room and turns to selling.
      return !s || !p || p->GetAnimalProductAmount() == 0 || s->count() >= s->maxAmount;
    }
    case BotGoal::Kind::Sell: {
      auto* inv = dynamic_cast<FactoryInventory*>(t);
      if (!inv) return true;
      // Sold: the counter is empty and the sale has run its course.
      if (auto* people = dynamic_cast<FactoryStorePeople*>(inv)) return inv->productAllocList.empty() && !people->selling;
      // Both halves matter: the goods can leave the list while the sale is still running, and
      // leaving then would cut the wait short.
      return inv->productAllocList.empty() && !inv->isSell;
    }
    default: break;
  }
  return true;
}

bool FactoryGoalOpen(const BotGoal& goal) {
  eng::Component* t = goal.target.get();
  // A goal whose target has vanished or been hidden is closed, whatever its kind.
  if (!t || !t->gameObject()->activeInHierarchy()) return false;
  if (goal.kind == BotGoal::Kind::Sell) {
    auto* inv = dynamic_cast<FactoryInventory*>(t);
    // Standing there keeps ringing while customers are served; only an empty queue with goods left ends it.
    if (auto* people = dynamic_cast<FactoryStorePeople*>(inv))
      return people->selling || people->queueLength() > 0 || people->productAllocList.empty();
    // Other counters stay open without a look at the transporter, which SellNow asks for only when
    // the goal is chosen.
    return inv != nullptr;
  }
  return true;
}

}  // namespace bot
}  // namespace farm
