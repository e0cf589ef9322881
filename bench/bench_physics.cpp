// Physics step costs on farm-like layouts: many small movers and zones spread so
// that each has a few neighbours, all moving every step.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "alloc_counter.h"
#include "platform/core/game_object.h"
#include "platform/physics/character_controller.h"
#include "platform/physics/collider.h"
#include "platform/physics/layers.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigidbody.h"

namespace {

using namespace eng;

// Times the physics world over a random farm of boxes, spheres and capsules on a floor slab. A
// Farm builds the scene; a timed pass then either moves its colliders and runs one fixed step, or
// tries a ray or a character move in a farm that stands still. Counter sits on each of those
// colliders and tallies trigger callbacks in statics shared by every farm in the process, so a
// benchmark that reports them has to zero them first.
class Counter : public Component {
 public:
  static inline long enters = 0, exits = 0;
  void OnTriggerEnter(Collider&) override { ++enters; }
  void OnTriggerExit(Collider&) override { ++exits; }
};

struct Farm {
  Scene scene;
  PhysicsWorld* phys;
  std::vector<Transform*> movers;
  // Runs parallel to movers: vel[i] belongs to movers[i]. The floor is in neither, so Move leaves
  // it alone.
  std::vector<Vec3> vel;
  float side;

  // areaPer square units per collider: 5 puts about three in each 4-unit cell.
  explicit Farm(int n, float areaPer = 5, unsigned seed = 1) {
    Scene::SetActive(&scene);
    phys = scene.AddSystem(std::make_unique<PhysicsWorld>());
    // The area grows with the count to keep the density fixed: 2000 colliders at 5 square units
    // each give a side of 100.
    side = std::sqrt(areaPer * static_cast<float>(n));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> u(0, 1);
    for (int i = 0; i < n; ++i) {
      GameObject* go = scene.Create("c");
      go->AddComponent<Counter>();
      go->transform()->setPosition({u(rng) * side, 0.5f, u(rng) * side});
      float k = u(rng);
      Collider* c;
      if (k < 0.25f) {  // zones: pads, storage areas
        auto* b = go->AddComponent<BoxCollider>();
        b->set_size({1.5f + u(rng) * 2, 1, 1.5f + u(rng) * 2});
        go->transform()->setEulerAngles({0, u(rng) * 360, 0});
        c = b;
      } else if (k < 0.7f) {  // items
        auto* s = go->AddComponent<SphereCollider>();
        s->set_radius(0.2f + u(rng) * 0.3f);
        c = s;
      } else {  // characters
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->set_radius(0.3f + u(rng) * 0.2f);
        cap->set_height(1.2f + u(rng));
        c = cap;
      }
      // Boxes are always triggers, and so are about 30% of the other shapes: 0.25 + 0.75 * 0.3
      // makes 0.475 of the whole.
      c->set_isTrigger(k < 0.25f || u(rng) < 0.3f);
      movers.push_back(go->transform());
      float a = u(rng) * 6.2831853f;
      vel.push_back(Vec3(std::cos(a), 0, std::sin(a)) * (0.5f + u(rng) * 2.5f));
    }
    // A floor slab under everything, as every stage has.
    GameObject* floor = scene.Create("floor");
    floor->set_layer(Layers::kFirstFree);
    floor->transform()->setPosition({side * 0.5f, -0.5f, side * 0.5f});
    floor->AddComponent<BoxCollider>()->set_size({side + 10, 1, side + 10});
  }
  ~Farm() { Scene::SetActive(nullptr); }

