#include <functional>

#include "physics_fixture.h"

namespace physics_test {
namespace {

// Records the body's velocity as each hook sees it.
class Probe : public Component {
 public:
  std::function<void()> onUpdate;
  void Update() override {
    if (onUpdate) onUpdate();
  }
  void OnCollisionEnter(const Collision& c) override {
    hits.push_back(c);
    velocityAtHit.push_back(GetComponent<Rigidbody>()->velocity());
  }
  std::vector<Collision> hits;
  std::vector<Vec3> velocityAtHit;
};

struct Bodies : PhysicsFixture {
  BoxCollider* Floor() {
    BoxCollider* f = Box("floor", {0, -0.5f, 0}, {40, 1, 40}, false);
    f->gameObject()->set_layer(kFloor);
    return f;
  }
  Rigidbody* Body(const std::string& name, const Vec3& pos, float r = 0.25f) {
    SphereCollider* s = Ball(name, pos, r, false, false);
    s->gameObject()->AddComponent<Probe>();
    return s->gameObject()->AddComponent<Rigidbody>();
  }
};

TEST_F(Bodies, BallBouncesOnTheFloorWithRestitutionAndOneEnterPerBounce) {
  BoxCollider* floor = Floor();
  Rigidbody* rb = Body("ball", {0, 3, 0});
  rb->gameObject()->GetComponent<SphereCollider>()->set_bounciness(0.6f);
  auto* probe = rb->GetComponent<Probe>();
  float apex = 0, lastApex = 3;
  std::vector<float> apexes;
  bool rising = false;
  for (int i = 0; i < 60 * 6; ++i) {
    Frame();
    float y = rb->transform()->position().y;
    if (rb->velocity().y > 0) {
      rising = true;
      apex = std::max(apex, y);
    } else if (rising) {
      rising = false;
      apexes.push_back(apex);
      apex = 0;
    }
    ASSERT_GT(y, 0.2f) << "fell into the floor at frame " << i;
  }
  ASSERT_GE(probe->hits.size(), 3u);
  int fast = 0;  // touches quick enough for the bounce ratio to mean something
  for (size_t k = 0; k < probe->hits.size(); ++k) {
    const Collision& c = probe->hits[k];
    EXPECT_EQ(Layers::LayerToName(c.layer), "Floor");
    EXPECT_EQ(c.collider, floor);
    EXPECT_NEAR(c.normal.y, 1.0f, 1e-4f);
    EXPECT_LT(c.relativeVelocity.y, 0) << "approaching at first touch";
    if (-c.relativeVelocity.y > 2) {
      ++fast;
      // The callback already sees the bounced velocity.
      EXPECT_NEAR(probe->velocityAtHit[k].y / -c.relativeVelocity.y, 0.6f, 0.06f) << "bounce " << k;
    }
  }
  EXPECT_GE(fast, 2);
  ASSERT_GE(apexes.size(), 2u);
  for (float a : apexes) {
    EXPECT_LT(a, lastApex);
    lastApex = a;
  }
  // It comes to rest on the surface, in one continuous touch.
  size_t hits = probe->hits.size();
  Frame(60);
  EXPECT_EQ(probe->hits.size(), hits);
  EXPECT_NEAR(rb->transform()->position().y, 0.25f, 0.02f);
  // The floor hears each touch too, naming the ball.
  auto* floorLog = floor->GetComponent<ContactLog>();
  EXPECT_EQ(floorLog->collisions.size(), hits);
  EXPECT_EQ(floorLog->collisions[0].gameObject, rb->gameObject());
  EXPECT_NEAR(floorLog->collisions[0].normal.y, -1.0f, 1e-4f);
}

TEST_F(Bodies, ForcesQueuedInUpdateApplyAtTheNextStep) {
  struct Case {
    const char* name;
    ForceMode mode;
    float mass;
    Vec3 arg;
    Vec3 dv;  // expected velocity change after one 1/60 s step
  } cases[] = {
      {"velocity change", ForceMode::VelocityChange, 2, {0, 0, 5}, {0, 0, 5}},
      {"impulse", ForceMode::Impulse, 2, {0, 0, 5}, {0, 0, 2.5f}},
      {"force", ForceMode::Force, 2, {120, 0, 0}, {1, 0, 0}},
      {"acceleration", ForceMode::Acceleration, 2, {0, 60, 0}, {0, 1, 0}},
  };
  float x = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Rigidbody* rb = Body("b", {x += 10, 5, 0});
    rb->set_useGravity(false);
    rb->set_mass(c.mass);
    auto* probe = rb->GetComponent<Probe>();
    Vec3 seenInUpdate(-1);
    bool kicked = false;
    probe->onUpdate = [&] {
      if (kicked) return;
      kicked = true;
      rb->AddForce(c.arg, c.mode);
      seenInUpdate = rb->velocity();
    };
    Frame();
    EXPECT_EQ(seenInUpdate, Vec3(0));
    EXPECT_EQ(rb->velocity(), Vec3(0)) << "nothing before the next step";
    Frame();
    EXPECT_NEAR(glm::length(rb->velocity() - c.dv), 0, 1e-4f);
    Frame();
    EXPECT_NEAR(glm::length(rb->velocity() - c.dv), 0, 1e-4f) << "applied once";
    DestroyImmediate(rb->gameObject());
  }
}

TEST_F(Bodies, TorqueVelocityChangeAddsRadiansPerSecond) {
  Rigidbody* rb = Body("spinner", {0, 5, 0});
  rb->set_useGravity(false);
  rb->set_angularDrag(0);
  rb->AddTorque({0, 3, 0}, ForceMode::VelocityChange);
  EXPECT_EQ(rb->angularVelocity(), Vec3(0));
  Frame();
  EXPECT_NEAR(rb->angularVelocity().y, 3, 1e-5f);
  Frame(59);
  // 60 steps at 3 rad/s: 3 radians about y.
  float yaw = math::Yaw(rb->transform()->rotation()) * kDeg2Rad;
  EXPECT_NEAR(yaw, 3.0f, 0.01f);
  rb->AddTorque({0, 2, 0}, ForceMode::Impulse);  // over the default inertia 0.1 × mass
  Frame();
  EXPECT_NEAR(rb->angularVelocity().y, 3 + 2 / 0.1f, 1e-3f);
}

TEST_F(Bodies, GravityIsAWorldSettingAndTheGameMayBringItsOwn) {
  Rigidbody* a = Body("a", {0, 50, 0});
  Rigidbody* b = Body("b", {10, 50, 0});
  phys->gravity = Vec3(0, -20, 0);
  b->set_useGravity(false);
  // The game's thrown things: engine gravity off, −30 written into the velocity each frame.
  b->GetComponent<Probe>()->onUpdate = [b] {
    Vec3 v = b->velocity();
    v.y += Time::deltaTime * -30;
    b->set_velocity(v);
  };
  Frame(60);
  EXPECT_NEAR(a->velocity().y, -20, 1e-3f);
  EXPECT_NEAR(b->velocity().y, -30, 1e-3f);
  phys->gravity = Vec3(0);
  Vec3 va = a->velocity();
  Frame(10);
  EXPECT_EQ(a->velocity(), va);
}

TEST_F(Bodies, KinematicBodiesStayWhereScriptsPutThemAndStillCarryOthers) {
  Floor();
  GameObject* plat = Make("platform", {0, 2, 0});
  plat->AddComponent<BoxCollider>()->set_size({4, 0.5f, 4});
  auto* kin = plat->AddComponent<Rigidbody>();
  kin->set_isKinematic(true);
  kin->set_velocity({5, 0, 0});
  kin->AddForce({0, 100, 0}, ForceMode::VelocityChange);
  Rigidbody* ball = Body("ball", {0, 4, 0});
  Frame(120);
  EXPECT_EQ(plat->transform()->position(), Vec3(0, 2, 0)) << "not integrated, not pushed";
  EXPECT_NEAR(ball->transform()->position().y, 2.25f + 0.25f, 0.02f) << "rests on the kinematic box";
  // Switched to dynamic, the queued force is long gone; it falls to the floor.
  kin->set_velocity(Vec3(0));
  kin->set_isKinematic(false);
  Frame(120);
  EXPECT_NEAR(plat->transform()->position().y, 0.25f, 0.02f);
}

// A body that rested kinematic for many steps falls again once made loose, and
// a push queued while it was kinematic is dropped at the next step.
TEST_F(Bodies, AKinematicSpellLeavesNoQueuedPushAndEndsWhenMadeLoose) {
  Floor();
  Rigidbody* rb = Body("b", {0, 5, 0});
  Frame(5);
  rb->set_isKinematic(true);
  rb->set_velocity(Vec3(0));
  const Vec3 held = rb->transform()->position();
  Frame(30);
  rb->AddForce({0, 0, 50}, ForceMode::VelocityChange);
  Frame(30);
  EXPECT_EQ(rb->transform()->position(), held);
  rb->set_isKinematic(false);
  Frame(120);
  EXPECT_NEAR(rb->transform()->position().y, 0.25f, 0.05f) << "falls to the floor";
  EXPECT_NEAR(rb->transform()->position().z, held.z, 1e-4f) << "the push queued while kinematic is gone";
}

TEST_F(Bodies, ConstraintsFreezeAxes) {
  Rigidbody* rb = Body("b", {0, 5, 0});
  rb->set_useGravity(false);
  rb->set_constraints(kFreezePositionX | kFreezeRotation);
  rb->AddForce({4, 0, 3}, ForceMode::VelocityChange);
  rb->AddTorque({1, 2, 3}, ForceMode::VelocityChange);
  Frame(30);
  Vec3 p = rb->transform()->position();
  EXPECT_EQ(p.x, 0);
  EXPECT_NEAR(p.z, 3 * 30 / 60.0f, 1e-4f);
  EXPECT_EQ(rb->angularVelocity(), Vec3(0));
  EXPECT_NEAR(math::Angle(rb->transform()->rotation(), math::Identity()), 0, 1e-3f);
}

TEST_F(Bodies, ShapesOnChildrenBelongToTheBodyAndTeleportsStick) {
  Floor();
  GameObject* drop = Make("drop", {0, 3, 0});
  auto* rb = drop->AddComponent<Rigidbody>();
  GameObject* piece = Make("piece", {0, 3, 0}, drop);
  piece->AddComponent<BoxCollider>()->set_size({0.5f, 0.5f, 0.5f});
  Frame(120);
  EXPECT_NEAR(drop->transform()->position().y, 0.25f, 0.02f) << "lands on its child's box";
  drop->transform()->setPosition({5, 3, 5});
  rb->set_velocity(Vec3(0));
  Frame();
  EXPECT_NEAR(drop->transform()->position().x, 5, 1e-5f);
  EXPECT_GT(drop->transform()->position().y, 2.9f);
}

}  // namespace
}  // namespace physics_test

