// The camera's scripted shots: the way in, the hold and the way back to the
// follow view, one shot at a time, and the idle zoom kept out meanwhile.
#include "character_world.h"

#include <functional>

#include "characters/player_look.h"
#include "presentation/camera_controller.h"
#include "support/headless_world.h"

namespace chartest {
namespace {

struct CameraShotTest : World {
  farm::Player* player = nullptr;
  farm::CameraController* cam = nullptr;
  void SetUp() override {
    World::SetUp();
    player = farm::CreatePlayer(scene);
    cam = farm::CreateGameCamera(scene, player);
    cam->lerpTime = 1;
    player->transform()->setPosition(Vec3(3, 0, 2));
    Frames(1);
  }
  Vec3 CamPos() const { return cam->transform()->position(); }
  eng::Quat CamRot() const { return cam->transform()->rotation(); }
  eng::Quat FollowRot() const { return eng::math::LookRotation(cam->lookAhead - cam->distance); }
  // Back on the follow view of wherever the farmer stands now.
  void ExpectFollowing() {
    EXPECT_TRUE(cam->run);
    EXPECT_FALSE(cam->IsChange());
    EXPECT_NEAR(glm::length(CamPos() - (player->GetPosition() + cam->distance)), 0.0f, 1e-3f);
    EXPECT_LT(eng::math::Angle(CamRot(), FollowRot()), 0.1f);
  }
};

TEST_F(CameraShotTest, WorkerShotGoesInHoldsOnTheWorkerAndComesBack) {
  farm::CameraChange* shot = cam->workerFocusHire.get();
  ASSERT_NE(shot, nullptr);
  shot->distance = Vec3(0, 4, -6);
  shot->rotate = Vec3(30, 0, 0);
  shot->enterTime = 1;
  shot->duration = 2;
  shot->exitTime = 1;
  GameObject* worker = Make("Worker", Vec3(-10, 0, 12));
  const Vec3 from = CamPos();
  const Vec3 hold = Vec3(-10, 0, 12) + shot->distance;
  int finished = 0;
  cam->ShowWorker(worker, 0, [&] { ++finished; });
  EXPECT_FALSE(cam->run);
  EXPECT_TRUE(cam->IsChange());

  Seconds(0.5);  // half way in
  EXPECT_NEAR(glm::length(CamPos() - (from + (hold - from) * 0.5f)), 0.0f, 0.4f);
  EXPECT_NEAR(eng::math::Angle(CamRot(), eng::math::Euler(shot->rotate)),
              eng::math::Angle(FollowRot(), eng::math::Euler(shot->rotate)) * 0.5f, 1.5f);

  Seconds(1.0);  // holding, and the hold follows a worker that walks
  worker->transform()->setPosition(Vec3(-8, 0, 12));
  Frames(1);
  EXPECT_NEAR(glm::length(CamPos() - (Vec3(-8, 0, 12) + shot->distance)), 0.0f, 1e-3f);
  EXPECT_LT(eng::math::Angle(CamRot(), eng::math::Euler(shot->rotate)), 0.1f);
  EXPECT_EQ(finished, 0);

  Seconds(2.0);  // half way out, looking at the farmer
  const Vec3 fwd = cam->transform()->forward();
  const Vec3 toFarmer = glm::normalize(player->GetPosition() + cam->lookAhead - CamPos());
  EXPECT_GT(glm::dot(fwd, toFarmer), 0.999f);
  EXPECT_EQ(finished, 0);

  Seconds(0.6);
  EXPECT_EQ(finished, 1);
  ExpectFollowing();
}

TEST_F(CameraShotTest, AShotWithoutAPresetFinishesAtOnce) {
  using Show = std::function<void(farm::CameraController*, GameObject*, farm::Action)>;
  struct Case {
    const char* name;
    eng::Ref<farm::CameraChange> farm::CameraController::*preset;
    Show show;
  };
  const Case cases[] = {
      {"hire", &farm::CameraController::workerFocusHire, [](auto* c, auto* t, auto f) { c->ShowWorker(t, 0, f); }},
      {"upgrade", &farm::CameraController::workerFocusUpgrade,
       [](auto* c, auto* t, auto f) { c->ShowWorker(t, 1, f); }},
      {"wild animal", &farm::CameraController::wildAnimal, [](auto* c, auto* t, auto f) { c->ShowWildAnimal(t, f); }},
      {"fight", &farm::CameraController::wildAnimalBattle,
       [](auto* c, auto*, auto f) { c->ShowWildAnimalBattle(true, f); }},
      {"wardrobe", &farm::CameraController::costume, [](auto* c, auto*, auto f) { c->ShowCostmeUI(true, f); }},
  };
  GameObject* thing = Make("Thing", Vec3(5, 0, 5));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const eng::Ref<farm::CameraChange> kept = cam->*c.preset;
    cam->*c.preset = nullptr;
    const Vec3 before = CamPos();
    int finished = 0;
    c.show(cam, thing, [&] { ++finished; });
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(cam->run);
    EXPECT_FALSE(cam->IsChange());
    Frames(2);
    EXPECT_NEAR(glm::length(CamPos() - before), 0.0f, 1e-4f);
    cam->*c.preset = kept;
  }
}

TEST_F(CameraShotTest, NoIdleZoomDuringAShot) {
  cam->ChangeIntro2();
  Frames(10);
  EXPECT_FALSE(cam->SetZoom(true));
  EXPECT_FALSE(cam->zoomIn);
  EXPECT_FALSE(cam->zoomOut);
  Seconds(cam->introCameraNormal->duration + cam->introCameraNormal->exitTime + 0.1);
  EXPECT_TRUE(cam->SetZoom(true));
}

TEST_F(CameraShotTest, TheFightCutsIntoTheWildAnimalShotAndStillEndsOnTheFollowView) {
  GameObject* animal = Make("Animal", Vec3(-6, 0, 9));
  int animalDone = 0, fightDone = 0;
  cam->ShowWildAnimal(animal, [&] { ++animalDone; });
  Seconds(cam->wildAnimal->enterTime + 0.2);  // holding on the animal, turned towards it
  cam->ShowWildAnimalBattle(true, [&] { ++fightDone; });
  EXPECT_EQ(animalDone, 1) << "the cut-off shot's finish runs at once";
  EXPECT_FALSE(cam->run) << "and does not hand the camera back to the follow";
  EXPECT_EQ(cam->changeCurrent.get(), cam->wildAnimalBattle.get());
  Seconds(10);
  EXPECT_EQ(fightDone, 0) << "the fight holds until it is called off";
  EXPECT_NEAR(glm::length(CamPos() - (player->GetPosition() + cam->wildAnimalBattle->distance)), 0.0f, 1e-3f);
  cam->ShowWildAnimalBattle(false);
  Seconds(cam->wildAnimalBattle->exitTime + 0.1);
  EXPECT_EQ(fightDone, 1);
  EXPECT_EQ(animalDone, 1);
  ExpectFollowing();
}

TEST_F(CameraShotTest, WardrobeCloseUpWaitsForTheCloseAndItsFinishComesAfterTheWayBack) {
  int opened = 0, closed = 0;
  cam->ShowCostmeUI(true, [&] { ++opened; });
  Seconds(5);
  EXPECT_NEAR(glm::length(CamPos() - (player->GetPosition() + cam->costume->distance)), 0.0f, 1e-3f);
  // In front of the farmer and lower than the follow view.
  EXPECT_LT(CamPos().y - player->GetPosition().y, cam->distance.y * 0.5f);
  cam->ShowCostmeUI(false, [&] {
    ++closed;
    EXPECT_TRUE(cam->run) << "the follow is back before the caller hears of it";
  });
  EXPECT_EQ(opened + closed, 0);
  Seconds(cam->costume->exitTime * 0.5);
  EXPECT_EQ(opened + closed, 0);
  Seconds(cam->costume->exitTime * 0.5 + 0.1);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(closed, 1);
  ExpectFollowing();
}

TEST_F(CameraShotTest, IntroStartsHighAndEndsOnTheFollowViewWhereverTheFarmerWent) {
  for (const bool firstStart : {true, false}) {
    SCOPED_TRACE(firstStart ? "first start" : "later start");
    player->transform()->setPosition(Vec3(3, 0, 2));
    Frames(1);
    farm::CameraChange* shot = firstStart ? cam->introCameraTutorial.get() : cam->introCameraNormal.get();
    ASSERT_NE(shot, nullptr);
    if (firstStart) cam->ChangeIntro();
    else cam->ChangeIntro2();
    Frames(1);
    EXPECT_GT(CamPos().y, player->GetPosition().y + cam->distance.y * 1.3f) << "well above the follow view";
    const Vec3 toFarmer = glm::normalize(player->GetPosition() - CamPos());
    EXPECT_GT(glm::dot(cam->transform()->forward(), toFarmer), 0.99f) << "looking down at the farmer";
    Seconds(shot->duration + shot->exitTime * 0.5);
    player->transform()->setPosition(Vec3(6, 0, 4));  // walked off during the swoop
    Seconds(shot->exitTime * 0.5 + 0.1);
    ExpectFollowing();
  }
}

TEST_F(CameraShotTest, ABuildingGlideDueDuringAShotWaitsForItsEnd) {
  farm::CameraChange* shot = cam->introCameraNormal.get();
  const double shotEnd = shot->duration + shot->exitTime;
  ASSERT_GT(shotEnd, cam->targetChangeReadyTime) << "the glide falls due inside the shot";
  GameObject* building = Make("Building", Vec3(20, 0, 20));
  double arriveAt = -1;
  bool finished = false;
  Vec3 backAt(0);
  const double start = now;
  cam->ChangeIntro2();
  cam->FocusTarget(building, 0, [&] { arriveAt = now - start; }, [&] {
    finished = true;
    backAt = CamPos();
  });
  Seconds(shotEnd - 0.1);
  // Still the shot's own path: on its way from above back to the farmer.
  EXPECT_GT(CamPos().y, player->GetPosition().y + cam->distance.y);
  EXPECT_LT(std::abs(CamPos().x - player->GetPosition().x), 0.5f);
  Seconds(0.2 + cam->targetChangeTimeIn);
  EXPECT_NEAR(arriveAt, shotEnd + cam->targetChangeTimeIn, 0.1);
  EXPECT_NEAR(glm::length(CamPos() - (Vec3(20, 0, 20) + cam->distance)), 0.0f, 1e-3f);
  Seconds(cam->targetChangeWaitTime + cam->targetChangeTimeOut + 0.1);
  EXPECT_TRUE(finished);
  EXPECT_NEAR(glm::length(backAt - (player->GetPosition() + cam->distance)), 0.0f, 1e-3f);
}

TEST(CameraOpening, AFreshGamePlaysTheFirstStartIntroAndALaterOneTheOther) {
  struct Case {
    bool tutorial;
    eng::Ref<farm::CameraChange> farm::CameraController::*preset;
  };
  const Case cases[] = {
      {true, &farm::CameraController::introCameraTutorial},
      {false, &farm::CameraController::introCameraNormal},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tutorial ? "tutorial" : "no tutorial");
    farm::test::HeadlessWorldOptions o;
    o.tutorial = c.tutorial;
    farm::test::HeadlessWorld w(o);
    ASSERT_TRUE(w.Start()) << w.error;
    farm::CameraController* cam = farm::CameraController::instance();
    farm::CameraChange* shot = (cam->*c.preset).get();
    ASSERT_EQ(cam->changeCurrent.get(), shot);
    EXPECT_GT(cam->transform()->position().y, w.PlayerPosition().y + cam->distance.y * 1.3f);
    ASSERT_TRUE(w.RunUntil([&] { return !cam->IsChange(); }, shot->duration + shot->exitTime + 0.5));
    EXPECT_NEAR(glm::length(cam->transform()->position() - (w.PlayerPosition() + cam->distance)), 0.0f, 1e-2f);
  }
}

}  // namespace
}  // namespace chartest