  // Moves the first `moving` colliders; the rest stand still, as much of a farm does.
  void Move(float dt, size_t moving = SIZE_MAX) {
    for (size_t i = 0; i < movers.size() && i < moving; ++i) {
      Vec3 p = movers[i]->position() + vel[i] * dt;
      for (int a : {0, 2}) {
        if (p[a] < 0 || p[a] > side) {
          vel[i][a] = -vel[i][a];
          // Put back on the edge, so the reversed velocity carries it inwards on the next move.
          // With a side of 100, an x of 100.04 becomes 100.
          p[a] = std::fmin(std::fmax(p[a], 0.0f), side);
        }
      }
      movers[i]->setPosition(p);
    }
  }
};

void BM_ContactPass(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  Farm farm(n, static_cast<float>(state.range(1)));
  // Multiplies before dividing, since 20 / 100 alone would be 0 in integers: 2000 * 20 / 100 gives
  // 400 movers.
  const auto moving = static_cast<size_t>(n * state.range(2) / 100);
  const float dt = 1.0f / 60.0f;
  for (int i = 0; i < 30; ++i) {
    farm.Move(dt, moving);
    farm.phys->FixedStep(dt);
  }
  // Zeroed after the 30 warm-up steps, so the burst of enters from colliders that overlap at the
  // start does not count towards the averages.
  Counter::enters = Counter::exits = 0;
  long allocs0 = farm::bench::Allocations();
  const uint64_t layouts0 = farm.phys->gridLayouts();
  long steps = 0;
  for (auto _ : state) {
    farm.Move(dt, moving);
    farm.phys->FixedStep(dt);
    ++steps;
  }
  state.counters["contacts"] = static_cast<double>(farm.phys->triggerContactCount());
  state.counters["enters/step"] = static_cast<double>(Counter::enters) / static_cast<double>(steps);
  state.counters["allocs/step"] = static_cast<double>(farm::bench::Allocations() - allocs0) / static_cast<double>(steps);
  state.counters["layouts/step"] = static_cast<double>(farm.phys->gridLayouts() - layouts0) / static_cast<double>(steps);
}
// Arguments: colliders, square units per collider, percent of them moving.
BENCHMARK(BM_ContactPass)
    ->Args({2000, 5, 100})
    ->Args({4000, 5, 100})
    ->Args({2000, 10, 100})
    ->Args({2000, 5, 20})
    ->Unit(benchmark::kMicrosecond);

// Bounding products: dynamic bodies falling, bouncing and resting on the floor,
// on top of a 2000-collider farm.
void BM_BodiesOnFloor(benchmark::State& state) {
  Farm farm(2000);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> u(0, 1);
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < state.range(0); ++i) {
    GameObject* go = farm.scene.Create("product");
    go->transform()->setPosition({u(rng) * farm.side, 1 + u(rng) * 4, u(rng) * farm.side});
    auto* s = go->AddComponent<SphereCollider>();
    s->set_radius(0.25f);
    s->set_bounciness(0.4f);
    bodies.push_back(go->AddComponent<Rigidbody>());
  }
  const float dt = 1.0f / 60.0f;
  long steps = 0;
  for (auto _ : state) {
    farm.Move(dt);
    farm.phys->FixedStep(dt);
    // 240 steps are 4 simulated seconds. Without the throw, a long run would mostly time bodies
    // that have settled.
    if (++steps % 240 == 0)  // throw them up again now and then
      for (Rigidbody* b : bodies) b->AddForce({0, 6, 0}, ForceMode::VelocityChange);
  }
}
BENCHMARK(BM_BodiesOnFloor)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_Raycast(benchmark::State& state) {
  Farm farm(static_cast<int>(state.range(0)));
  farm.phys->FixedStep(1.0f / 60.0f);
  RaycastHit hit;
  const uint32_t mask = LayerMask::kEverything;
  float x = 0;
  for (auto _ : state) {
    // Shifts the ray's start along x and wraps it at the far edge: with a side of 100, 98.6 is
    // followed by 0.3.
    x = std::fmod(x + 1.7f, farm.side);
    benchmark::DoNotOptimize(farm.phys->Raycast({x, 1, 0}, {0, 0, 1}, 5, mask, hit));
  }
}
BENCHMARK(BM_Raycast)->Arg(2000)->Unit(benchmark::kMicrosecond);

void BM_ControllerMove(benchmark::State& state) {
  Farm farm(static_cast<int>(state.range(0)));
  GameObject* p = farm.scene.Create("player");
  p->transform()->setPosition({farm.side * 0.5f, 0, farm.side * 0.5f});
  auto* cc = p->AddComponent<CharacterController>();
  cc->set_center({0, 1, 0});
  farm.phys->FixedStep(1.0f / 60.0f);
  float a = 0;
  for (auto _ : state) {
    a += 0.05f;
    // Each call goes 0.1 units and turns 0.05 radians, so an unblocked player walks a circle of
    // radius 2 about its start and closes it in some 126 calls, never drifting off the farm.
    cc->Move(Vec3(std::cos(a), 0, std::sin(a)) * 0.1f);
  }
}
BENCHMARK(BM_ControllerMove)->Arg(2000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
