#pragma once
// A pet walks beside the farmer on its own: every check it either picks a spot
// around its master or rests with an idle animation. Its followers (the chicks
// of a mother hen) are detached into the world and trail it in single file;
// they belong to the pet and die with it.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class Animator;
class GameObject;
}  // namespace eng

namespace farm {

class PetChild : public eng::Component {
 public:
  enum class State { idle = 0, move = 1 };
  static constexpr float kAlwaysMoveDistance = 5.0f;  // farther than this from its master it always moves
  static constexpr float kArriveDistance = 0.2f;
  static constexpr float kIdleRefreshTime = 2.0f;

  eng::Ref<eng::GameObject> master;  // the pet, or the follower in front
  eng::Ref<eng::Animator> animation;
  State currentState = State::idle;
  float distanceFromMaster = 1;
  int moveProb = 30;
  float moveSpeed = 3;
  float updateTime = 0.5f;
  float idleAnimCheckTime = 0;
  eng::Vec3 movePoint{0};

  void SetMaster(eng::GameObject* m, float d, float speed, int prob, float time);
  void StartAction();
  // One check: walk to the spot behind the master, or rest.
  void CheckAction();
  void Update() override;
  bool running() const { return running_; }

 private:
  void Play(const char* state);
  bool running_ = false;
  float checkTime_ = 0;
};

class Pet : public eng::Component {
 public:
  enum class State { idle = 0, move = 1 };
  static constexpr float kArriveDistance = 0.2f;
  static constexpr float kIdleRefreshTime = 2.0f;

  eng::Ref<eng::GameObject> master;  // the farmer
  float moveDistance = 5;            // beyond this from the master it always moves
  float defaultDistance = 5;         // spread of the spot around the master
  std::vector<eng::Ref<PetChild>> child;  // followers, first to last
  float childDistance = 1;
  int moveProb = 30;
  float moveSpeed = 3;
  float updateTime = 0.5f;
  eng::Ref<eng::Animator> animation;
  State currentState = State::idle;
  float idleAnimCheckTime = 0;
  eng::Vec3 movePoint{0};

  void SetMaster(eng::GameObject* m) { master = m; }
  // (Re)starts the checks and sends the followers off after it.
  void StartAction();
  void SetPreview() {}
  void CheckAction();
  void Awake() override;
  void Update() override;
  // The followers live outside the pet's tree: they go with it.
  void OnDestroy() override;
  bool running() const { return running_; }

 private:
  void PlayIdle();
  void Play(const char* state);
  bool running_ = false;
  float checkTime_ = 0;
};

}  // namespace farm
