#include "animals/animal.h"

#include <cmath>

#include "animals/animal_house.h"
#include "animals/animal_manager.h"
#include "animals/animal_product.h"
#include "animals/stage_animal_move_area.h"
#include "core/game_manager.h"
#include "core/ports.h"
#include "core/time_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/physics/collider.h"
#include "platform/physics/rigidbody.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "stage/game_play_manager.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {

double Now() { return TimeManager::instance()->GetScaledGameTime(); }

eng::Vec3 Flat(eng::Vec3 v) {
  v.y = 0;
  return v;
}

float FlatDistance(const eng::Vec3& a, const eng::Vec3& b) { return glm::length(Flat(a - b)); }

}  // namespace

void Animal::Awake() {
  animator.clear();
  for (eng::Animator* a : gameObject()->GetComponentsInChildren<eng::Animator>(true)) animator.emplace_back(a);
  if (!rb) rb = GetComponent<eng::Rigidbody>();
  if (!feedCollider) feedCollider = gameObject()->GetComponentInChildren<FeedCollider>(true);
  if (FeedCollider* fc = feedCollider.get()) fc->animal = this;
  ShowIcon(0);
  if (eng::GameObject* s = shadow.get()) s->transform()->setLocalPosition(eng::Vec3(0));
}

void Animal::Start() { Play("Idle_A"); }

void Animal::Play(const char* state) {
  for (const auto& a : animator)
    if (eng::Animator* an = a.get()) an->Play(state);
}

float Animal::FeedInterval() const {
  const TableAnimalUpgradeInfo* row = TableDataManager::instance()->GetAnimalUpgradeInfo(animalIndex, 1);
  return row ? row->FeedInterval : 30.0f;
}

void Animal::InitInfo(int index, AnimalHouse* pen, int feed) {
  house = pen;
  animalIndex = index;
  feedAmount = feed;
  // The scene check makes sure the level-1 row exists; a missing one keeps the defaults.
  if (const TableAnimalUpgradeInfo* row = TableDataManager::instance()->GetAnimalUpgradeInfo(index, 1)) {
    foodCheckTime = row->FeedInterval;
    produceDuration = row->ProduceInterval;
  } else {
    foodCheckTime = 30;
    produceDuration = 10;
  }
  currentState = State::spawn;
  if (Ports::tutorial().CheckTutorialGetProduct()) {
    tutorialProduce = true;
    SetStarveTutorial();
  }
}

void Animal::Spawn(bool throwBegin, float rotate) {
  if (throwBegin) {
    eng::Ref<Animal> self(this);
    Throw(rotate, [self] {
      if (Animal* a = self.get()) a->actionCo_ = a->StartRoutine(a->UpdateAction());
    });
    return;
  }
  if (eng::Rigidbody* b = rb.get()) b->set_isKinematic(true);
  if (auto* c = GetComponent<eng::Collider>()) c->set_isTrigger(true);
  ready = true;
  actionCo_ = StartRoutine(UpdateAction());
}

// ---------------------------------------------------------------- throw

void Animal::Throw(float startRotate, Action finish) {
  eng::Rigidbody* b = rb.get();
  if (!b) {
    b = gameObject()->AddComponent<eng::Rigidbody>();
    rb = b;
  }
  const float r1 = eng::Random::Range(0.9f, 1.3f), r2 = eng::Random::Range(0.9f, 1.3f);
  const int a = eng::Random::Range(-10, 10);
  b->set_isKinematic(false);
  b->set_useGravity(false);
  const eng::Vec3 v = eng::math::AngleAxis(startRotate + static_cast<float>(a), eng::Vec3(0, 1, 0)) *
                      eng::Vec3(0, 8 * r1, 3 * r2);
  b->AddForce(v, eng::ForceMode::VelocityChange);
  b->AddTorque(eng::Vec3(eng::Random::Range(-5.0f, 5.0f), eng::Random::Range(-5.0f, 5.0f), eng::Random::Range(-5.0f, 5.0f)),
               eng::ForceMode::VelocityChange);
  StartRoutine(ThrowStart(std::move(finish)));
}

