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