namespace physics_test {

// A collider's body is found again after a re-parent, whether its own parent
// or one further up changed, and not only while its object keeps moving.
TEST_F(Bodies, ReparentingMovesAShapeToItsNewBody) {
  auto carrier = [&](const std::string& name, const Vec3& pos) {
    GameObject* go = Make(name, pos);
    auto* b = go->AddComponent<Rigidbody>();
    b->set_isKinematic(true);
    return b;
  };
  Rigidbody* a = carrier("A", Vec3(0, 0, 0));
  Rigidbody* b = carrier("B", Vec3(10, 0, 0));
  GameObject* mid = Make("mid", Vec3(0, 1, 0), a->gameObject());
  SphereCollider* leaf = Ball("leaf", Vec3(0, 2, 0), 0.5f, true, false, mid);
  SphereCollider* loose = Ball("loose", Vec3(0, 3, 0), 0.5f, true, false, a->gameObject());
  Frame();
  EXPECT_EQ(leaf->attachedRigidbody(), a);
  EXPECT_EQ(loose->attachedRigidbody(), a);

  for (int i = 0; i < 3; ++i) {  // carried along: still A's
    a->transform()->setPosition(Vec3(0.1f * static_cast<float>(i), 0, 0));
    Frame();
  }
  EXPECT_EQ(leaf->attachedRigidbody(), a);

  mid->transform()->SetParent(b->transform());
  loose->transform()->SetParent(nullptr);
  Frame();
  EXPECT_EQ(leaf->attachedRigidbody(), b);
  EXPECT_EQ(loose->attachedRigidbody(), nullptr);

  loose->gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true);
  Frame();
  Rigidbody* own = loose->gameObject()->GetComponent<Rigidbody>();
  EXPECT_EQ(loose->attachedRigidbody(), own);
  loose->transform()->setPosition(Vec3(5, 0, 0));
  Frame();
  EXPECT_EQ(loose->attachedRigidbody(), own);
  loose->transform()->SetParent(a->transform());
  Frame();
  EXPECT_EQ(loose->attachedRigidbody(), own);  // its own body comes first
}