eng::Routine Animal::ThrowStart(Action finish) {
  double t = 0, last = Now();
  while (t < 3) {
    co_await eng::NextFrame{};
    const double now = Now();
    const double dt = now - last;
    last = now;
    t += dt;
    if (eng::Rigidbody* b = rb.get()) {
      eng::Vec3 v = b->velocity();
      v.y -= static_cast<float>(dt) * 30.0f;
      b->set_velocity(v);
    }
  }
  if (eng::Rigidbody* b = rb.get()) {
    b->set_velocity(eng::Vec3(0));
    b->set_angularVelocity(eng::Vec3(0));
    b->set_isKinematic(true);
  }
  if (auto* c = GetComponent<eng::Collider>()) c->set_isTrigger(true);
  const eng::Vec3 target = Flat(transform()->position());
  t = 0;
  while (t < 1) {
    co_await eng::NextFrame{};
    const double now = Now();
    t += now - last;
    last = now;
    const float s = eng::math::Clamp01(static_cast<float>(t));
    transform()->setPosition(eng::math::Lerp(transform()->position(), target, s));
    transform()->setRotation(eng::math::Slerp(transform()->rotation(), eng::math::Identity(), s));
  }
  ready = true;
  if (finish) finish();
}

// ---------------------------------------------------------------- hunger and meals

void Animal::SetStarveTutorial() { Hunger(); }

void Animal::Hunger() {
  currentState = State::starve;
  starve = true;
  eatCount = 0;
  currentSpeed = walkSpeed;
  ShowIcon(1);
  if (AnimalHouse* h = house.get()) feedInfo = h->GetFeedTarget(this);
}

int Animal::ClearFeedInfo() {
  if (!feedInfo) return -1;
  const int index = feedInfo->slotIndex;
  if (FeedBucket* b = feedInfo->bucket.get()) b->ClearFeedWaitSlot(index);
  feedInfo.reset();
  return index;
}

void Animal::UpdateFeedInfo(const AllocFeedInfo& info) {
  feedInfo = info;
  feedingWait = false;
}

void Animal::EatFeed() {
  FeedBucket* bucket = feedInfo ? feedInfo->bucket.get() : nullptr;
  if (!bucket || !bucket->RemoveFeed()) return;
  Play("Eat");
  eatEvent = true;
  ++eatCount;
  if (eatCount < feedAmount) return;
  // The last bite: no further bite while the meal ends, and the end acts only
  // on the slot it was scheduled for.
  startFeeding = false;
  mealEnding_ = true;
  const int meal = ++meal_;
  const AllocFeedInfo info = *feedInfo;
  eng::Ref<Animal> self(this);
  GameManager::instance()->Delay(static_cast<float>(kBiteWait), [self, meal, info] {
    if (Animal* a = self.get()) a->MealEnd(meal, info);
  });
}

void Animal::MealEnd(int meal, AllocFeedInfo info) {
  if (meal != meal_ || !mealEnding_) return;
  mealEnding_ = false;
  currentState = State::idle;
  starve = false;
  startFeeding = false;
  feedingWait = false;
  ShowIcon(stun ? 2 : 0);
  foodCheckTime = FeedInterval();
  Play("Idle_A");
  feedInfo.reset();
  if (FeedBucket* b = info.bucket.get()) b->FeedFinish(this, info);
}

// ---------------------------------------------------------------- moving

void Animal::StartWalk() {
  if (!move) Play("Walk");
  move = true;
}

void Animal::Stop() {
  if (move && !produce) Play("Idle_A");
  move = false;
}

void Animal::Wander(float speed, bool keepHeight) {
  AnimalHouse* h = house.get();
  StageAnimalMoveArea* area = h ? h->GetMoveArea() : nullptr;
  const eng::Vec3 pos = transform()->position();
  movePoint = Flat(area ? area->GetMoveDir(pos) : pos);
  moveDir = movePoint - pos;
  moveDir.y = keepHeight ? -pos.y : 0;
  StartWalk();
  currentSpeed = speed;
}

void Animal::Update() {
  if (!move || stun) return;
  if (glm::dot(moveDir, moveDir) < 1e-10f) return;
  const eng::Vec3 dir = glm::normalize(moveDir);
  // A walk keeps its heading for many frames: turn only when it changes.
  if ((dir.x != 0 || dir.z != 0) && dir != facing_) {
    transform()->setRotation(eng::math::YawRotation(dir));
    facing_ = dir;
  }
  transform()->Translate(dir * currentSpeed * eng::Time::deltaTime);
}

void Animal::LateUpdate() {
  // Most animals stand still most of the time: their shadow stays put.
  const eng::Vec3 p = transform()->position();
  const eng::Quat r = transform()->rotation();
  if (p == shadowFor_ && r == shadowForRot_) return;
  shadowFor_ = p;
  shadowForRot_ = r;
  if (eng::GameObject* s = shadow.get())
    s->transform()->SetPositionAndRotation(eng::Vec3(p.x, 0.1f, p.z), eng::math::Identity());
  // The icon rides on the animal upright; a hidden one is placed when shown.
  if (eng::GameObject* ui = stateUI.get(); ui && ui->activeSelf()) PlaceIcon();
}

