#pragma once
// What a character carries and whom it hands things to. The feed units, the
// animals' products, the pens' buckets, the factory's storage and the display
// stacks on the hand and the back derive from these, so a carrier only knows
// the calls it makes.
#include <functional>

#include "core/scene_singleton.h"
#include "core/time_manager.h"
#include "platform/anim/animation_curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class Transform;
}

namespace farm {

class Stage;
class PlayerBase;

// An item flying onto a carrier, in its parent's space: the straight line from
// `from` to `to` by u = clamp(elapsed / duration), lifted by 2 x hop(u), turning
// to no rotation. The hop is shared, not copied (flights start all through
// play): a config curve, or one of a component's own, named as `hopOwner` when
// the flight may outlive it (a feed unit flying on after its carrier is gone):
// the hop is dropped then, never read. Null: no hop.
struct CarryFlight {
  static constexpr double kMinDuration = 1e-4;
  static constexpr float kHopHeight = 2.0f;

  eng::Vec3 from{0}, to{0};
  double duration = kMinDuration;
  const eng::AnimationCurve* hop = nullptr;
  eng::Ref<eng::Component> hopOwner;
  bool hopOwned = false;
  double elapsed = 0;

  CarryFlight() = default;
  CarryFlight(const eng::Vec3& from, const eng::Vec3& to, double duration, const eng::AnimationCurve* hop);
  CarryFlight(const eng::Vec3& from, const eng::Vec3& to, double duration, const eng::AnimationCurve* hop,
              eng::Component* owner);
  // Advances by dt and places `t`; true once landed, resting exactly on `to`.
  bool Step(eng::Transform& t, double dt);
};

// A flight's `keep` that never lets go.
struct KeepAlways {
  bool operator()() const { return true; }
};

// Flies `item` along `flight` on the game clock, one step a frame (the first at
// once), then calls `landed`. Ends without `landed` when the item is gone or
// `keep` says the item is no longer the starter's to move. The callables live
// in the routine's frame, so their captures allocate nothing.
template <class Keep, class Landed>
eng::Routine FlyCarried(eng::Ref<eng::Component> item, CarryFlight flight, Keep keep, Landed landed) {
  double last = TimeManager::instance()->GetScaledGameTime();
  while (true) {
    eng::Component* c = item.get();
    // Handed on (or gone) before it landed: the new holder moves it now.
    if (!c || !keep()) co_return;
    const double now = TimeManager::instance()->GetScaledGameTime();
    const double dt = now - last;
    last = now;
    if (flight.Step(*c->transform(), dt)) break;
    co_await eng::NextFrame{};
  }
  landed();
}

// One unit of feed: made by a barn's bay, carried in the hand, dropped into a
// bucket or thrown at an animal.
class StorageFeedLevel;

// A character that carries feed (the farmer, a keeper): the barn's zone serves it.
class FeedCarrier : public eng::Component {
 public:
  virtual void GetFeed(StorageFeedLevel* storage) = 0;
  virtual void StopFeed() = 0;
};

class FeedItem : public eng::Component {
 public:
  // Told which unit landed, so a carrier's callback needs no more than a handle
  // to the carrier: small enough to allocate nothing.
  using Landed = std::function<void(FeedItem&)>;
  // Flies in the carrier's hand-stack space from where it is now to the local
  // point `target` (a CarryFlight with `hop`); `finish` when it lands.
  virtual void MoveTarget(float duration, const eng::Vec3& target, const eng::AnimationCurve& hop,
                          eng::Component* hopOwner, Landed finish);
  // Thrown from the character at an animal: `rotate` is the heading in degrees.
  // The base detaches the unit and lets it vanish; the animals' feed overrides it.
  virtual void Throw(float rotate, Action ready, float throwSpdY, float throwSpdZ);
  bool flying() const { return flying_; }
  // Stops a MoveTarget flight where it is (its finish does not run).
  void StopMove();
  // Hidden mid-flight (the hand was hidden): the flight's routine is gone, so
  // the unit lands at once.
  void OnDisable() override;

 protected:
  void Land();
  eng::RoutineHandle moveCo_;
  eng::Vec3 moveTarget_{0};
  Landed moveFinish_;
  bool flying_ = false;
};

// An animal product a character can carry on its back.
class ProductItem : public eng::Component {
 public:
  virtual Stage* GetStage() const = 0;
  virtual int GetItemIndex() const = 0;
  // A character touches a loose product and has room: true when it may take it.
  virtual bool Pickup() { return false; }
  // Flies back to where it was picked up and lies there free again.
  virtual void ThrowToHouse() = 0;
};

// A pile products are taken from (a pen's product stack).
class ProductSource : public eng::Component {
 public:
  // The top product, or null when empty.
  virtual ProductItem* GetItem() = 0;
  // Puts a product back (a carrier that could not take it).
  virtual void Stack(ProductItem* item, bool immediately) = 0;
  // Products lying on it (the gatherers choose by it).
  virtual int GetStackAmount() const { return 0; }
};

// Takes feed from a carrier one unit at a time (a pen's bucket).
class FeedReceiver : public eng::Component {
 public:
  // False when full; on true the receiver owns the unit.
  virtual bool AddFeed(FeedItem* feed) = 0;
};

// Takes carried products as materials (the factory's storage).
class MaterialReceiver : public eng::Component {
 public:
  virtual bool CheckStage(const Stage* stage) const = 0;
  // False when full; on true the receiver owns the product.
  virtual bool AddMaterial(ProductItem* item, Action finish) = 0;
};

// The visible arrangement of carried items on an attachment point.
class DisplayStack : public eng::Component {
 public:
  virtual void Init(PlayerBase* owner) {}
  virtual void AddStack(eng::GameObject* item, bool immediately) = 0;
  virtual void RemoveStack(eng::GameObject* item) = 0;
};

}  // namespace farm
