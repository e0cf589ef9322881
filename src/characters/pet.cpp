#include "characters/pet.h"

#include <string>

#include "platform/anim/animator.h"
#include "platform/core/game_object.h"
#include "platform/random/random.h"
#include "platform/time/time.h"

namespace farm {

namespace {

// A step towards `target` that never overshoots; faces the way it goes (upright).
void StepTowards(eng::Transform* t, const eng::Vec3& target, float step) {
  const eng::Vec3 from = t->position();
  const eng::Vec3 d = target - from;
  t->setPosition(eng::math::MoveTowards(from, target, step));
  if (d.x * d.x + d.z * d.z > 1e-6f) t->setRotation(eng::math::YawRotation(eng::Vec3(d.x, 0, d.z)));
}

bool Roll(int prob) { return prob >= 100 || eng::Random::Range(0, 100) < prob; }

}  // namespace

// ---------------------------------------------------------------- followers

void PetChild::SetMaster(eng::GameObject* m, float d, float speed, int prob, float time) {
  master = m;
  distanceFromMaster = d;
  moveSpeed = speed;
  moveProb = prob;
  updateTime = time;
}

void PetChild::StartAction() {
  if (!animation) animation = gameObject()->GetComponentInChildren<eng::Animator>(true);
  running_ = true;
  checkTime_ = 0;
  currentState = State::idle;
  idleAnimCheckTime = 0;
}

void PetChild::Play(const char* state) {
  if (eng::Animator* a = animation.get()) a->Play(state);
}

void PetChild::CheckAction() {
  eng::GameObject* m = master.get();
  if (!m) return;
  const eng::Transform* mt = m->transform();
  const float d = eng::math::Distance(transform()->position(), mt->position());
  State next = State::idle;
  if (d > kAlwaysMoveDistance || Roll(moveProb)) {
    eng::Vec3 fwd = mt->forward();
    fwd.y = 0;
    // Right behind the one in front, so the line stays single file.
    movePoint = mt->position() - (glm::dot(fwd, fwd) > 1e-6f ? glm::normalize(fwd) : fwd) * distanceFromMaster;
    Play("Chick_Small_Move");
    next = State::move;
  } else {
    Play("Chick_Small_Idle");
  }
  if (next != currentState) {
    currentState = next;
    if (next == State::idle) idleAnimCheckTime = 0;
  } else if (next == State::idle && idleAnimCheckTime > kIdleRefreshTime) {
    idleAnimCheckTime = 0;
    Play("Chick_Small_Idle");
  }
}

void PetChild::Update() {
  if (!running_) return;
  const float dt = eng::Time::deltaTime;
  idleAnimCheckTime += dt;
  checkTime_ += dt;
  if (checkTime_ >= updateTime) {
    checkTime_ = 0;
    CheckAction();
  }
  if (currentState != State::move) return;
  if (eng::math::Distance(transform()->position(), movePoint) <= kArriveDistance) {
    currentState = State::idle;
    idleAnimCheckTime = 0;
    Play("Chick_Small_Idle");
    return;
  }
  StepTowards(transform(), movePoint, moveSpeed * dt);
}

// ---------------------------------------------------------------- the pet

void Pet::Awake() {
  if (!animation) animation = gameObject()->GetComponentInChildren<eng::Animator>(true);
}

void Pet::Play(const char* state) {
  if (eng::Animator* a = animation.get()) a->Play(state);
}

void Pet::PlayIdle() {
  static const char* const kIdles[] = {"Idle1", "Idle2", "Idle3", "Idle4"};
  Play(kIdles[eng::Random::Range(0, 4)]);
}

void Pet::StartAction() {
  running_ = true;
  checkTime_ = 0;
  currentState = State::idle;
  idleAnimCheckTime = 0;
  eng::GameObject* leader = gameObject();
  for (size_t i = 0; i < child.size(); ++i) {
    PetChild* c = child[i].get();
    if (!c) continue;
    // Out of the pet's tree, so it walks in world space; OnDestroy takes it along.
    c->transform()->SetParent(nullptr, true);
    const float gap = i == 0 ? childDistance : childDistance * static_cast<float>(i + 1);
    c->SetMaster(leader, gap, moveSpeed, moveProb, updateTime);
    c->StartAction();
    leader = c->gameObject();
  }
}

void Pet::CheckAction() {
  eng::GameObject* m = master.get();
  if (!m) return;
  const eng::Vec3 mp = m->transform()->position();
  const float d = eng::math::Distance(transform()->position(), mp);
  State next = State::idle;
  if (d > moveDistance || Roll(moveProb)) {
    movePoint = mp;
    if (defaultDistance > 0)
      movePoint += eng::Vec3(eng::Random::Range(-defaultDistance, defaultDistance), 0,
                             eng::Random::Range(-defaultDistance, defaultDistance));
    Play("Move");
    next = State::move;
  } else {
    PlayIdle();
  }
  if (next != currentState) {
    currentState = next;
    if (next == State::idle) idleAnimCheckTime = 0;
  } else if (next == State::idle && idleAnimCheckTime > kIdleRefreshTime) {
    idleAnimCheckTime = 0;
    PlayIdle();
  }
}

void Pet::Update() {
  if (!running_) return;
  const float dt = eng::Time::deltaTime;
  idleAnimCheckTime += dt;
  checkTime_ += dt;
  if (checkTime_ >= updateTime) {
    checkTime_ = 0;
    CheckAction();
  }
  if (currentState != State::move) return;
  if (eng::math::Distance(transform()->position(), movePoint) <= kArriveDistance) {
    currentState = State::idle;
    idleAnimCheckTime = 0;
    PlayIdle();
    return;
  }
  StepTowards(transform(), movePoint, moveSpeed * dt);
}

void Pet::OnDestroy() {
  for (const eng::Ref<PetChild>& r : child)
    if (PetChild* c = r.get()) {
      c->gameObject()->SetActive(false);
      eng::DestroyImmediate(c->gameObject());
    }
  child.clear();
}

}  // namespace farm
