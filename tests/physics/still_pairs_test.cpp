// A step tests only the pairs with a side that changed; pairs of two still
// shapes keep what they had. Whatever changes (moves, a resize, a trigger flip,
// a collider switched off and on, a body taking a shape over), the episodes
// after each step must be exactly the overlapping pairs.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <string>

#include "physics_fixture.h"
#include "platform/physics/shape.h"

namespace physics_test {
namespace {

// Which side has heard the other enter and not yet leave.
struct Inside : Component {
  static std::set<std::pair<int, int>>& Sides() {
    static std::set<std::pair<int, int>> s;
    return s;
  }
  void OnTriggerEnter(Collider& other) override { Sides().insert({gameObject()->GetInstanceID(), other.gameObject()->GetInstanceID()}); }
  void OnTriggerExit(Collider& other) override { Sides().erase({gameObject()->GetInstanceID(), other.gameObject()->GetInstanceID()}); }
};

using StillPairs = PhysicsFixture;

TEST_F(StillPairs, EpisodesAreTheOverlapsWhileOnlyAFewThingsChange) {
  Inside::Sides().clear();
  std::mt19937 rng(5);
  std::uniform_real_distribution<float> pos(-12, 12), u01(0, 1), step(-0.3f, 0.3f);
  std::vector<SphereCollider*> all;
  for (int i = 0; i < 160; ++i) {
    SphereCollider* s = Ball("b" + std::to_string(i), {pos(rng), 0, pos(rng)}, 0.3f + u01(rng), u01(rng) < 0.5f, false);
    s->gameObject()->AddComponent<Inside>();
    all.push_back(s);
  }
  const auto pick = [&] { return all[static_cast<size_t>(u01(rng) * 0.999f * static_cast<float>(all.size()))]; };
  GameObject* carrier = nullptr;
  for (int round = 0; round < 120; ++round) {
    for (int k = 0; k < 6; ++k) {  // a few walk, the rest stand
      Transform* t = pick()->transform();
      t->setPosition(t->position() + Vec3(step(rng), 0, step(rng)));
    }
    switch (round % 6) {
      case 1: pick()->set_radius(0.3f + 2 * u01(rng)); break;  // grows or shrinks where it stands
      case 2: pick()->set_isTrigger(!pick()->isTrigger()); break;
      case 3: {
        SphereCollider* c = pick();
        c->set_enabled(false);
        Frame();
        c->set_enabled(true);
        break;
      }
      case 4:
        // A body over two still shapes makes them one owner's parts: no pair between them.
        if (!carrier) {
          carrier = Make("carrier", Vec3(0));
          carrier->AddComponent<Rigidbody>()->set_isKinematic(true);
          pick()->transform()->SetParent(carrier->transform());
          pick()->transform()->SetParent(carrier->transform());
        } else {
          DestroyImmediate(carrier->GetComponent<Rigidbody>());
          carrier = nullptr;
        }
        break;
      default: break;
    }
    Frame();

    std::set<std::pair<int, int>> want, got;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        Collider* a = all[i];
        Collider* b = all[j];
        if (!(a->isTrigger() || b->isTrigger()) || (a->attachedRigidbody() && a->attachedRigidbody() == b->attachedRigidbody()))
          continue;
        if (!ShapesOverlap(a->worldShape(), b->worldShape())) continue;
        const int x = a->gameObject()->GetInstanceID(), y = b->gameObject()->GetInstanceID();
        want.insert({std::min(x, y), std::max(x, y)});
      }
    for (const auto& [self, other] : Inside::Sides())
      if (Inside::Sides().count({other, self})) got.insert({std::min(self, other), std::max(self, other)});
    ASSERT_EQ(got, want) << "round " << round;
    EXPECT_EQ(phys->triggerContactCount(), want.size()) << "round " << round;
  }
}

// Loose bodies get grown boxes in the grid for a step; the grid must shrink them
// back once a body stops, turns kinematic or leaves, or pairs go missing.
TEST_F(StillPairs, EpisodesStayTheOverlapsAsLooseBodiesStartAndStop) {
  Inside::Sides().clear();
  std::mt19937 rng(9);
  std::uniform_real_distribution<float> pos(-10, 10), u01(0, 1), vel(-6, 6);
  std::vector<SphereCollider*> all;
  for (int i = 0; i < 120; ++i) {
    SphereCollider* s = Ball("s" + std::to_string(i), {pos(rng), 0, pos(rng)}, 0.3f + u01(rng), u01(rng) < 0.5f, false);
    s->gameObject()->AddComponent<Inside>();
    all.push_back(s);
  }
  std::vector<Rigidbody*> bodies;
  for (int i = 0; i < 6; ++i) {
    SphereCollider* s = Ball("d" + std::to_string(i), {pos(rng), 0, pos(rng)}, 0.5f, true, false);
    s->gameObject()->AddComponent<Inside>();
    Rigidbody* b = s->gameObject()->AddComponent<Rigidbody>();
    b->set_useGravity(false);
    bodies.push_back(b);
    all.push_back(s);
  }
  for (int round = 0; round < 240; ++round) {
    Rigidbody* b = bodies[static_cast<size_t>(round) % bodies.size()];
    switch (round % 5) {
      case 0: b->set_velocity(Vec3(vel(rng), 0, vel(rng))); break;
      case 1: b->set_isKinematic(!b->isKinematic()); break;
      case 2: b->set_velocity(Vec3(0)); break;
      case 3:
        b->set_enabled(false);
        Frame();
        b->set_enabled(true);
        break;
      default: break;
    }
    for (Rigidbody* r : bodies)  // keep them over the still ones
      if (glm::length(r->transform()->position()) > 12) r->transform()->setPosition(Vec3(0));
    Frame();

    std::set<std::pair<int, int>> want, got;
    for (size_t i = 0; i < all.size(); ++i)
      for (size_t j = i + 1; j < all.size(); ++j) {
        Collider* x = all[i];
        Collider* y = all[j];
        if (!(x->isTrigger() || y->isTrigger())) continue;
        if (!ShapesOverlap(x->worldShape(), y->worldShape())) continue;
        const int p = x->gameObject()->GetInstanceID(), q = y->gameObject()->GetInstanceID();
        want.insert({std::min(p, q), std::max(p, q)});
      }
    for (const auto& [self, other] : Inside::Sides())
      if (Inside::Sides().count({other, self})) got.insert({std::min(self, other), std::max(self, other)});
    ASSERT_EQ(got, want) << "round " << round;
  }
}

}  // namespace
}  // namespace physics_test
