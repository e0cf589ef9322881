#include "physics_fixture.h"

namespace physics_test {
namespace {

struct Controller : PhysicsFixture {
  CharacterController* cc = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    BoxCollider* floor = Box("floor", {0, -0.5f, 0}, {60, 1, 60}, false, false);
    floor->gameObject()->set_layer(kFloor);
    GameObject* player = Make("player", {0, 0, 0});
    player->set_layer(kPlayer);
    player->AddComponent<ContactLog>();
    cc = player->AddComponent<CharacterController>();
    cc->set_center({0, 1, 0});  // feet at the object's origin
  }
  Vec3 pos() const { return cc->transform()->position(); }
  uint32_t Walk(const Vec3& perFrame, int frames) {
    uint32_t all = 0;
    for (int i = 0; i < frames; ++i) all |= cc->Move(perFrame);
    return all;
  }
};

TEST_F(Controller, SlidesAlongAWallAndStopsInACorner) {
  Box("wallZ", {0, 2, 5}, {60, 4, 1}, false, false);  // face at z = 4.5
  uint32_t flags = Walk({0.1f, 0, 0.1f}, 20);
  EXPECT_NEAR(pos().x, 2.0f, 1e-3f);
  EXPECT_NEAR(pos().z, 2.0f, 1e-3f);
  EXPECT_EQ(flags & kCollisionSides, 0u);
  flags = Walk({0.1f, 0, 0.1f}, 40);
  EXPECT_NEAR(pos().z, 4.0f, 0.01f) << "held off the wall by its radius";
  EXPECT_NEAR(pos().x, 6.0f, 0.01f) << "the part along the wall is kept";
  EXPECT_TRUE(flags & kCollisionSides);
  EXPECT_NEAR(pos().y, 0, 1e-4f);

  Box("wallX", {9, 2, 0}, {1, 4, 60}, false, false);  // face at x = 8.5
  Walk({0.1f, 0, 0.1f}, 60);
  EXPECT_NEAR(pos().x, 8.0f, 0.01f);
  EXPECT_NEAR(pos().z, 4.0f, 0.01f);
  Vec3 corner = pos();
  Walk({0.2f, 0, 0.2f}, 10);
  EXPECT_LT(glm::length(pos() - corner), 0.01f) << "pressed into the corner it stays put";
  // And walks out again.
  Walk({-0.1f, 0, 0}, 10);
  EXPECT_NEAR(pos().x, 7.0f, 0.01f);
}

TEST_F(Controller, GroundedOnTheFloorNotInTheAir) {
  cc->Move({0.1f, 0, 0});
  EXPECT_TRUE(cc->isGrounded());
  cc->transform()->setPosition({0, 3, 0});
  cc->Move({0.1f, 0, 0});
  EXPECT_FALSE(cc->isGrounded());
  // Falling onto the floor stops at it.
  for (int i = 0; i < 100; ++i) cc->Move({0, -0.1f, 0});
  EXPECT_NEAR(pos().y, 0, 0.01f);
  EXPECT_TRUE(cc->isGrounded());
  EXPECT_TRUE(cc->collisionFlags() & kCollisionBelow);
}

TEST_F(Controller, TeleportsStickAndPassThroughTriggersSetThemOff) {
  Box("zone", {5, 1, 0}, {2, 2, 2}, true);
  cc->transform()->setPosition({2, 0, 0});
  Frame();
  cc->Move({0.5f, 0, 0});
  EXPECT_NEAR(pos().x, 2.5f, 1e-4f) << "moved from where it was put";
  Walk({0.25f, 0, 0}, 10);
  EXPECT_NEAR(pos().x, 5.0f, 1e-3f) << "a trigger does not block";
  EXPECT_TRUE(Take().empty()) << "contacts are found by the physics step";
  Frame();
  EXPECT_EQ(Take(), (Lines{"player+zone", "zone+player"}));
  cc->transform()->setPosition({-10, 0, 0});
  Frame();
  EXPECT_EQ(Take(), (Lines{"player-zone", "zone-player"}));
}

TEST_F(Controller, LooseBodiesDoNotBlockKinematicOnesDo) {
  SphereCollider* loose = Ball("loose", {1.5f, 1, 0}, 0.3f, false, false);
  loose->gameObject()->AddComponent<Rigidbody>()->set_useGravity(false);
  Frame();
  Walk({0.1f, 0, 0}, 20);
  EXPECT_NEAR(pos().x, 2.0f, 1e-3f);
  SphereCollider* post = Ball("post", {4, 1, 0}, 0.3f, false, false);
  post->gameObject()->AddComponent<Rigidbody>()->set_isKinematic(true);
  Frame();
  Walk({0.1f, 0, 0}, 30);
  EXPECT_NEAR(pos().x, 4 - 0.3f - 0.5f, 0.01f);
}

TEST_F(Controller, DisabledItJustTranslates) {
  Box("wall", {2, 1, 0}, {1, 2, 4}, false, false);
  cc->set_enabled(false);
  Walk({0.1f, 0, 0}, 30);
  EXPECT_NEAR(pos().x, 3.0f, 1e-4f);
  EXPECT_EQ(cc->collisionFlags(), 0u);
}

}  // namespace
}  // namespace physics_test
