#include "stage/looks/coin_flight.h"

#include <cmath>

#include "core/time_manager.h"
#include "platform/core/game_object.h"
#include "platform/random/random.h"
#include "platform/render/mesh_renderer.h"
#include "stage/stage_manager.h"

namespace farm {

namespace {
constexpr const char* kPoolName = "CoinPool";
constexpr int kPoolStart = 30;

double Clock() { return TimeManager::instance()->GetScaledGameTime(); }

eng::GameObject* PoolRoot(StageManager& owner) {
  eng::Transform* t = owner.transform()->Find(kPoolName);
  if (t) return t->gameObject();
  eng::GameObject* root = owner.scene()->Create(kPoolName, owner.gameObject());
  for (int i = 0; i < kPoolStart; ++i) {
    eng::GameObject* c = owner.scene()->Create("Coin", root);
    MakeCoin(*c);
    c->AddComponent<CoinFlight>();
    c->SetActive(false);
  }
  return root;
}
}  // namespace

eng::GameObject* MakeCoin(eng::GameObject& root) {
  auto* r = root.AddComponent<eng::MeshRenderer>(eng::MeshShape::Cylinder(0.22f, 0.07f), eng::Color::Hex(0xf5c542));
  r->set_receiveShadows(false);
  return &root;
}

size_t CoinFlight::PoolSize(StageManager& owner) {
  return static_cast<size_t>(PoolRoot(owner)->transform()->childCount());
}

void CoinFlight::ThrowPooled(StageManager& owner, const eng::Vec3& from, const eng::Vec3& to) {
  if (!owner.scene() || !owner.gameObject()->activeInHierarchy()) return;
  eng::GameObject* root = PoolRoot(owner);
  eng::GameObject* coin = nullptr;
  for (eng::Transform* ch : root->transform()->children())
    if (!ch->gameObject()->activeSelf()) {
      coin = ch->gameObject();
      break;
    }
  if (!coin) {
    coin = owner.scene()->Create("Coin", root);
    MakeCoin(*coin);
    coin->AddComponent<CoinFlight>();
  }
  coin->transform()->setPosition(from);
  coin->SetActive(true);
  eng::Ref<eng::GameObject> ref(coin);
  coin->GetComponent<CoinFlight>()->Move(to, kMoveTime, 1.5f, [ref] {
    if (ref) ref->SetActive(false);
  });
}

void CoinFlight::Move(const eng::Vec3& to, float time, float arcHeight, Action finish) {
  if (co_) StopRoutine(co_);
  flying_ = true;
  co_ = StartRoutine(MoveRoutine(to, time, arcHeight, std::move(finish)));
}

eng::Routine CoinFlight::MoveRoutine(eng::Vec3 to, float time, float arc, Action finish) {
  const double start = Clock();
  const eng::Vec3 from = transform()->position();
  for (;;) {
    co_await eng::NextFrame{};
    const double t = Clock() - start;
    const float s = eng::math::Clamp01(static_cast<float>(t / time));
    eng::Vec3 p = from + (to - from) * s;
    p.y += arc * 4.0f * s * (1.0f - s);
    transform()->setPosition(p);
    if (t >= time) break;
  }
  flying_ = false;
  if (finish) finish();
}

void CoinFlight::Fan(float startAngle, int index, int total, eng::Ref<eng::GameObject> target, Action finish) {
  if (total < 1) total = 1;
  const float sector = 360.0f / static_cast<float>(total);
  const float angle = startAngle + eng::Random::Range(sector * index + 0.2f * sector, sector * (index + 1) - 0.2f * sector);
  const eng::Vec3 launch(3.0f * eng::Random::Range(0.9f, 1.1f), 15.0f * eng::Random::Range(0.9f, 1.1f), 0);
  const eng::Vec3 v = eng::math::AngleAxis(angle, eng::Vec3(0, 1, 0)) * launch;
  if (co_) StopRoutine(co_);
  flying_ = true;
  co_ = StartRoutine(FanRoutine(v, std::move(target), std::move(finish)));
}

eng::Routine CoinFlight::FanRoutine(eng::Vec3 velocity, eng::Ref<eng::GameObject> target, Action finish) {
  double last = Clock();
  double t = 0;
  for (;;) {
    co_await eng::NextFrame{};
    const double now = Clock();
    const float dt = static_cast<float>(now - last);
    last = now;
    t += dt;
    velocity.y += kGravity * dt;
    eng::Vec3 p = transform()->position() + velocity * dt;
    if (p.y < 0.1f) p.y = 0.1f;
    transform()->setPosition(p);
    if (t >= kFanTime || (velocity.y < 0 && p.y <= 0.1f)) break;
  }
  // Into the player, following it as it moves.
  const eng::Vec3 from = transform()->position();
  const double start = Clock();
  for (;;) {
    co_await eng::NextFrame{};
    if (!target) break;
    const double tt = Clock() - start;
    const float s = eng::math::Clamp01(static_cast<float>(tt / kToPlayerTime));
    const eng::Vec3 goal = target->transform()->position() + eng::Vec3(0, 1, 0);
    eng::Vec3 p = from + (goal - from) * s;
    p.y += 2.0f * 0.35f * 4.0f * s * (1.0f - s);
    transform()->setPosition(p);
    if (tt >= kToPlayerTime) break;
  }
  flying_ = false;
  if (finish) finish();
  eng::Destroy(gameObject());
}

}  // namespace farm
