// The farmer: stick movement relative to the camera, sliding along walls, the
// flags the pads read, capacities from the upgrade levels, the stand-still
// zone, the upgrade centre's quiet second and the follow camera's glide.
#include "character_world.h"

#include "stage/player_facility_contact.h"
#include "characters/player_look.h"
#include "presentation/camera_controller.h"
#include "stage/player_upgrade_center.h"
#include "ui/ui_popup_player_upgrade.h"

namespace chartest {
namespace {

struct PlayerTest : World {
  farm::Player* player = nullptr;
  farm::CameraController* cam = nullptr;
  void SetUp() override {
    World::SetUp();
    player = farm::CreatePlayer(scene);
    cam = farm::CreateGameCamera(scene, player);
  }
  void Stick(float x, float y) { eng::Input::SetJoystickOverride(true, eng::Vec2(x, y)); }
  void Release() { eng::Input::SetJoystickOverride(false); }
  // Turns the follow camera's heading.
  void CameraYaw(float deg) { cam->transform()->setRotation(eng::math::AngleAxis(deg, Vec3(0, 1, 0))); }
};

TEST_F(PlayerTest, StickMovesRelativeToTheCameraAtFullSpeed) {
  struct Case {
    float yaw;
    eng::Vec2 stick;
    Vec3 direction;
  };
  const Case cases[] = {
      {0, {0, 1}, {0, 0, 1}},
      {0, {1, 0}, {1, 0, 0}},
      {90, {0, 1}, {1, 0, 0}},
      {180, {0, 0.2f}, {0, 0, -1}},  // a light tilt still walks at full speed
      {270, {0, 1}, {-1, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("yaw " + std::to_string(c.yaw));
    player->transform()->setPosition(Vec3(0));
    cam->run = false;  // keep the heading under the test's control
    CameraYaw(c.yaw);
    Stick(c.stick.x, c.stick.y);
    Frames(60);
    const Vec3 moved = player->GetPosition();
    EXPECT_NEAR(glm::length(moved - c.direction * player->moveSpeed), 0.0f, 0.05f);
    EXPECT_TRUE(player->IsMove());
    EXPECT_FALSE(player->IsContact());
    EXPECT_NEAR(glm::dot(player->transform()->forward(), c.direction), 1.0f, 1e-3f) << "faces where it walks";
    Release();
    Frames(1);
  }
}

TEST_F(PlayerTest, TeleportSticksAndTheFarmerStandsOnTheGround) {
  player->Place(Vec3(5, 0.7f, -3), eng::math::AngleAxis(90, Vec3(0, 1, 0)));
  Frames(3);
  EXPECT_NEAR(glm::length(player->GetPosition() - Vec3(5, 0, -3)), 0.0f, 1e-5f);
  EXPECT_NEAR(eng::math::Yaw(player->transform()->rotation()), 90.0f, 1e-3f);
}

TEST_F(PlayerTest, HitZoneMeetsABucketAndHandsFeedOver) {
  // The bucket's zone is a trigger, like the farmer's hit zone.
  GameObject* bucketGo = Make("Bucket", Vec3(0, 0, 3));
  auto* zone = bucketGo->AddComponent<eng::BoxCollider>();
  zone->set_isTrigger(true);
  zone->set_size(Vec3(1.5f, 1, 1.5f));
  zone->set_center(Vec3(0, 0.5f, 0));
  auto* bucket = bucketGo->AddComponent<TestBucket>();
  for (int i = 0; i < 2; ++i) player->AddFeed(Make("Feed", Vec3(1, 0, 0))->AddComponent<farm::FeedItem>());
  Frames(30);
  cam->run = false;
  CameraYaw(0);
  Stick(0, 1);
  while (player->GetPosition().z < 2.0f) Frames(1);
  Release();
  Frames(2);
  EXPECT_TRUE(player->IsFeedingBucket());
  Seconds(cfg->feedPutInverval * 2 + 0.1);
  EXPECT_EQ(bucket->got.size(), 2u);
  EXPECT_EQ(player->GetFeedAmount(), 0);
  // Walking off ends the hand-over.
  player->AddFeed(Make("Feed", Vec3(1, 0, 0))->AddComponent<farm::FeedItem>());
  Stick(0, -1);
  Frames(40);
  Release();
  EXPECT_FALSE(player->IsFeedingBucket());
}

TEST_F(PlayerTest, HiddenHandLandsItsFeedAtOnce) {
  farm::FeedItem* feed = Make("Feed", Vec3(2, 0, 2))->AddComponent<farm::FeedItem>();
  player->AddFeed(feed);
  Frames(3);
  ASSERT_TRUE(feed->flying());
  player->Rhand->SetActive(false);
  EXPECT_FALSE(feed->flying());
  EXPECT_NEAR(glm::length(feed->transform()->localPosition() - player->FeedSlot(0)), 0.0f, 1e-5f);
  player->Rhand->SetActive(true);
  farm::FeedItem* second = Make("Feed", Vec3(2, 0, 2))->AddComponent<farm::FeedItem>();
  player->Rhand->SetActive(false);
  player->AddFeed(second);
  EXPECT_NEAR(glm::length(second->transform()->localPosition() - player->FeedSlot(1)), 0.0f, 1e-5f);
}

TEST_F(PlayerTest, TinyTiltCountsAsStandingStill) {
  Stick(0.0005f, 0.0005f);
  Frames(30);
  EXPECT_EQ(player->GetPosition(), Vec3(0));
  EXPECT_FALSE(player->IsMove());
  EXPECT_TRUE(player->IsContact());
  EXPECT_NEAR(player->stopTime, 0.5f, 0.02f);
}

TEST_F(PlayerTest, SlidesAlongAWall) {
  // A wall across +x at x = 2, the stick pushing diagonally into it.
  GameObject* wall = Make("Wall", Vec3(2.5f, 1, 0));
  wall->AddComponent<eng::BoxCollider>()->set_size(Vec3(1, 2, 20));
  cam->run = false;
  CameraYaw(0);
  Stick(0.7071f, 0.7071f);
  Frames(120);
  const Vec3 p = player->GetPosition();
  EXPECT_LE(p.x, 2.0f - 0.3f) << "stopped by the wall";
  EXPECT_GT(p.z, 3.5f) << "kept sliding along it";
  EXPECT_EQ(p.y, 0.0f);
}

TEST_F(PlayerTest, StoppedInputAndAttackRules) {
  Stick(0, 1);
  Frames(5);
  ASSERT_TRUE(player->IsMove());
  player->SetMoveStop(true);
  EXPECT_FALSE(player->IsMove()) << "stopping input also stops the walk";
  const Vec3 at = player->GetPosition();
  Frames(10);
  EXPECT_EQ(player->GetPosition(), at);
  EXPECT_TRUE(player->IsContact());
  player->SetAttack(true);
  EXPECT_FALSE(player->IsContact());
  player->SetAttack(false);
  player->SetMoveStop(false);
  Frames(5);
  EXPECT_TRUE(player->IsMove());

  // Paying gold holds the idle timer.
  Release();
  player->SetGoldUsing(true);
  Frames(30);
  EXPECT_EQ(player->stopTime, 0.0f);
  player->SetGoldUsing(false);
  Frames(30);
  EXPECT_GT(player->stopTime, 0.4f);
}

TEST_F(PlayerTest, CapacityAndSpeedFollowTheSavedLevels) {
  struct Case {
    int feedLv, speedLv;
    int feed, product;
    float speed;
  };
  // Defaults: 3 feed, 5 products. Levels past the table (an edited record) use its last row.
  const Case cases[] = {{1, 1, 3, 5, 4.5f}, {2, 3, 5, 7, 5.1f}, {99, 99, 7, 9, 5.1f}, {-4, 0, 3, 5, 4.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE("levels " + std::to_string(c.feedLv) + "/" + std::to_string(c.speedLv));
    // The record as stored, read back by a new launch's manager.
    farm::UserData d = udm->userData();
    d.feedCapLv = c.feedLv;
    d.speedLv = c.speedLv;
    std::string text;
    ASSERT_TRUE(farm::UserDataManager::EncodeGameData(d, "test-only save key, 32 chars ok!", text));
    store.SetString(farm::UserDataManager::kGameDataKey, text);
    eng::DestroyImmediate(udm->gameObject());
    farm::UserDataManager::ResetForNewRun();
    udm = scene.Create("UserDataManager")->AddComponent<farm::UserDataManager>();
    udm->SetStore(&store);
    udm->SetSaveKey(eng::SecretKey("test-only save key, 32 chars ok!"));
    udm->Load(nullptr);
    player->InitLoad();
    EXPECT_EQ(player->maxFeedAmount, c.feed);
    EXPECT_EQ(player->maxProductAmount, c.product);
    EXPECT_FLOAT_EQ(player->moveSpeed, c.speed);
  }
}

TEST_F(PlayerTest, StandStillZoneFiresWhenThePlayerStops) {
  GameObject* zoneGo = Make("Zone", Vec3(0, 0, 4));
  auto* box = zoneGo->AddComponent<eng::BoxCollider>();
  box->set_isTrigger(true);
  box->set_size(Vec3(2, 2, 2));
  box->set_center(Vec3(0, 1, 0));
  auto* zone = zoneGo->AddComponent<farm::PlayerFacilityContact>();
  int enters = 0, exits = 0;
  zone->SetCallback([&] { ++enters; }, [&] { ++exits; });

  cam->run = false;
  CameraYaw(0);
  Stick(0, 1);
  while (player->GetPosition().z < 3.6f) Frames(1);
  Frames(2);
  EXPECT_TRUE(zone->inside());
  EXPECT_EQ(enters, 0) << "walking through does not count";
  Release();
  Frames(2);
  EXPECT_EQ(enters, 1);
  Frames(30);
  EXPECT_EQ(enters, 1);
  Stick(0, -1);
  Frames(60);
  EXPECT_EQ(exits, 1);
}

TEST_F(PlayerTest, UpgradeCentreStaysShutForASecondAfterItsUnlock) {
  eng::Scene::BuildScope* build = new eng::Scene::BuildScope(scene);
  GameObject* root = Make("Center", Vec3(0, 0, 0));
  auto* center = root->AddComponent<farm::PlayerUpgradeCenter>();
  center->ObjectIndex = kCenter;
  GameObject* open = Make("UnlockState", Vec3(0), root);
  center->unlockState = open;
  center->lockState = Make("LockState", Vec3(0), root);
  GameObject* zoneGo = Make("UpgradeZone", Vec3(0), open);
  auto* box = zoneGo->AddComponent<eng::BoxCollider>();
  box->set_isTrigger(true);
  box->set_size(Vec3(3, 2, 3));
  box->set_center(Vec3(0, 1, 0));
  zoneGo->AddComponent<farm::PlayerFacilityContact>();
  delete build;
  int opened = 0;
  const int& closed = popupPort.closed;
  popupPort.open = [&](int index) {
    EXPECT_EQ(index, kCenter);
    ++opened;
  };

  // The payment ends with the farmer standing in the zone.
  center->Load();
  Frames(2);
  center->UnlockCheat();  // as the paid-up lock does: the unlocked look, then UnlockComplete
  Frames(3);
  EXPECT_EQ(opened, 0);
  Seconds(1.1);
  EXPECT_EQ(opened, 0) << "standing on does not reopen it";

  Stick(0, 1);
  Frames(60);
  Release();
  EXPECT_EQ(closed, 0) << "nothing was open";
  Stick(0, -1);
  Frames(60);
  Release();
  Frames(2);
  EXPECT_EQ(opened, 1) << "standing still again afterwards opens it";
  EXPECT_TRUE(center->popupOpen());
}

TEST_F(PlayerTest, UpgradeCentreSellsUpToItsMaximum) {
  GameObject* root = Make("Center");
  auto* center = root->AddComponent<farm::PlayerUpgradeCenter>();
  center->ObjectIndex = kCenter;
  farm::GamePlayManager::instance()->myPlayerObject = player->gameObject();
  // The panel buys; it works without its labels too.
  auto* panel = Make("Panel")->AddComponent<farm::UIPopupPlayerUpgradeCenter>();
  panel->OpenPopup(center, kCenter);
  udm->AddGold(100);
  farm::PlayerUpgradeOffer o = center->GetFeedCapacityOffer();
  EXPECT_TRUE(o.available);
  EXPECT_EQ(o.price, 80);
  EXPECT_FLOAT_EQ(o.value, 5.0f);
  panel->OnUpgradeFeedCapacity();
  EXPECT_EQ(udm->Gold(), 20);
  EXPECT_EQ(udm->FeedCapLv(), 2);
  EXPECT_EQ(player->maxFeedAmount, 5);
  // Level 2 is this centre's maximum.
  EXPECT_FALSE(center->GetFeedCapacityOffer().available);
  EXPECT_FALSE(panel->enableFeedCapacity);
  panel->OnUpgradeFeedCapacity();
  panel->OnUpgradeFeedCapacityADS();
  EXPECT_EQ(udm->FeedCapLv(), 2);
  EXPECT_EQ(udm->Gold(), 20);
  // Too little gold for speed: nothing changes.
  panel->OnUpgradeSpeed();
  EXPECT_EQ(udm->SpeedLv(), 1);
  EXPECT_EQ(udm->Gold(), 20);
}

TEST_F(PlayerTest, CameraFollowsAndGlidesToABuildingAndBack) {
  cam->lerpTime = 1;
  player->transform()->setPosition(Vec3(3, 0, 2));
  Frames(1);
  EXPECT_NEAR(glm::length(cam->transform()->position() - (Vec3(3, 0, 2) + cam->distance)), 0.0f, 1e-4f);

  GameObject* building = Make("Building", Vec3(20, 0, 20));
  int arrived = 0, finished = 0;
  double arriveAt = 0, finishAt = 0;
  cam->FocusTarget(building, 0, [&] { ++arrived; arriveAt = now; }, [&] { ++finished; finishAt = now; });
  EXPECT_TRUE(cam->IsTargetChange());
  const double start = now;
  Seconds(1.6);
  EXPECT_FALSE(cam->run);
  EXPECT_FALSE(cam->SetZoom(true)) << "no idle zoom during a glide";
  Seconds(1.0);
  EXPECT_EQ(arrived, 1);
  EXPECT_NEAR(arriveAt - start, 1.5 + 1.0, 0.05);
  EXPECT_NEAR(glm::length(cam->transform()->position() - (Vec3(20, 0, 20) + cam->distance)), 0.0f, 1e-3f);
  Seconds(2.0);
  EXPECT_EQ(finished, 1);
  EXPECT_NEAR(finishAt - start, 1.5 + 1.0 + 1.0 + 0.5, 0.05);
  EXPECT_TRUE(cam->run);
  EXPECT_FALSE(cam->IsTargetChange());
  EXPECT_NEAR(glm::length(cam->transform()->position() - (Vec3(3, 0, 2) + cam->distance)), 0.0f, 1e-3f);
}

TEST_F(PlayerTest, LeavingAStageWithoutAFactorySendsProductsHome) {
  auto* product = Make("Egg", Vec3(1, 0, 0))->AddComponent<TestProduct>();
  ASSERT_TRUE(player->AddAnimalProduct(product));
  player->SetStage(1);
  player->RefreshProduct(1);
  EXPECT_EQ(player->GetAnimalProductAmount(), 1) << "the same stage changes nothing";
  player->RefreshProduct(2);
  EXPECT_EQ(player->GetAnimalProductAmount(), 0);
  EXPECT_EQ(product->sentHome, 1);
  EXPECT_EQ(player->GetStageNo(), 2);
  EXPECT_EQ(productMax.back(), 0);
}

// A raid stand-in: every object named "Raider" is one; it records the fight's calls.
struct RaidLog : farm::RaidPort {
  int attacked = 0, returned = 0, released = 0;
  bool IsWildAnimal(GameObject* go) const override { return go && go->name() == "Raider"; }
  void Attacked(GameObject*) override { ++attacked; }
  void ReturnHammer() override { ++returned; }
  void ReleaseStun() override { ++released; }
};

TEST_F(PlayerTest, HammerFightEndsAfterThreeSecondsAndInputReturnsAfterSix) {
  RaidLog raid;
  farm::PortSet ports;
  ports.raid = &raid;
  farm::Ports::Install(ports);
  GameObject* raider = Make("Raider", Vec3(5, 0, 5));
  player->StartAttack(raider);
  Frames(1);
  EXPECT_TRUE(player->IsAttack());
  EXPECT_EQ(raid.attacked, 1);
  EXPECT_NEAR(glm::length(raider->transform()->position() - player->GetPosition()), 1.0f, 1e-3f)
      << "held one step beside the farmer";
  Seconds(3.1);
  EXPECT_FALSE(player->IsAttack());
  EXPECT_EQ(raid.returned, 1);
  EXPECT_TRUE(player->IsInputStop()) << "still stopped between 3 and 6 s";
  Seconds(3.0);
  EXPECT_FALSE(player->IsInputStop());
  EXPECT_EQ(raid.released, 1);

  // With input stopped (the bell), touching a raider starts nothing.
  player->RingBell(nullptr);
  player->StartAttack(raider);
  EXPECT_FALSE(player->IsAttack());
  EXPECT_EQ(raid.attacked, 1);
}

TEST_F(PlayerTest, CostumesChangeTheModelAndAnUnknownOneChangesNothing) {
  ASSERT_EQ(player->CostumeModel(), "Farmer");
  GameObject* before = player->character.get();
  player->LoadCharacter(2);
  EXPECT_EQ(player->CostumeModel(), "Cowboy");
  ASSERT_NE(player->character.get(), nullptr);
  EXPECT_NE(player->character.get(), before);
  EXPECT_EQ(player->character->name(), "Cowboy");
  GameObject* cowboy = player->character.get();
  player->LoadCharacter(2);
  EXPECT_EQ(player->character.get(), cowboy) << "the same costume keeps its model";
  player->LoadCharacter(99);
  EXPECT_EQ(player->character.get(), cowboy);
  // The hammer goes into the new model's hand.
  GameObject* hammer = Make("Hammer");
  player->AttachRHand(hammer);
  EXPECT_EQ(hammer->transform()->parent(), cowboy->GetComponent<farm::Character>()->RHand->transform());
}

TEST_F(PlayerTest, IdleZoomWaitsForFeedingToEndAndAnimatesAtOnce) {
  // Feeding a bucket: standing still does not count.
  GameObject* b = Make("Bucket", player->GetPosition() + Vec3(0, 0, 3));
  auto* bucket = b->AddComponent<TestBucket>();
  bucket->capacity = 0;
  GameObject* feed = Make("Feed");
  player->AddFeed(feed->AddComponent<farm::FeedItem>());
  player->DoFeeding(bucket);
  ASSERT_TRUE(player->IsFeedingBucket());
  Seconds(6);
  EXPECT_FALSE(player->focus);
  player->StopFeeding();
  Seconds(4.8);
  EXPECT_FALSE(player->focus);
  Seconds(0.3);
  ASSERT_TRUE(player->focus);
  EXPECT_FALSE(player->lastIdleAnim.empty()) << "the first idle animation plays with the zoom";
  Stick(0, 1);
  Frames(1);
  EXPECT_FALSE(player->focus);
  Release();
}

}  // namespace
}  // namespace chartest
