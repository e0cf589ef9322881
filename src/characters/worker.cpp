#include "characters/worker.h"

#include <cmath>

#include "characters/player.h"
#include "characters/player_collider.h"
#include "characters/worker_center.h"
#include "core/game_manager.h"
#include "core/ports.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/nav/nav_agent.h"
#include "platform/physics/collider.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "stage/facility_barn.h"
#include "stage/looks/sign_text.h"
#include "stage/stage.h"

namespace farm {

namespace {

// Seconds between idle remarks.
constexpr double kCheckInterval = 0.5;
constexpr float kSpeechTime = 3.0f;
// The walk's end counts as reached even when the mesh stops short of a point
// inside a building, as long as it is this near.
constexpr float kPathEndSlack = 2.5f;

float Distance(const eng::Vec3& a, const eng::Vec3& b) { return glm::length(a - b); }

}  // namespace

// ---------------------------------------------------------------- worker

void Worker::Awake() {
  PlayerBase::Awake();
  if (!agent) agent = GetComponent<eng::NavAgent>();
  if (!body) body = GetComponent<eng::Collider>();
  dialogRefreshTime = Ports::dialog().WorkerIdleInterval();
  if (PlayerCollider* hc = gameObject()->GetComponentInChildren<PlayerCollider>(true)) {
    eng::Ref<Worker> self(this);
    hc->SetCallback(
        [self](eng::Collider& other) {
          Worker* w = self.get();
          if (!w || w->IsStun()) return;
          if (auto* f = dynamic_cast<WorkerFeed*>(w->job.get())) f->OnHitEnter(other);
          else if (auto* p = dynamic_cast<WorkerProduce*>(w->job.get())) p->OnHitEnter(other);
        },
        nullptr);
  }
  if (eng::GameObject* icon = stunIcon.get()) icon->SetActive(false);
}

bool Worker::IsFeedWorker() const { return dynamic_cast<WorkerFeed*>(job.get()) != nullptr; }

void Worker::StartWork(WorkerCenter* c) {
  center = c;
  eng::Ref<Worker> self(this);
  GameManager::instance()->Delay(0.5f, [self] {
    Worker* w = self.get();
    if (!w) return;
    if (WorkerRun* j = w->job.get()) j->StartWork(w, w->center.get());
    w->ready = true;
  });
}

void Worker::SetCapacity(int amount) {
  maxFeedAmount = amount;
  maxProductAmount = amount;
}

void Worker::SetSpeed(float speed) {
  if (!std::isfinite(speed) || speed <= 0) return;
  moveSpeed = speed;
  if (eng::NavAgent* a = agent.get()) a->speed = speed;
}

void Worker::SetIdle() { Play("Wait"); }

void Worker::Play(const char* state) {
  if (eng::Animator* a = animator.get()) a->Play(state);
}

void Worker::WalkTo(const eng::Vec3& target, const char* anim) {
  if (!isMove || !walkPlanned_ || Distance(target, walkTarget_) > 0.01f) {
    if (!isMove) Play(anim);
    walkTarget_ = target;
    walkPlanned_ = true;
    if (eng::NavAgent* a = agent.get()) {
      a->speed = moveSpeed;
      a->isStopped = false;
      if (!a->SetDestination(target)) a->ResetPath();
    }
  }
  isMove = true;
}

void Worker::Halt() {
  isMove = false;
  walkPlanned_ = false;
  if (eng::NavAgent* a = agent.get()) a->ResetPath();
}

bool Worker::Reached(const eng::Vec3& target) const {
  const eng::Vec3 p = transform()->position();
  if (Distance(p, target) < kArriveDistance) return true;
  const eng::NavAgent* a = agent.get();
  if (!a) return false;
  // No path at all (off the mesh): walk straight in Update; a path that ended
  // short of a point inside a building ends the walk there.
  return a->hasPath() && a->remainingDistance() <= 0.05f && Distance(p, target) < kPathEndSlack + kArriveDistance;
}

void Worker::Update() {
  if (!center) return;
  const float dt = eng::Time::deltaTime;
  if (isMove) {
    eng::NavAgent* a = agent.get();
    // Without a mesh path the worker walks straight.
    if (!a || !a->hasPath()) {
      eng::Vec3 d = walkTarget_ - transform()->position();
      d.y = 0;
      const float len = glm::length(d);
      if (len > 1e-4f) {
        const float step = std::min(len, moveSpeed * dt);
        transform()->setRotation(eng::math::YawRotation(d));
        transform()->Translate(d / len * step);
      }
    }
  }
  if (IsStun()) return;
  dialogCheckTime += dt;
  if (dialogCheckTime >= dialogRefreshTime) {
    dialogCheckTime = 0;
    dialogRefreshTime = Ports::dialog().WorkerIdleInterval();
    ShowDialog(DialogCategory::Idle);
  }
}

void Worker::ShowUpgradeEffect(int type) {
  if (type == 0) ++carryFlashes;
  else ++speedFlashes;
  if (PlayerEffect* e = effect.get()) {
    if (type == 0) e->ShowUpgradeCarry();
    else e->ShowUpgradeSpeed();
  }
}

void Worker::ShowDialog(DialogCategory category) {
  WorkerCenter* c = center.get();
  const DialogTargetType target =
      c && c->GetWorkerType() == WorkerType::Produce ? DialogTargetType::Product : DialogTargetType::Feed;
  const NPCDialogInfo* row = Ports::dialog().DrawLine(static_cast<int>(target), static_cast<int>(category));
  if (!row) return;
  const LocalizeManager* lm = LocalizeManager::Find();
  const LocalizeInfo* t =
      lm ? TableDataManager::instance()->GetLanguageText(row->DialogLocalize, lm->GetLanguageType()) : nullptr;
  lastSpeech = t && !t->text.empty() ? t->text : row->Dialog;
  if (Ports::hud().ShowSpeech(uiPos ? uiPos.get() : gameObject(), row->DialogLocalize, "", nullptr)) return;
  SignText* label = speech.get();
  if (!label) return;
  label->Set(lastSpeech);
  label->gameObject()->SetActive(true);
  const int serial = ++speechSerial_;
  eng::Ref<Worker> self(this);
  GameManager::instance()->Delay(kSpeechTime, [self, serial] {
    Worker* w = self.get();
    if (!w || w->speechSerial_ != serial) return;
    if (SignText* l = w->speech.get()) l->gameObject()->SetActive(false);
  });
}

void Worker::SetStun(bool enable) {
  attacked = false;
  stun = enable;
  Halt();
  if (enable) {
    if (WorkerRun* j = job.get()) j->Stop();
    Play("Stun");
    if (eng::Collider* b = body.get()) b->set_isTrigger(true);
    if (eng::GameObject* icon = stunIcon.get()) icon->SetActive(true);
    Ports::raid().AddStunList(gameObject());
  } else {
    Play("Idle");
    if (eng::Collider* b = body.get()) b->set_isTrigger(false);
    if (eng::GameObject* icon = stunIcon.get()) icon->SetActive(false);
  }
}

void Worker::Recover() {
  if (!stun) return;
  SetStun(false);
  Ports::raid().Recover();
}

void Worker::GetFeed(StorageFeedLevel* storage) {
  if (IsFeedWorker()) PlayerBase::GetFeed(storage);
}

// ---------------------------------------------------------------- keeper

void WorkerFeed::SetInfo(Stage* s) {
  stage = s;
  barn = s ? s->GetBarn() : nullptr;
}

eng::Vec3 WorkerFeed::BarnPoint() {
  // A waiting worker may be made while the stage is still loading, before it knows its barn.
  FacilityBarn* b = barn.get();
  if (!b && stage) barn = b = stage->GetBarn();
  if (!b) return transform()->position();
  if (eng::GameObject* t = b->GetWorkerTarget()) return t->transform()->position();
  return b->transform()->position();
}

void WorkerFeed::StartWork(Worker* w, WorkerCenter* c) {
  worker = w;
  center = c;
  currentState = State::create;
  moveTargetPos = BarnPoint();
  checkAcc_ = 0;
}

void WorkerFeed::RunWork(eng::Component* target) {
  targetObject = dynamic_cast<FeedReceiver*>(target);
  Worker* w = worker.get();
  if (!w) return;
  if (w->GetFeedAmount() > 0) {
    currentState = State::moveToFeedBucket;
  } else {
    currentState = State::moveToFeed;
    moveTargetPos = BarnPoint();
  }
}

void WorkerFeed::Stop() {
  Worker* w = worker.get();
  if (!w) return;
  const bool was = w->isMove;
  w->Halt();
  if (was) w->Play(currentState == State::getFeed || currentState == State::waitFeedBucket ? "Stand_Pickup" : "Idle");
}

void WorkerFeed::BecomeIdle() {
  currentState = State::idle;
  if (WorkerCenter* c = center.get()) c->AddIdleWorker(this);
  Stop();
}

void WorkerFeed::Check() {
  Worker* w = worker.get();
  if (!w) return;
  if (currentState == State::getFeed && !w->CheckFeedAmount()) currentState = State::moveToFeedBucket;
}

void WorkerFeed::Update() {
  Worker* w = worker.get();
  if (!w || w->IsStun() || currentState == State::none) return;
  checkAcc_ += eng::Time::deltaTime;
  if (checkAcc_ >= kCheckInterval) {
    checkAcc_ = 0;
    Check();
  }
  switch (currentState) {
    case State::create:
    case State::moveToFeed:
      w->WalkTo(moveTargetPos);
      if (w->Reached(moveTargetPos)) {
        if (currentState == State::create) {
          BecomeIdle();
        } else {
          currentState = State::getFeed;
          Stop();
        }
      }
      break;
    case State::moveToFeedBucket: {
      FeedReceiver* b = targetObject.get();
      if (!b) {
        // The bucket is gone: whatever is carried waits for the next job.
        BecomeIdle();
        break;
      }
      const eng::Vec3 to = b->transform()->position();
      w->WalkTo(to, "Run_Pickup");
      if (w->Reached(to)) {
        currentState = State::waitFeedBucket;
        Stop();
        if (!w->IsFeedingBucket()) w->DoFeeding(b);
      }
      break;
    }
    case State::waitFeedBucket:
      if (w->GetFeedAmount() == 0) BecomeIdle();
      else if (!w->IsFeedingBucket()) {
        if (FeedReceiver* b = targetObject.get()) w->DoFeeding(b);
        else BecomeIdle();
      }
      break;
    default:
      break;
  }
}

void WorkerFeed::OnHitEnter(eng::Collider& other) {
  if (currentState != State::moveToFeedBucket) return;
  eng::GameObject* go = other.gameObject();
  FeedReceiver* b = go ? go->GetComponent<FeedReceiver>() : nullptr;
  if (!b || b != targetObject.get()) return;
  currentState = State::waitFeedBucket;
  Stop();
  if (Worker* w = worker.get()) w->DoFeeding(b);
}

// ---------------------------------------------------------------- gatherer

void WorkerProduce::SetInfo(Stage* s) { stage = s; }

MaterialReceiver* WorkerProduce::Storage() {
  if (MaterialReceiver* m = factoryStorage.get())
    if (m->gameObject()->activeInHierarchy()) return m;
  factoryStorage = nullptr;
  Stage* s = stage.get();
  // The stage's tree is large: while it has no storage, look again only now and then.
  if (!s || storageLookWait_ > 0) return nullptr;
  storageLookWait_ = kStorageLookInterval;
  for (MaterialReceiver* m : s->gameObject()->GetComponentsInChildren<MaterialReceiver>(false))
    if (m->CheckStage(s)) {
      factoryStorage = m;
      return m;
    }
  return nullptr;
}

void WorkerProduce::StartWork(Worker* w, WorkerCenter* c) {
  worker = w;
  center = c;
  currentState = State::none;
  checkAcc_ = 0;
}

void WorkerProduce::RunWork(eng::Component* target) {
  targetStack = dynamic_cast<ProductSource*>(target);
  if (!targetStack) return;
  currentState = State::getProduce;
  waitingEmpty = false;
}

void WorkerProduce::Stop() {
  Worker* w = worker.get();
  if (!w) return;
  const bool was = w->isMove;
  w->Halt();
  if (was) w->Play("Idle");
}

void WorkerProduce::BecomeIdle() {
  currentState = State::idle;
  if (WorkerCenter* c = center.get()) c->AddIdleWorker(this);
  Stop();
}

void WorkerProduce::Check() {
  Worker* w = worker.get();
  if (!w) return;
  if (currentState == State::none) {
    BecomeIdle();
  } else if (currentState == State::waitFactory && w->GetAnimalProductAmount() > 0 && !w->IsThrowingProduct()) {
    // A full storage: try again while standing at it.
    if (MaterialReceiver* m = Storage()) w->StartThrowProduct(m, false);
  }
}

void WorkerProduce::TakeStep() {
  Worker* w = worker.get();
  if (!w->CheckAnimalProductAmount()) {
    currentState = State::moveToFactory;
    return;
  }
  ProductSource* s = targetStack.get();
  ProductItem* item = s ? s->GetItem() : nullptr;
  if (item) {
    waitingEmpty = false;
    if (!w->AddAnimalProduct(item)) {
      s->Stack(item, true);
      currentState = State::moveToFactory;
    }
    return;
  }
  WorkerCenter* c = center.get();
  if (ProductSource* next = c ? c->GetNextProductStack() : nullptr) {
    targetStack = next;
    currentState = State::getProduce;
  } else if (w->GetAnimalProductAmount() > 0) {
    currentState = State::moveToFactory;
  } else if (!waitingEmpty) {
    waitingEmpty = true;
    w->Play("Idle2");
  }
}

void WorkerProduce::Update() {
  Worker* w = worker.get();
  if (storageLookWait_ > 0) storageLookWait_ -= eng::Time::deltaTime;
  if (!w || w->IsStun()) return;
  checkAcc_ += eng::Time::deltaTime;
  if (checkAcc_ >= kCheckInterval) {
    checkAcc_ = 0;
    Check();
  }
  switch (currentState) {
    case State::getProduce: {
      ProductSource* s = targetStack.get();
      if (!s) {
        currentState = w->GetAnimalProductAmount() > 0 ? State::moveToFactory : State::idle;
        if (currentState == State::idle) BecomeIdle();
        break;
      }
      const eng::Vec3 to = s->transform()->position();
      w->WalkTo(to);
      if (w->Reached(to)) {
        currentState = State::waitProduce;
        Stop();
        getProductTime = kTakeInterval;
      }
      break;
    }
    case State::waitProduce:
      getProductTime -= eng::Time::deltaTime;
      if (getProductTime <= 0) {
        getProductTime = kTakeInterval;
        TakeStep();
      }
      break;
    case State::moveToFactory: {
      MaterialReceiver* m = Storage();
      if (!m) {
        // No working storage yet: wait where the walk stopped.
        if (w->isMove) Stop();
        break;
      }
      const eng::Vec3 to = m->transform()->position();
      w->WalkTo(to);
      if (w->Reached(to)) {
        currentState = State::waitFactory;
        Stop();
        if (!w->IsThrowingProduct()) w->StartThrowProduct(m, false);
      }
      break;
    }
    case State::waitFactory:
      if (w->GetAnimalProductAmount() == 0) BecomeIdle();
      break;
    default:
      break;
  }
}

void WorkerProduce::OnHitEnter(eng::Collider& other) {
  if (currentState != State::getProduce) return;
  Worker* w = worker.get();
  eng::GameObject* go = other.gameObject();
  if (!w || !go) return;
  if (ProductItem* product = go->GetComponent<ProductItem>()) {
    if (w->CheckAnimalProductAmount() && product->Pickup()) {
      w->AddAnimalProduct(product);
      if (!w->CheckAnimalProductAmount()) currentState = State::moveToFactory;
    }
    return;
  }
  if (ProductSource* s = go->GetComponent<ProductSource>()) {
    if (s != targetStack.get()) return;
    currentState = State::waitProduce;
    Stop();
    getProductTime = kTakeInterval;
  }
}

}  // namespace farm