void Animal::PlaceIcon() {
  eng::GameObject* ui = stateUI.get();
  if (!ui) return;
  const eng::Vec3 at = uiPos ? uiPos->transform()->position() : transform()->position() + eng::Vec3(0, 1.6f, 0);
  ui->transform()->SetPositionAndRotation(at, eng::math::Identity());
}

eng::GameObject* Animal::Farmer() {
  if (eng::GameObject* f = farmer_.get()) return f;
  eng::GameObject* f = Ports::player().Object();
  farmer_ = f;
  return f;
}

void Animal::ShowIcon(int which) {
  eng::GameObject* ui = stateUI.get();
  if (!ui) return;
  if (which != 0 && !ui->activeSelf()) PlaceIcon();
  ui->SetActive(which != 0);
  for (eng::Transform* c : ui->transform()->children()) {
    const std::string& n = c->gameObject()->name();
    c->gameObject()->SetActive((which == 1 && n == "Hungry") || (which == 2 && n == "Stun"));
  }
}

// ---------------------------------------------------------------- behaviour

eng::Routine Animal::UpdateAction() {
  if (currentState == State::spawn) currentState = State::idle;
  if (eng::Rigidbody* b = rb.get()) b->set_constraints(b->constraints() | eng::kFreezeRotationX | eng::kFreezeRotationZ);
  checkTime = Now();
  currentSpeed = moveSpeed;
  movePoint = transform()->position();
  produceTime = produceDuration;
  runCheckTime = 0;
  rotateDir = 0;
  faraway = true;
  farwayTime = 0;
  co_await eng::WaitSeconds(kTick);

  while (true) {
    const double now = Now();
    const float dt = static_cast<float>(now - checkTime);
    checkTime = now;
    if (stun) {
      co_await eng::WaitSeconds(kTick);
      continue;
    }
    AnimalHouse* h = house.get();
    const eng::Vec3 pos = transform()->position();

    if (currentState == State::idle) {
      foodCheckTime -= dt;
      if (foodCheckTime <= 0 && !feedInfo) {
        Hunger();
      } else if (!produce) {
        produceTime -= dt;
        if (produceTime <= 0 && Produce()) {
          produce = true;
          time = 0;
          Stop();
        }
      }
      if (currentState == State::idle) {
        eng::GameObject* player = Farmer();
        const float d = player ? eng::math::Distance(pos, player->transform()->position()) : 1e9f;
        if (d < kShyDistance) {
          runCheckTime -= dt;
          if (runCheckTime <= 0) {
            currentSpeed = runSpeed;
            const eng::Vec3 away = d > 0.00001f ? (pos - player->transform()->position()) / d : eng::Vec3(0);
            auto aside = [&] {
              int angle = 0;
              if (rotateDir == 1) angle = eng::Random::Range(80, 100);
              else if (rotateDir == -1) angle = eng::Random::Range(-100, -80);
              movePoint = Flat(pos + (eng::math::AngleAxis(static_cast<float>(angle), eng::Vec3(0, 1, 0)) * away) *
                                         runAwayDistance);
            };
            if (faraway) {
              farwayTime -= dt;
              if (farwayTime <= 0) faraway = false;
              aside();
            } else if (StageAnimalMoveArea* area = h ? h->GetMoveArea() : nullptr;
                       !area || area->CheckAreaIn(pos, 110)) {
              movePoint = Flat(pos + away * runAwayDistance);
              rotateDir = 0;
            } else {
              faraway = true;
              farwayTime = 2;
              rotateDir = eng::Random::Range(0, 2) != 0 ? 1 : -1;
              aside();
            }
            moveDir = Flat(movePoint - pos);
            // Measured from the world origin, as the game always did.
            runCheckTime = std::min(glm::length(movePoint) / currentSpeed, 1.0f);
            StartWalk();
          }
        } else if (FlatDistance(pos, movePoint) < 1) {
          if (eng::Random::Range(0, 100) <= 70) Stop();
          else Wander(moveSpeed, false);
        }
      }
    } else if (currentState == State::starve) {
      if (feedInfo && startFeeding) {
        EatFeed();
        co_await eng::WaitSeconds(kBiteWait);
        continue;
      }
      if (mealEnding_ || (feedInfo && feedingWait)) {
        // Waiting for the meal's end or to be moved up.
      } else if (feedInfo) {
        const eng::Vec3 point = Flat(feedInfo->Point());
        movePoint = point;
        moveDir = point - pos;
        moveDir.y = -pos.y;
        if (FlatDistance(point, pos) < 0.1f) {
          Stop();
          if (feedInfo->eat) startFeeding = true;
          else feedingWait = true;
        } else {
          StartWalk();
          currentSpeed = moveSpeed;
        }
      } else if (FlatDistance(pos, movePoint) < 1) {
        // Ask again at each wander decision: a slot may have freed meanwhile.
        if (h) feedInfo = h->GetFeedTarget(this);
        if (!feedInfo) {
          if (eng::Random::Range(0, 100) >= 71) Wander(walkSpeed, true);
          else Stop();
        }
      }
    } else if (currentState == State::produce) {
      time += dt;
      if (time > 1) {
        produce = false;
        produceTime = produceDuration;
        Wander(moveSpeed, false);
        currentState = State::idle;
      }
    } else if (currentState == State::playNPC) {
      foodCheckTime -= dt;
      if (eatEvent && !produce) {
        produceTime -= dt;
        if (produceTime <= 0 && Produce()) produceTime = produceDuration;
      }
    }
    co_await eng::WaitSeconds(kTick);
  }
}

