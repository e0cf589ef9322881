#pragma once
// A pen's trough: carriers drop feed into it one unit at a time, hungry animals
// are allotted its eating or waiting slots, and it asks its stage's keepers to
// refill it while it is not full. The feed unit and the small pieces of the pen
// that slots and animals use live here too.
#include <optional>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/carry_items.h"
#include "stage/stack_layout.h"

namespace eng {
class GameObject;
class Rigidbody;
class Collider;
}

namespace farm {

class Animal;
class FeedBucket;
class SignText;
class Stage;

// One slot around a trough.
struct FeedSlotState {
  int slotIndex = 0;
  eng::Ref<Animal> animal;  // occupant
  eng::Ref<eng::GameObject> point;
};

// A slot allotted to an animal.
struct AllocFeedInfo {
  eng::Ref<FeedBucket> bucket;
  int slotIndex = 0;
  eng::Ref<eng::GameObject> point;
  bool eat = false;  // an eating slot; else a waiting slot
  eng::Vec3 Point() const;
};

class FeedBucket : public FeedReceiver {
 public:
  static constexpr int kMaxTextId = 10030;  // "MAX"

  eng::Ref<SignText> textAmount;
  int maxAmount = 30;
  eng::Ref<eng::GameObject> slotEat, slotWait;
  StackLayout stackInfo{.rows = 2, .columns = 5, .rowGap = 0.22f, .columnGap = 0.28f, .layerGap = 0.14f, .centreRows = true};
  eng::Quat feedRotate{1, 0, 0, 0};
  eng::Ref<Stage> stage;
  std::vector<eng::Ref<FeedItem>> feedList;  // landed units, bottom first
  std::vector<FeedSlotState> eatSlotList, waitSlotList;
  int eatCount = 0;
  std::vector<eng::Ref<Animal>> animalWaitList;  // waiting animals, in order of allotment

  void Awake() override;
  void Update() override;

  void InitInfo(Stage* s);
  bool AddFeed(FeedItem* feed) override;
  bool RemoveFeed();
  int GetFeedAmount() const { return static_cast<int>(feedList.size()); }
  int GetFeedPoint() const;
  std::optional<AllocFeedInfo> GetFeedSlot(Animal* animal);
  void ClearFeedWaitSlot(int slotIndex);
  void FeedFinish(Animal* animal, const AllocFeedInfo& info);
  // Units in flight towards the pile (not counted as landed yet).
  int flying() const { return flying_; }

  // Builds the slot lists from the children of slotEat and slotWait.
  void CollectSlots();

 private:
  void RefreshLabel();
  int flying_ = 0;
};

// A generic thrown item: a ballistic throw that settles after its bounce.
class ThrowItem : public eng::Component {
 public:
  static constexpr float kGravity = 30;
  eng::Ref<eng::Rigidbody> rb;
  bool throwed = false;
  Action readyCallback;

  void Awake() override;
  void FixedUpdate() override;
  void Update() override;
  void ThrowRB(float rotate, Action ready, float throwSpdY, float throwSpdZ);

 private:
  bool vanishing_ = false;
};

// The feed unit the barn makes, as the animals see it.
class AnimalFeed : public FeedItem {
 public:
  eng::Ref<eng::Collider> triggerCollider;  // off until it lies ready for an animal
  bool ready = false;
  bool throwed = false;
  Action readyCallback;

  bool IsReady() const { return ready; }
  void Throw(float rotate, Action readyAction, float throwSpdY, float throwSpdZ) override;
  void FeedComplete() { ready = false; }

 private:
  void ThrowFinished();
};

// A trough-side slot group (kept for scenes that mark their slots with it).
class FeedBucketSlot : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> pointList;
  std::vector<eng::Ref<Animal>> animalWaitList;
  eng::Ref<Animal> eatAnimal;

  void Awake() override;
  eng::GameObject* GetPoint(int index) const;
  bool IsEmpty() const { return !eatAnimal; }
  eng::GameObject* AllocAnimal(Animal* animal);
};

// A zone on an animal that leads back to it.
class FeedCollider : public eng::Component {
 public:
  eng::Ref<Animal> animal;
};

}  // namespace farm
