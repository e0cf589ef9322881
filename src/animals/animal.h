#pragma once
// One animal of a pen. It wanders inside the pen's area, shies from the farmer,
// gets hungry at a fixed interval, walks to a slot at one of the pen's buckets,
// eats its meal there and then lays products at its interval until it is hungry
// again. A raider can stun it; it recovers when the raid ends. One step routine
// runs the state machine on the game clock; Update moves it.
#include <limits>
#include <optional>
#include <vector>

#include "animals/feed_bucket.h"
#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class Animator;
class Collider;
class GameObject;
class Rigidbody;
}

namespace farm {

class AnimalHouse;

class Animal : public eng::Component {
 public:
  enum class State { spawn = 0, idle = 1, starve = 2, produce = 3, playNPC = 4 };
  static constexpr double kTick = 0.016666;
  static constexpr double kBiteWait = 0.5;
  static constexpr float kShyDistance = 2;

  float moveSpeed = 3;
  float runSpeed = 6;
  float walkSpeed = 1;
  float runAwayDistance = 3;
  eng::Ref<eng::GameObject> uiPos;
  eng::Ref<eng::GameObject> shadow;
  int animalIndex = 0;
  std::vector<eng::Ref<eng::Animator>> animator;
  eng::Ref<eng::Rigidbody> rb;
  eng::Ref<AnimalHouse> house;
  State currentState = State::spawn;
  int feedAmount = 1;
  eng::Ref<FeedCollider> feedCollider;
  // The icon over the animal: its "Hungry" and "Stun" children.
  eng::Ref<eng::GameObject> stateUI;
  float currentSpeed = 3;
  bool ready = false;
  bool move = false;
  eng::Vec3 moveDir{0};
  bool starve = false;
  float foodCheckTime = 0;
  float produceDuration = 0;
  std::optional<AllocFeedInfo> feedInfo;
  bool startFeeding = false;
  bool feedingWait = false;
  int eatCount = 0;
  bool eatEvent = false;
  bool tutorialProduce = false;
  bool stun = false;
  bool produce = false;

  // Per-routine values (kept between passes; read by tests).
  double time = 0;
  double checkTime = 0;
  eng::Vec3 movePoint{0};
  float produceTime = 0;
  float runCheckTime = 0;
  int rotateDir = 0;
  bool faraway = true;
  float farwayTime = 0;

  void Awake() override;
  void Start() override;
  void Update() override;
  void LateUpdate() override;

  void InitInfo(int index, AnimalHouse* pen, int feed);
  void Spawn(bool throwBegin, float rotate);
  void Throw(float startRotate, Action finish);
  void SetStarveTutorial();
  int ClearFeedInfo();
  void UpdateFeedInfo(const AllocFeedInfo& info);
  void UpdateProduceInfo() {}
  virtual bool Produce();
  virtual eng::Vec3 GetProductPos() const;
  void SetStun(bool enable);
  void Recover();
  bool IsStarve() const { return starve; }
  bool IsAttackEnable() const { return ready && !stun; }
  virtual bool IsPlayEnable() const { return false; }
  int GetVisitorReward() const;
  // The routine is running (the animal has landed).
  bool running() const { return static_cast<bool>(actionCo_); }

  void Play(const char* state);

 protected:
  eng::Routine UpdateAction();
  eng::Routine ThrowStart(Action finish);
  void Hunger();
  void EatFeed();
  void MealEnd(int meal, AllocFeedInfo info);
  void StartWalk();
  void Stop();
  void ShowIcon(int which);  // 0 none, 1 hungry, 2 stunned
  void Wander(float speed, bool keepHeight);
  float FeedInterval() const;

 private:
  eng::RoutineHandle actionCo_;
  int meal_ = 0;         // bumps with every meal that ends; a late meal end is ignored
  bool mealEnding_ = false;
  // Where the shadow was last laid (NaN: never).
  eng::Vec3 shadowFor_{std::numeric_limits<float>::quiet_NaN()};
  eng::Quat shadowForRot_{1, 0, 0, 0};
  eng::Vec3 facing_{0};  // the heading the movement step last turned to
  eng::Ref<eng::GameObject> farmer_;  // found once: there is one farmer a run
  eng::GameObject* Farmer();
  void PlaceIcon();
};

// The kinds differ only by model and rows.
class Hen : public Animal {};
class Cow : public Animal {};
class Goat : public Animal {};
class Pig : public Animal {};

}  // namespace farm
