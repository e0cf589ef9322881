// A running world must not allocate once its lists have grown to the scene's size.
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <new>

#include "physics_fixture.h"

namespace {
std::atomic<long> g_news{0};
}  // namespace

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void* operator new(std::size_t n) {
  g_news.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace physics_test {
namespace {

class Tally : public Component {
 public:
  int enters = 0, exits = 0, hits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
  void OnCollisionEnter(const Collision&) override { ++hits; }
};

using SteadyState = PhysicsFixture;

TEST_F(SteadyState, StepsQueriesAndMovesDoNotAllocate) {
  BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {80, 1, 80}, false, false);
  floor->gameObject()->set_layer(kFloor);
  std::vector<Transform*> movers;
  for (int i = 0; i < 60; ++i) {
    BoxCollider* zone = Box("zone", {(i % 10) * 6.0f, 0.5f, (i / 10) * 6.0f}, {2, 1, 2}, true, false);
    zone->gameObject()->AddComponent<Tally>();
    SphereCollider* m = Ball("mover", zone->transform()->position(), 0.3f, false, false);
    m->gameObject()->AddComponent<Tally>();
    movers.push_back(m->transform());
  }
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 20; ++i) {
    SphereCollider* s = Ball("body", {i * 2.0f, 3, -5}, 0.25f, false, false);
    s->set_bounciness(0.5f);
    s->gameObject()->AddComponent<Tally>();
    bodies.push_back(s->gameObject()->AddComponent<Rigidbody>());
  }
  GameObject* player = Make("player", {0, 0, -10});
  auto* cc = player->AddComponent<CharacterController>();
  cc->set_center({0, 1, 0});
  std::vector<Collider*> overlaps;
  overlaps.reserve(64);
  RaycastHit hit;

  // Everything moves on a 120-step cycle: in and out of the zones, bodies thrown up.
  auto cycle = [&](int step) {
    float phase = static_cast<float>(step % 120) / 120.0f * 6.2831853f;
    for (size_t i = 0; i < movers.size(); ++i) {
      Vec3 home((i % 10) * 6.0f, 0.5f, (i / 10) * 6.0f);
      movers[i]->setPosition(home + Vec3(std::sin(phase + i) * 2.5f, 0, 0));
    }
    if (step % 120 == 0)
      for (Rigidbody* b : bodies) b->AddForce({0, 8, 0}, ForceMode::VelocityChange);
    cc->Move(Vec3(std::cos(phase), 0, std::sin(phase)) * 0.2f);
    phys->Raycast({0, 1, -20}, {0, 0, 1}, 50, LayerMask::kEverything, hit);
    phys->OverlapSphere({10, 0.5f, 10}, 3, LayerMask::kEverything, overlaps, true);
    phys->FixedStep(1.0f / 60.0f);
  };
  for (int s = 0; s < 360; ++s) cycle(s);  // lists reach their sizes
  const long before = g_news.load();
  for (int s = 360; s < 480; ++s) cycle(s);
  EXPECT_EQ(g_news.load() - before, 0);

  int enters = 0, exits = 0, hits = 0;
  for (Tally* t : scene.FindObjectsOfType<Tally>()) {
    enters += t->enters;
    exits += t->exits;
    hits += t->hits;
  }
  EXPECT_GT(enters, 500) << "the cycle does exercise contacts";
  EXPECT_GT(exits, 500);
  EXPECT_GT(hits, 20);
}

}  // namespace
}  // namespace physics_test