// ---------------------------------------------------------------- products

eng::Vec3 Animal::GetProductPos() const { return transform()->position() + eng::Vec3(0, 1, 0); }

bool Animal::Produce() {
  AnimalHouse* h = house.get();
  if (!h || !h->IsProduceEnagble()) return false;
  if (currentState != State::playNPC) Play("Attack");
  int lv = 1;
  if (auto info = UserDataManager::instance()->GetAnimalInfo(animalIndex); info && info->lv > 0) lv = info->lv;
  const TableDataManager* tdm = TableDataManager::instance();
  const TableAnimalUpgradeInfo* row = tdm->GetAnimalUpgradeInfo(animalIndex, lv);
  if (!row) row = tdm->GetAnimalUpgradeInfo(animalIndex, 1);
  const TableItemInfo* item = row ? tdm->GetItemInfo(row->Product) : nullptr;
  if (!item) return false;
  int amount = row->ProductAmount;
  if (tutorialProduce || Ports::tutorial().CheckTutorialGetProduct()) {
    tutorialProduce = false;
    amount = Ports::tutorial().ProductGetAmount();
  }
  StageManager* sm = StageManager::instance();
  for (int i = 0; i < amount; ++i) {
    eng::GameObject* go = eng::PrefabRegistry::Instantiate(*scene(), item->Prefab, GetProductPos(), eng::math::Identity(),
                                                           sm ? sm->transform() : nullptr);
    if (!go) break;
    AnimalProduct* p = go->GetComponent<AnimalProduct>();
    if (!p) p = go->AddComponent<AnimalProduct>();
    p->SetInfo(h, h->stage.get(), row->Product);
    p->SetCollider(true);
    p->Throw(eng::Random::Range(0.0f, 360.0f), [] {}, [] {});
    if (GamePlayManager* gpm = GamePlayManager::Find()) gpm->AddAnimalProduct(go);
    if (AnimalManager* m = AnimalManager::Find()) ++m->productsLaid;
  }
  if (currentState != State::playNPC) currentState = State::produce;
  return true;
}

// ---------------------------------------------------------------- stun

void Animal::SetStun(bool enable) {
  if (enable == stun) return;
  stun = enable;
  eng::Rigidbody* b = rb.get();
  auto* c = GetComponent<eng::Collider>();
  if (enable) {
    Play("Fear");
    if (b) {
      b->set_isKinematic(true);
      b->set_useGravity(false);
    }
    if (c) c->set_isTrigger(true);
    ShowIcon(2);
    Ports::raid().AddStunList(gameObject());
    return;
  }
  if (b) {
    b->set_velocity(eng::Vec3(0));
    b->set_angularVelocity(eng::Vec3(0));
    b->set_isKinematic(true);
    b->set_constraints(b->constraints() | eng::kFreezeRotationX | eng::kFreezeRotationZ);
  }
  if (c) c->set_isTrigger(true);
  transform()->setRotation(eng::math::AngleAxis(eng::math::Yaw(transform()->rotation()), eng::Vec3(0, 1, 0)));
  facing_ = eng::Vec3(0);
  ShowIcon(starve ? 1 : 0);
  Play(move ? "Walk" : "Idle_A");
}

void Animal::Recover() {
  if (!stun) return;
  SetStun(false);
  if (AnimalHouse* h = house.get()) h->AddWildAnimalTarget(this);
  Ports::raid().Recover();
}

int Animal::GetVisitorReward() const {
  const TableAnimalUpgradeInfo* row = TableDataManager::instance()->GetAnimalUpgradeInfo(animalIndex, 1);
  return row ? row->VisitorReward : 0;
}

}  // namespace farm
