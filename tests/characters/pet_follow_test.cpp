// Decorations and pets on the farmer in a whole headless game: where each
// attach type puts a decoration, a pet and its line of followers keeping up
// with the farmer, and the followers going with their pet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/deco_manager.h"
#include "characters/pet.h"
#include "characters/player.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "stage/game_play_manager.h"
#include "support/headless_world.h"

namespace farm {
namespace {

using test::HeadlessWorld;

// The test tables' decorations: 1 StrawHat (on the farmer), 2 Puppy (a pet),
// 3 MotherHen (a pet with chicks), 4 WateringCan (in the right hand).
constexpr int kHat = 1, kPuppy = 2, kHen = 3, kCan = 4;

struct Farm {
  HeadlessWorld world;
  Farm() { EXPECT_TRUE(world.Start()) << world.error; }
  GamePlayManager* gpm() const { return GamePlayManager::instance(); }
  eng::GameObject* shown() const { return gpm()->createDeco.get(); }
  Pet* pet() const { return shown() ? shown()->GetComponent<Pet>() : nullptr; }
  float Ground(const eng::Vec3& a, const eng::Vec3& b) const { return glm::length(eng::Vec2(a.x - b.x, a.z - b.z)); }
};

TEST(PetFollow, DecorationsSitWhereTheirAttachTypeSays) {
  Farm f;
  Player* p = f.world.player();
  f.gpm()->LoadDeco(kHat);
  ASSERT_NE(f.shown(), nullptr);
  EXPECT_EQ(f.shown()->transform()->parent(), p->transform());
  EXPECT_NEAR(glm::length(f.shown()->transform()->localPosition()), 0, 1e-5f);
  f.gpm()->LoadDeco(kCan);
  ASSERT_NE(f.shown(), nullptr);
  eng::Transform* hand = f.shown()->transform()->parent();
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->gameObject()->name(), "RHand");
  EXPECT_TRUE(hand->IsChildOf(p->transform()));
  // A costume change hands it to the new model's hand.
  const std::string other = p->CostumeModel() == "Farmer" ? "Cowboy" : "Farmer";
  p->LoadCharacter(other == "Farmer" ? 1 : 2);
  ASSERT_EQ(p->CostumeModel(), other);
  ASSERT_NE(f.shown(), nullptr);
  EXPECT_EQ(f.shown()->transform()->parent()->gameObject()->name(), "RHand");
  EXPECT_TRUE(f.shown()->transform()->IsChildOf(p->character->transform()));
  // The same one again keeps the object; 0 takes it off.
  eng::GameObject* can = f.shown();
  f.gpm()->LoadDeco(kCan);
  EXPECT_EQ(f.shown(), can);
  f.gpm()->LoadDeco(0);
  EXPECT_EQ(f.shown(), nullptr);
}

TEST(PetFollow, APetStartsBesideTheFarmerAndItsChicksWalkInWorldSpace) {
  Farm f;
  Player* p = f.world.player();
  f.gpm()->LoadDeco(kHen);
  Pet* pet = f.pet();
  ASSERT_NE(pet, nullptr);
  EXPECT_EQ(pet->master.get(), p->gameObject());
  EXPECT_TRUE(pet->running());
  EXPECT_NEAR(f.Ground(pet->transform()->position(), p->transform()->position()), 1.5f, 1e-3f);
  ASSERT_EQ(pet->child.size(), 3u);
  eng::GameObject* leader = pet->gameObject();
  for (const auto& r : pet->child) {
    PetChild* c = r.get();
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(c->transform()->IsChildOf(pet->transform()));
    EXPECT_EQ(c->master.get(), leader);
    EXPECT_TRUE(c->running());
    leader = c->gameObject();
  }
}

TEST(PetFollow, ThePetAndItsLineCatchUpAfterTheFarmerIsMovedFarAway) {
  Farm f;
  Player* p = f.world.player();
  f.gpm()->LoadDeco(kHen);
  Pet* pet = f.pet();
  ASSERT_NE(pet, nullptr);
  pet->moveProb = 0;  // only distance makes it move
  f.world.Run(0.1);
  p->Place(p->transform()->position() + eng::Vec3(12, 0, 0), p->transform()->rotation());
  // Farther than its move distance: it sets off at its next check.
  f.world.Run(pet->updateTime + 0.05);
  EXPECT_EQ(pet->currentState, Pet::State::move);
  f.world.Run(15);
  EXPECT_LT(f.Ground(pet->transform()->position(), p->transform()->position()), pet->moveDistance + 0.5f);
  for (const auto& r : pet->child) {
    PetChild* c = r.get();
    ASSERT_NE(c, nullptr);
    EXPECT_LT(eng::math::Distance(c->transform()->position(), c->master->transform()->position()),
              PetChild::kAlwaysMoveDistance + 0.5f);
  }
}

TEST(PetFollow, ThePetsFollowersGoWithIt) {
  // Replaced by another decoration, by another pet, or taken off.
  for (int next : {kHat, kPuppy, 0}) {
    SCOPED_TRACE(next);
    Farm f;
    f.gpm()->LoadDeco(kHen);
    ASSERT_NE(f.pet(), nullptr);
    std::vector<eng::Ref<PetChild>> chicks = f.pet()->child;
    f.world.Run(1);
    f.gpm()->LoadDeco(next);
    for (const auto& c : chicks) EXPECT_EQ(c.get(), nullptr);
    f.world.Run(1);
    EXPECT_TRUE(f.world.scene().FindObjectsOfType<PetChild>(true).empty());
  }
}

}  // namespace
}  // namespace farm
