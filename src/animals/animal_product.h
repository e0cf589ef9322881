#pragma once
// What animals lay (an egg, milk, wool...): thrown out of the animal, it bounces
// on the floor and either is caught by a passing character or, once it rests,
// flies into its pen's product stack, a grid of items in layers beside the pen.
#include <vector>

#include "core/scene_singleton.h"
#include "platform/anim/animation_curve.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/carry_items.h"

namespace eng {
class GameObject;
class Rigidbody;
struct Collision;
}

namespace farm {

class AnimalHouse;
class Stage;

class AnimalProduct : public ProductItem {
 public:
  static constexpr float kGravity = 30;
  static constexpr float kRestDelay = 1.7f;

  eng::Ref<eng::GameObject> shadow;
  int index = 0;
  eng::Ref<Stage> stage;
  eng::Ref<AnimalHouse> house;
  eng::Ref<eng::Rigidbody> rb;
  bool throwed = false;
  bool pickupReady = false;
  bool pickuped = false;
  bool stacked = false;
  Action pickupCallback;
  int bounceCount = 3;
  eng::Vec3 throwForce{0};
  float velocityY = 0;
  eng::Vec3 pickupPos{0};
  eng::Vec3 initScale{1};
  eng::RoutineHandle throwCo;                // its flight onto a stack, run by that stack
  eng::Ref<eng::Component> throwRunner;

  void Awake() override;
  void FixedUpdate() override;
  void LateUpdate() override;
  void OnCollisionEnter(const eng::Collision& c) override;

  Stage* GetStage() const override { return stage.get(); }
  int GetItemIndex() const override { return index; }
  bool IsPickup() const { return pickuped; }
  bool IsStack() const { return stacked; }

  void SetInfo(AnimalHouse* pen, Stage* s, int itemIndex);
  void SetCollider(bool enable);
  void SetShadow(bool on);
  void Throw(float startRotate, Action finish, Action onPickup);
  bool Pickup() override;
  void ThrowTarget(const eng::Vec3& point, int count, const eng::AnimationCurve* curve, Action finish);
  void ThrowToHouse() override;
  // The flight that CanceThrow stops: `co`, run by `runner`.
  void SetThrowStopCallback(eng::RoutineHandle co, eng::Component* runner);
  void CanceThrow();
  void ResetScale();
  void SetPickupReady();
  void SetIdle();
  // Its per-frame hooks sleep while they would do nothing (see the hooks);
  // whatever changes its rest, body, shadow or timer wakes them.
  void WakeHooks();

 private:
  double restAt_ = -1;  // scaled time it settles at after its first bounce; -1: none
  eng::Routine ThrowTargetRun(eng::Vec3 point, int count, eng::AnimationCurve curve, bool hasCurve, Action finish);
  eng::Routine ThrowHomeRun();
};

class AnimalProductStack : public ProductSource {
 public:
  int row = 2;
  int column = 2;
  float stackGap = 0.5f;
  float rowGap = 0.5f;
  float columnGap = 0.5f;
  eng::Ref<eng::GameObject> maxAlert;
  std::vector<eng::Ref<AnimalProduct>> stackList;  // bottom first, flights included
  int maxAmount = 24;

  int GetStackAmount() const override { return static_cast<int>(stackList.size()); }
  eng::Vec3 Slot(int i) const;
  void Stack(ProductItem* item, bool immediately) override;
  ProductItem* GetItem() override;
  void SetMaxAmount(int amount);
  void Clear();

 private:
  // Lands `obj` on its place; the stack shows its full sign above a landing at `alertHeight`.
  eng::Routine Throw(eng::Ref<AnimalProduct> obj, eng::Vec3 target, bool isLocal, eng::Vec3 startScale,
                     eng::Vec3 endScale, eng::Quat rot, float alertHeight);
  void ShowMaxAlert(bool on, float height);
};

}  // namespace farm
