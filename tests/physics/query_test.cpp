#include "physics_fixture.h"

namespace physics_test {
namespace {

struct Queries : PhysicsFixture {
  BoxCollider* wall = nullptr;
  CharacterController* player = nullptr;
  BoxCollider* zone = nullptr;
  void SetUp() override {
    PhysicsFixture::SetUp();
    wall = Box("wall", {5, 1, 0}, {1, 4, 4}, false, false);
    wall->gameObject()->set_layer(kWall);
    GameObject* p = Make("player", {10, 0, 0});
    p->set_layer(kPlayer);
    player = p->AddComponent<CharacterController>();
    player->set_center({0, 1, 0});
    zone = Box("zone", {2, 1, 0}, {1, 1, 1}, true, false);
  }
};

TEST_F(Queries, RaycastFirstHitOnTheMaskedLayers) {
  struct Case {
    const char* name;
    uint32_t mask;
    bool triggers;
    const char* hit;  // nullptr: no hit
    float distance;
    Vec3 normal;
  } cases[] = {
      {"wall only", LayerMask::GetMask({"Wall"}), false, "wall", 4.5f, {-1, 0, 0}},
      {"player through the wall", LayerMask::GetMask({"Player"}), false, "player", 9.5f, {-1, 0, 0}},
      {"both: nearest first", LayerMask::GetMask({"Wall", "Player"}), false, "wall", 4.5f, {-1, 0, 0}},
      {"everything skips triggers", LayerMask::kEverything, false, "wall", 4.5f, {-1, 0, 0}},
      {"triggers when asked", LayerMask::kEverything, true, "zone", 1.5f, {-1, 0, 0}},
      {"floor layer: nothing there", LayerMask::GetMask({"Floor"}), true, nullptr, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RaycastHit hit;
    bool got = phys->Raycast({0, 1, 0}, {1, 0, 0}, 100, c.mask, hit, c.triggers);
    ASSERT_EQ(got, c.hit != nullptr);
    if (!got) continue;
    EXPECT_EQ(hit.gameObject()->name(), c.hit);
    EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    EXPECT_NEAR(glm::length(hit.normal - c.normal), 0, 1e-3f);
    EXPECT_NEAR(glm::length(hit.point - Vec3(c.distance, 1, 0)), 0, 1e-3f);
  }
}

TEST_F(Queries, RaycastLimitsAndEdgeCases) {
  RaycastHit hit;
  const uint32_t walls = LayerMask::GetMask({"Wall"});
  EXPECT_FALSE(phys->Raycast({0, 1, 0}, {1, 0, 0}, 4.4f, walls, hit)) << "short of the wall";
  EXPECT_TRUE(phys->Raycast({0, 1, 0}, {3, 0, 0}, 4.6f, walls, hit)) << "direction need not be unit";
  EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
  EXPECT_FALSE(phys->Raycast({5, 1, 0}, {1, 0, 0}, 100, walls, hit)) << "starting inside does not hit";
  EXPECT_FALSE(phys->Raycast({0, 1, 0}, {0, 0, 0}, 100, walls, hit)) << "no direction";
  // Moved by script since the last step: queries see where it is now.
  wall->transform()->setPosition({3, 1, 0});
  wall->transform()->setEulerAngles({0, 45, 0});
  ASSERT_TRUE(phys->Raycast({0, 1, 0.2f}, {1, 0, 0}, 100, walls, hit));
  EXPECT_NEAR(hit.distance, 3 - 0.5f * std::sqrt(2.0f) + 0.2f, 1e-3f) << "a face of the diamond, not its bounds";
  EXPECT_NEAR(hit.normal.x, -std::sqrt(0.5f), 1e-3f);
  EXPECT_NEAR(std::fabs(hit.normal.z), std::sqrt(0.5f), 1e-3f);
}

TEST_F(Queries, OverlapSphereFillsTheCallersList) {
  std::vector<Collider*> out{nullptr, nullptr, nullptr};
  int n = phys->OverlapSphere({3.5f, 1, 0}, 1.2f, LayerMask::kEverything, out);
  ASSERT_EQ(n, 1);
  EXPECT_EQ(out[0], wall);
  n = phys->OverlapSphere({3.5f, 1, 0}, 1.2f, LayerMask::kEverything, out, true);
  ASSERT_EQ(n, 2);
  EXPECT_EQ(out[0], wall);  // instance-id order
  EXPECT_EQ(out[1], zone);
  EXPECT_EQ(phys->OverlapSphere({3.5f, 1, 0}, 1.2f, LayerMask::GetMask({"Player"}), out, true), 0);
  EXPECT_TRUE(out.empty());
}

TEST(Layers, NamesAndMasks) {
  NameTestLayers();
  EXPECT_EQ(Layers::NameToLayer("Default"), 0);
  EXPECT_EQ(Layers::NameToLayer("UI"), Layers::kUI);
  EXPECT_EQ(Layers::NameToLayer("Floor"), kFloor);
  EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
  EXPECT_EQ(Layers::LayerToName(kPlayer), "Player");
  EXPECT_EQ(Layers::LayerToName(40), "");
  EXPECT_EQ(LayerMask::GetMask({"Floor", "Wall"}), (1u << kFloor) | (1u << kWall));
  EXPECT_EQ(LayerMask::GetMask({"Wall", "Typo"}), 1u << kWall) << "unknown names add nothing";
  EXPECT_TRUE(Layers::SetLayerName(12, "Pickup"));
  EXPECT_EQ(Layers::NameToLayer("Pickup"), 12);
  EXPECT_TRUE(Layers::SetLayerName(kFloor, "Floor")) << "the same name again";
  EXPECT_FALSE(Layers::SetLayerName(Layers::kUI, "Ground")) << "fixed slot";
  EXPECT_FALSE(Layers::SetLayerName(13, "Pickup")) << "name taken";
  EXPECT_FALSE(Layers::SetLayerName(32, "X"));
  Layers::ResetNames();
  EXPECT_EQ(Layers::NameToLayer("Pickup"), -1);
  EXPECT_EQ(Layers::NameToLayer("Floor"), -1);
  EXPECT_EQ(Layers::NameToLayer("UI"), Layers::kUI);
}

}  // namespace
}  // namespace physics_test
