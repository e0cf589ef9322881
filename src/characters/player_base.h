#pragma once
// Base of every character that walks the farm and carries things: the player's
// farmer and the hired workers. It owns the feed held in the right hand and the
// products carried on the back, their capacities, and the interval routines
// that move single items between the character and the containers (a barn's
// bays, the pens' buckets, the factory's storage). The containers' own zones
// decide what is touched and call in here.
#include <functional>
#include <vector>

#include "stage/carry_items.h"
#include "core/scene_singleton.h"
#include "platform/anim/animation_curve.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class Animator;
class Transform;
}

namespace farm {

class StorageFeedLevel;

class PlayerBase : public FeedCarrier {
 public:
  // Tutorial steps this part reports.
  static constexpr int kTutorialGetFeed = 4;
  static constexpr int kTutorialGiveFeed = 5;
  static constexpr int kTutorialGetProduct = 6;

  float moveSpeed = 5;                     // units per second
  eng::Ref<eng::GameObject> Rhand;         // carried feed hangs here
  eng::Ref<eng::GameObject> Back;          // carried products sit here
  int maxFeedAmount = 10;
  int maxProductAmount = 10;
  eng::AnimationCurve curve;               // hop of an item flying onto the character
  eng::Ref<eng::GameObject> feedMaxAlert;  // only the player's farmer has the two alerts
  eng::Ref<eng::GameObject> productMaxAlert;
  float feedHeight = 0.3f;
  float productHeight = 0.5f;
  eng::Ref<eng::Animator> animator;
  std::vector<eng::Ref<FeedItem>> feedList;              // bottom first
  std::vector<eng::Ref<ProductItem>> animalProductList;  // bottom first
  bool isFeeding = false;  // a throw at an animal is in flight
  eng::RoutineHandle feedCo;
  bool isMyPlayer = false;
  eng::RoutineHandle getFeedCo;
  eng::RoutineHandle throwProductCo;

  void Awake() override;

  // ---- queries ----
  bool CheckFeedAmount() const { return GetFeedAmount() < maxFeedAmount; }
  int GetFeedAmount() const { return static_cast<int>(feedList.size()); }
  bool CheckAnimalProductAmount() const { return GetAnimalProductAmount() < maxProductAmount; }
  int GetAnimalProductAmount() const { return static_cast<int>(animalProductList.size()); }
  bool IsFeedingBucket() const { return static_cast<bool>(feedCo); }
  bool IsGettingFeed() const { return static_cast<bool>(getFeedCo); }
  bool IsThrowingProduct() const { return static_cast<bool>(throwProductCo); }

  // ---- feed ----
  // Starts taking feed from `storage` one unit per pickup interval (a running
  // pickup stops first).
  void GetFeed(StorageFeedLevel* storage) override;
  virtual void OnFeedFill() {}
  virtual void OnFeedEmpty() {}
  void StopFeed() override;
  // One unit onto the hand stack; nothing when the hand is full.
  void AddFeed(FeedItem* item);
  // Hands feed to a bucket one unit per put interval; nothing without feed.
  void DoFeeding(FeedReceiver* bucket);
  void StopFeeding();
  // Throws the top unit at an animal (feeding workers); `finish` after the put
  // interval. Nothing (and no finish) without feed.
  void DoFeeding(eng::Transform* animal, Action finish);

  // ---- products ----
  // One product onto the back; false when the back is full.
  bool AddAnimalProduct(ProductItem* item);
  // Unloads into `storage` one product per put interval. With `force`, products
  // the storage refuses go back where they were picked up.
  void StartThrowProduct(MaterialReceiver* storage, bool force);
  void OnStopThrowProduct();
  // Sends every carried product back to where it was picked up.
  void ThrowProductToFoor();

  // Where the n-th carried unit (0-based) rests in its attachment's space.
  eng::Vec3 FeedSlot(int n) const { return eng::Vec3(0, feedHeight * static_cast<float>(n), 0); }
  eng::Vec3 ProductSlot(int n) const { return eng::Vec3(0, productHeight * static_cast<float>(n + 1), 0); }

 protected:
  eng::Routine GetFeedRun(eng::Ref<StorageFeedLevel> storage);
  eng::Routine StartFeeding(eng::Ref<FeedReceiver> bucket);
  eng::Routine ThrowProduct(eng::Ref<MaterialReceiver> storage, bool force);
  void HapticTick() const;
  void TutorialNext(int step) const;
  void UpdateMissionRecord(int type) const;
  void BroadcastProductMax(int on) const;
  DisplayStack* HandStack() const;
  DisplayStack* BackStack() const;
  void ShowAlertAbove(const eng::Ref<eng::GameObject>& alert, eng::GameObject* item) const;
  void HideAlert(const eng::Ref<eng::GameObject>& alert) const;
  void DropDeadFeed();
  void DropDeadProducts();
  static double Now();

 private:
  eng::Ref<FeedItem> fullFeed_;  // the unit that filled the hand: its landing shows the full sign
};

}  // namespace farm