// A body coming or going between steps shows in a query made before the next
// step, for the shapes under it and not for the others.
TEST_F(Bodies, AQueryBetweenStepsSeesABodyThatCameOrWent) {
  GameObject* crate = Make("crate", Vec3(5, 0, 0));
  Ball("lid", Vec3(5, 1, 0), 0.5f, false, false, crate);
  GameObject* rock = Make("rock", Vec3(-5, 1, 0));
  rock->AddComponent<SphereCollider>()->set_radius(0.5f);
  Frame();
  RaycastHit hit;
  const uint32_t all = 0xffffffffu;
  auto bodyHitFrom = [&](const Vec3& from, const Vec3& dir) {
    return phys->Raycast(from, dir, 20, all, hit) ? hit.rigidbody() : nullptr;
  };
  ASSERT_EQ(bodyHitFrom(Vec3(0, 1, 0), Vec3(1, 0, 0)), nullptr);

  Rigidbody* b = crate->AddComponent<Rigidbody>();
  b->set_isKinematic(true);
  EXPECT_EQ(bodyHitFrom(Vec3(0, 1, 0), Vec3(1, 0, 0)), b);
  EXPECT_EQ(bodyHitFrom(Vec3(0, 1, 0), Vec3(-1, 0, 0)), nullptr);  // the rock has none

  DestroyImmediate(b);
  EXPECT_EQ(bodyHitFrom(Vec3(0, 1, 0), Vec3(1, 0, 0)), nullptr);
}

}  // namespace physics_test
