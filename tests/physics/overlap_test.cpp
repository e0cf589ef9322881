#include <algorithm>
#include <random>
#include <set>

#include "physics_fixture.h"

namespace physics_test {
namespace {

bool Inside(const WorldShape& s, const Vec3& p) {
  if (s.kind == ShapeKind::Box) {
    Vec3 d = p - s.center;
    for (int i = 0; i < 3; ++i)
      if (std::fabs(glm::dot(d, s.axis[i])) > s.half[i]) return false;
    return true;
  }
  float u, v;
  ClosestSegmentSegment(s.segA(), s.segB(), p, p, u, v);
  Vec3 q = s.segA() + (s.segB() - s.segA()) * u;
  return glm::length(p - q) <= s.radius;
}

WorldShape Moved(WorldShape s, const Vec3& d) {
  s.center += d;
  return s;
}

struct Layout {
  std::vector<Collider*> all;
};

// Mostly small things, some medium, a few huge slabs (more cells than one item may
// take), boxes and capsules turned every way, some scaled, half of them triggers.
Layout Scatter(Scene& scene, std::mt19937& rng, int n) {
  std::uniform_real_distribution<float> pos(-60, 60), height(-2, 2), angle(0, 360), u01(0, 1);
  Layout l;
  for (int i = 0; i < n; ++i) {
    GameObject* go = scene.Create("c" + std::to_string(i));
    go->transform()->setPosition({pos(rng), height(rng), pos(rng)});
    go->transform()->setEulerAngles({angle(rng), angle(rng), angle(rng)});
    if (u01(rng) < 0.2f) go->transform()->setLocalScale(Vec3(0.5f + u01(rng) * 2));
    float k = u01(rng);
    float size = k < 0.8f ? 0.05f + u01(rng) * 1.5f : (k < 0.95f ? 2 + u01(rng) * 6 : 20 + u01(rng) * 100);
    Collider* c = nullptr;
    switch (i % 3) {
      case 0: {
        auto* b = go->AddComponent<BoxCollider>();
        b->set_size({size, size * (0.2f + u01(rng)), size * (0.2f + u01(rng))});
        c = b;
        break;
      }
      case 1: {
        auto* s = go->AddComponent<SphereCollider>();
        s->set_radius(size * 0.5f);
        c = s;
        break;
      }
      default: {
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->set_radius(size * 0.25f);
        cap->set_height(size * (1 + u01(rng) * 2));
        cap->set_direction(static_cast<int>(u01(rng) * 2.99f));
        c = cap;
        break;
      }
    }
    c->set_isTrigger(u01(rng) < 0.5f);
    l.all.push_back(c);
  }
  return l;
}

using Overlap = PhysicsFixture;

TEST_F(Overlap, GridFindsExactlyTheBruteForcePairs) {
  const float cellSizes[] = {0.5f, 4.0f, 30.0f};
  for (unsigned seed = 1; seed <= 4; ++seed) {
    std::mt19937 rng(seed);
    Layout l = Scatter(scene, rng, 400);
    if (seed > 2) {
      // Far outliers (a pool parked out of sight) make the occupied area huge: the
      // grid then hashes its cells instead of laying them out densely.
      for (int k = 0; k < 6; ++k) {
        SphereCollider* s = Ball("far", {5000.0f + (k % 2) * 0.5f, 0, -5000.0f + k * 0.3f}, 0.4f, k % 2 == 0, false);
        l.all.push_back(s);
      }
    }
    std::set<std::pair<int, int>> brute;
    for (size_t i = 0; i < l.all.size(); ++i) {
      for (size_t j = i + 1; j < l.all.size(); ++j) {
        Collider* a = l.all[i];
        Collider* b = l.all[j];
        if (!a->isTrigger() && !b->isTrigger()) continue;
        bool ab = ShapesOverlap(a->worldShape(), b->worldShape());
        ASSERT_EQ(ab, ShapesOverlap(b->worldShape(), a->worldShape())) << "asymmetric test " << i << " " << j;
        if (ab) brute.insert({a->GetInstanceID(), b->GetInstanceID()});
      }
    }
    EXPECT_GT(brute.size(), 50u) << "layout too sparse to mean much";
    for (float cs : cellSizes) {
      SCOPED_TRACE("seed " + std::to_string(seed) + " cell " + std::to_string(cs));
      phys->set_cellSize(cs);
      std::vector<std::pair<Collider*, Collider*>> found;
      phys->FindTriggerPairs(found);
      std::set<std::pair<int, int>> got;
      for (auto& p : found) EXPECT_TRUE(got.insert({p.first->GetInstanceID(), p.second->GetInstanceID()}).second) << "pair twice";
      EXPECT_EQ(got, brute);
    }
    for (Collider* c : l.all) DestroyImmediate(c->gameObject());
  }
}

// The grid persists between steps. After long runs of small moves, jumps across
// cells, trips far outside the laid-out area, trigger flips, slot reuse, removals,
// new colliders and items growing into slabs, it must still give the brute-force
// pairs, in the very order a grid laid out from scratch gives them.
TEST_F(Overlap, KeptGridMatchesBruteForceAndAFreshLayoutAfterManyMoves) {
  std::mt19937 rng(11);
  std::uniform_real_distribution<float> u01(0, 1), step(-0.4f, 0.4f);
  // With 1-unit cells this layout is too sparse for dense cells: the hashed grid is
  // laid out every time. With 4-unit cells it is kept and updated in place.
  const struct {
    float cs;
    bool inPlace;
  } grids[] = {{1.0f, false}, {4.0f, true}};
  for (const auto [cs, inPlace] : grids) {
    SCOPED_TRACE("cell " + std::to_string(cs));
    phys->set_cellSize(cs);
    Layout l = Scatter(scene, rng, 240);
    for (Collider* c : l.all) c->transform()->setPosition(c->transform()->position() * 0.3f);  // denser
    std::vector<Vec3> vel;
    for (size_t i = 0; i < l.all.size(); ++i) vel.push_back(Vec3(step(rng), 0, step(rng)));
    std::vector<std::pair<Collider*, Collider*>> kept, fresh;
    const uint64_t layouts0 = phys->gridLayouts();
    const int rounds = 150;
    for (int round = 0; round < rounds; ++round) {
      const size_t stride = round % 4 == 1 ? 20 : 1;  // some rounds only a few move
      for (size_t i = round % stride; i < l.all.size(); i += stride) {
        Transform* t = l.all[i]->transform();
        Vec3 p = t->position() + vel[i];
        if (u01(rng) < 0.01f) p += Vec3(step(rng), 0, step(rng)) * 40.0f;  // a jump across many cells
        t->setPosition(p);
      }
      const auto pick = [&] { return static_cast<size_t>(u01(rng) * 0.999f * static_cast<float>(l.all.size())); };
      if (round % 7 == 3) l.all[pick()]->set_isTrigger(!l.all[pick()]->isTrigger());
      if (round % 5 == 1) {  // off and on again: its slot goes to another collider meanwhile
        Collider* c = l.all[pick()];
        c->set_enabled(false);
        phys->FindTriggerPairs(kept);
        c->set_enabled(true);
      }
      if (round % 11 == 6) {  // replaced by a newcomer
        const size_t k = pick();
        DestroyImmediate(l.all[k]->gameObject());
        l.all[k] = Ball("new", {step(rng) * 100, 0, step(rng) * 100}, 0.3f + u01(rng), u01(rng) < 0.5f, false);
      }
      if (round % 13 == 4) {  // one trip far away and back
        Transform* t = l.all[pick()]->transform();
        const Vec3 home = t->position();
        t->setPosition(home + Vec3(900, 0, -700));
        phys->FindTriggerPairs(kept);
        t->setPosition(home);
      }
      if (round % 17 == 8) {  // a slab for a while
        auto* box = dynamic_cast<BoxCollider*>(l.all[pick()]);
        if (box) box->set_size(box->size().x > 30 ? Vec3(1) : Vec3(70, 1, 70));
      }
      phys->FindTriggerPairs(kept);
      if (round % 3 != 2) continue;

      std::set<std::pair<int, int>> brute, got;
      for (size_t i = 0; i < l.all.size(); ++i) {
        for (size_t j = i + 1; j < l.all.size(); ++j) {
          Collider* a = l.all[i];
          Collider* b = l.all[j];
          if ((a->isTrigger() || b->isTrigger()) && ShapesOverlap(a->worldShape(), b->worldShape()))
            brute.insert({std::min(a->GetInstanceID(), b->GetInstanceID()), std::max(a->GetInstanceID(), b->GetInstanceID())});
        }
      }
      for (auto& p : kept) got.insert({p.first->GetInstanceID(), p.second->GetInstanceID()});
      EXPECT_EQ(got.size(), kept.size()) << "a pair twice, round " << round;
      EXPECT_EQ(got, brute) << "round " << round;
      if (round % 15 != 14) continue;
      phys->set_cellSize(cs * 2);  // a size change lays the grid out again
      phys->set_cellSize(cs);
      phys->FindTriggerPairs(fresh);
      EXPECT_TRUE(kept == fresh) << "order differs from a fresh layout, round " << round;
    }
    if (inPlace) {
      EXPECT_LT(phys->gridLayouts() - layouts0, static_cast<uint64_t>(rounds / 2)) << "hardly updated in place";
    }
    for (Collider* c : l.all) DestroyImmediate(c->gameObject());
  }
}

// Upright boxes and standing capsules take a shortcut in the overlap test. It must
// agree with the contact test (its own, general code) away from the touching point,
// and count exact touching as apart.
TEST_F(Overlap, UprightShortcutsAgreeWithTheContactTest) {
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> pos(-2, 2), yaw(0, 360), size(0.1f, 3), u01(0, 1);
  int checked = 0, overlapping = 0;
  for (int iter = 0; iter < 4000; ++iter) {
    Collider* c[2];
    for (int k = 0; k < 2; ++k) {
      GameObject* go = Make("s", {pos(rng), pos(rng) * 0.5f, pos(rng)});
      go->transform()->setEulerAngles({0, u01(rng) < 0.2f ? 0.0f : yaw(rng), 0});
      if (k == 0 || u01(rng) < 0.5f) {
        auto* b = go->AddComponent<BoxCollider>();
        b->set_size({size(rng), size(rng), size(rng)});
        c[k] = b;
      } else {
        auto* cap = go->AddComponent<CapsuleCollider>();
        cap->set_radius(size(rng) * 0.3f);
        cap->set_height(size(rng) * 1.5f);
        c[k] = cap;
      }
    }
    const WorldShape& a = c[0]->worldShape();
    const WorldShape& b = c[1]->worldShape();
    ShapeContact ct;
    const bool near = ContactShapes(a, b, 1e-3f, ct);
    if (!near || std::fabs(ct.depth) > 1e-3f) {
      ++checked;
      const bool overlap = near && ct.depth > 0;
      overlapping += overlap;
      EXPECT_EQ(ShapesOverlap(a, b), overlap) << "iteration " << iter << " depth " << ct.depth;
      EXPECT_EQ(ShapesOverlap(b, a), overlap) << "iteration " << iter;
    }
    DestroyImmediate(c[0]->gameObject());
    DestroyImmediate(c[1]->gameObject());
  }
  EXPECT_GT(checked, 3000);
  EXPECT_GT(overlapping, 800);

  struct {
    const char* what;
    Vec3 boxPos;
    float boxYaw;
    Vec3 otherPos;
    bool capsule;
    bool overlap;
  } cases[] = {
      {"faces touching", {0, 0, 0}, 0, {1, 0, 0}, false, false},
      {"faces just overlapping", {0, 0, 0}, 0, {0.999f, 0, 0}, false, true},
      {"capsule standing on the top", {0, 0, 0}, 0, {0, 1.5f, 0}, true, false},
      {"capsule sunk into the top", {0, 0, 0}, 0, {0, 1.49f, 0}, true, true},
      {"capsule beside a turned box's face", {0, 0, 0}, 45, {1.0f, 0, 0}, true, true},
      {"capsule off a turned box's corner", {0, 0, 0}, 45, {1.3f, 0, 1.3f}, true, false},
  };
  for (const auto& tc : cases) {
    BoxCollider* box = Box("box", tc.boxPos, {1, 1, 1}, true, false);
    box->transform()->setEulerAngles({0, tc.boxYaw, 0});
    Collider* other;
    if (tc.capsule) {
      auto* cap = Make("cap", tc.otherPos)->AddComponent<CapsuleCollider>();
      cap->set_radius(0.5f);
      cap->set_height(2);
      other = cap;
    } else {
      other = Box("other", tc.otherPos, {1, 1, 1}, false, false);
    }
    EXPECT_EQ(ShapesOverlap(box->worldShape(), other->worldShape()), tc.overlap) << tc.what;
    DestroyImmediate(box->gameObject());
    DestroyImmediate(other->gameObject());
  }
}

// The narrow phase against plain geometry: a point inside both shapes proves an
// overlap, and pushing one shape out along the contact normal by the reported depth
// must separate them.
TEST_F(Overlap, ContactsAgreeWithSampledGeometry) {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> pos(-1.5f, 1.5f), angle(0, 360), size(0.2f, 2.0f), u01(0, 1);
  int overlaps = 0, sampled = 0;
  for (int iter = 0; iter < 3000; ++iter) {
    WorldShape s[2];
    for (auto& sh : s) {
      Quat q = math::Euler(angle(rng), angle(rng), angle(rng));
      Vec3 c(pos(rng), pos(rng), pos(rng));
      switch (static_cast<int>(u01(rng) * 2.999f)) {
        case 0:
          sh.kind = ShapeKind::Box;
          sh.center = c;
          for (int i = 0; i < 3; ++i) sh.axis[i] = q * Vec3(i == 0, i == 1, i == 2);
          sh.half = Vec3(size(rng), size(rng), size(rng)) * 0.5f;
          break;
        case 1:
          sh = MakeSphere(c, size(rng) * 0.5f);
          break;
        default: {
          Vec3 d = q * Vec3(0, size(rng) * 0.5f, 0);
          sh = MakeCapsule(c - d, c + d, size(rng) * 0.3f);
        }
      }
    }
    ShapeContact ct;
    bool hit = ContactShapes(s[0], s[1], 0, ct);
    Aabb box = s[0].Bounds();
    bool common = false;
    for (int k = 0; k < 400 && !common; ++k) {
      Vec3 p = box.min + (box.max - box.min) * Vec3(u01(rng), u01(rng), u01(rng));
      common = Inside(s[0], p) && Inside(s[1], p);
    }
    if (common) {
      ++sampled;
      EXPECT_TRUE(hit) << "a shared point but no contact, kinds " << int(s[0].kind) << " " << int(s[1].kind);
    }
    if (hit) {
      ++overlaps;
      EXPECT_GT(ct.depth, 0);
      EXPECT_FALSE(ShapesOverlap(Moved(s[0], ct.normal * (ct.depth + 1e-3f)), s[1]))
          << "push-out does not separate, kinds " << int(s[0].kind) << " " << int(s[1].kind) << " depth " << ct.depth;
    }
  }
  EXPECT_GT(overlaps, 500);
  EXPECT_GT(sampled, 300);
}

TEST_F(Overlap, RotatedBoxCornerAgainstBox) {
  // A 2-unit cube turned 45° reaches 1.414 along x; its bounds overlap well before it does.
  BoxCollider* a = Box("a", {0, 0, 0}, {2, 2, 2}, true, false);
  a->transform()->setEulerAngles({0, 45, 0});
  struct {
    float x;
    bool overlap;
  } cases[] = {{2.3f, true}, {2.45f, false}, {2.6f, false}};
  for (auto& c : cases) {
    BoxCollider* b = Box("b", {c.x, 0, 0}, {2, 2, 2}, false, false);
    EXPECT_TRUE(a->bounds().Overlaps(b->bounds()) || !c.overlap);
    EXPECT_EQ(ShapesOverlap(a->worldShape(), b->worldShape()), c.overlap) << c.x;
    DestroyImmediate(b->gameObject());
  }
}

}  // namespace
}  // namespace physics_test
