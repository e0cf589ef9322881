#pragma once
// A hired worker: a carrier that walks the stage's navigation mesh, can be
// stunned by raiders and talks now and then, plus one job component chosen by
// its centre's kind. Keepers (WorkerFeed) carry feed from the barn to hungry
// buckets; gatherers (WorkerProduce) carry the pens' products to the factory's
// storage. The jobs come from the centre; a worker tells it when it is idle.
#include <string>

#include "characters/player_base.h"
#include "data/table_enums.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class Collider;
class NavAgent;
}

namespace farm {

class Stage;
class Worker;
class WorkerCenter;
class FacilityBarn;
class PlayerEffect;
class SignText;

// A worker's job: the centre hands it targets, it reports itself idle again.
class WorkerRun : public eng::Component {
 public:
  virtual void StartWork(Worker* /*w*/, WorkerCenter* /*center*/) {}
  virtual void RunWork(eng::Component* /*target*/) {}
  virtual void Stop() {}
  virtual void SetInfo(Stage* /*stage*/) {}
  virtual bool IsIdle() const { return false; }
};

class Worker : public PlayerBase {
 public:
  // A destination closer than this (straight line) is reached.
  static constexpr float kArriveDistance = 0.5f;

  eng::Ref<eng::GameObject> uiPos;  // above the head: stun icon, speech
  eng::Ref<eng::GameObject> stunIcon;
  eng::Ref<WorkerCenter> center;
  eng::Ref<eng::NavAgent> agent;
  eng::Ref<WorkerRun> job;
  eng::Ref<eng::Collider> body;
  eng::Ref<PlayerEffect> effect;
  eng::Ref<SignText> speech;  // drawn over the head when no bubble pool takes a remark
  std::string lastSpeech;     // the last remark made
  bool isMove = false;
  bool ready = false;  // the job started
  bool attacked = false;
  bool stun = false;
  float dialogCheckTime = 0, dialogRefreshTime = 0;
  int carryFlashes = 0, speedFlashes = 0;  // upgrade flashes shown (read by the looks)

  void Awake() override;
  void Update() override;

  bool IsStun() const { return stun || attacked; }
  bool IsAttackEnable() const { return ready && !attacked && !stun; }
  bool IsFeedWorker() const;

  // 0.5 s later the job starts.
  void StartWork(WorkerCenter* c);
  void SetCapacity(int amount);
  void SetSpeed(float speed);
  // The waiting pose at an unhired slot.
  void SetIdle();
  // Walks the navigation mesh to `target`; the path is planned once per call.
  void WalkTo(const eng::Vec3& target, const char* anim = "Run");
  void Halt();
  // Straight-line distance below kArriveDistance, or the walk ended as near as
  // the mesh allows.
  bool Reached(const eng::Vec3& target) const;
  void Play(const char* state);

  void ShowUpgradeEffect(int type);
  void ShowDialog(DialogCategory category);
  void SetStun(bool enable);
  void Recover();
  void SetAttacked(bool enable) { attacked = enable; }

  // Only keepers take feed from the barn.
  void GetFeed(StorageFeedLevel* storage) override;

 private:
  eng::Vec3 walkTarget_{0};
  bool walkPlanned_ = false;
  int speechSerial_ = 0;
};

// The animal keeper's job.
class WorkerFeed : public WorkerRun {
 public:
  enum class State {
    none = 0,
    create = 1,
    idle = 2,
    moveToFeed = 3,
    getFeed = 4,
    moveToAnimal = 5,
    feeding = 6,
    moveToFeedBucket = 7,
    waitFeedBucket = 8,
    feedingWait = 9
  };
  eng::Ref<Worker> worker;
  eng::Ref<WorkerCenter> center;
  eng::Ref<Stage> stage;
  State currentState = State::none;
  eng::Vec3 moveTargetPos{0};
  eng::Ref<eng::GameObject> moveTarget;
  eng::Ref<FeedReceiver> targetObject;  // the job's bucket
  eng::Ref<FacilityBarn> barn;
  bool isMove = false;

  void StartWork(Worker* w, WorkerCenter* c) override;
  void RunWork(eng::Component* target) override;
  void Stop() override;
  void SetInfo(Stage* s) override;
  bool IsIdle() const override { return currentState == State::idle; }
  void Update() override;
  void OnHitEnter(eng::Collider& other);

 private:
  void BecomeIdle();
  void Check();
  eng::Vec3 BarnPoint();
  double checkAcc_ = 0;
};

// The gatherer's job.
class WorkerProduce : public WorkerRun {
 public:
  static constexpr float kTakeInterval = 0.2f;
  enum class State { none = 0, idle = 1, getProduce = 2, waitProduce = 3, moveToFactory = 4, waitFactory = 5 };
  eng::Ref<Worker> worker;
  eng::Ref<WorkerCenter> center;
  eng::Ref<Stage> stage;
  State currentState = State::none;
  eng::Ref<ProductSource> targetStack;
  eng::Ref<MaterialReceiver> factoryStorage;
  bool isMove = false;
  float getProductTime = 0;
  bool waitingEmpty = false;  // every stack empty, nothing carried

  void StartWork(Worker* w, WorkerCenter* c) override;
  void RunWork(eng::Component* target) override;
  void Stop() override;
  void SetInfo(Stage* s) override;
  bool IsIdle() const override { return currentState == State::idle; }
  void Update() override;
  void OnHitEnter(eng::Collider& other);
  // The stage's working material storage, found once and kept.
  MaterialReceiver* Storage();

 private:
  void BecomeIdle();
  void Check();
  void TakeStep();
  static constexpr float kStorageLookInterval = 2.0f;
  double checkAcc_ = 0;
  float storageLookWait_ = 0;
};

}  // namespace farm
