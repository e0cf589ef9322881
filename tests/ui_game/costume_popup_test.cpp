// The wardrobe in a whole headless game, worked with taps on the screen:
// previews, gem purchases (paid once, kept over a restart, refused when the
// gems are short), the close-up and what closing puts back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "characters/pet.h"
#include "core/ports.h"
#include "characters/player.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "platform/config/settings.h"
#include "presentation/camera_controller.h"
#include "services/ads_config.h"
#include "services/quillmoor_ad_mediation.h"
#include "stage/game_play_manager.h"
#include "support/headless_world.h"
#include "stage/stage_manager.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_costume.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_widgets.h"

namespace farm {
namespace {

using test::HeadlessWorld;
using test::HeadlessWorldOptions;

// The test tables: costume 2 (Cowboy) is worn from the start, costume 1
// (Farmer) costs 10 gems; decoration 1 (StrawHat) is included, 2 (Puppy)
// costs 60.
constexpr int kWornCostume = 2;

struct Wardrobe {
  HeadlessWorld world;
  explicit Wardrobe(HeadlessWorldOptions o = {}) : world(o) { EXPECT_TRUE(world.Start()) << world.error; }
  UserDataManager* udm() const { return UserDataManager::instance(); }
  UIPopupManager* popups() const { return UIManager::instance()->GetPopupManager(); }
  UIPopupCostume* popup() const { return popups()->Pop_Costume.get(); }

  void Tap(eng::GameObject* go) {
    ASSERT_NE(go, nullptr);
    ASSERT_TRUE(go->activeInHierarchy()) << go->name();
    world.scene().GetSystem<eng::UISystem>()->ForceLayout();
    const eng::Vec2 at = ui::ScreenCentre(go->GetComponent<eng::RectTransform>());
    eng::Input::PushPointer({eng::PointerEvent::Type::Down, 1, at});
    world.Step();
    eng::Input::PushPointer({eng::PointerEvent::Type::Up, 1, at});
    world.Step(2);
  }
  void Open() {
    popups()->Open_Costume();
    world.Step(2);
  }
  void TapTab(bool deco) { Tap(world.scene().Find(deco ? "TabDeco" : "TabCostume")); }
  void TapCell(bool deco, int id) {
    Tap(world.scene().Find((deco ? "Deco" : "Costume") + std::to_string(id)));
  }
  void TapBuy() { Tap(popup()->buttonBuy.get()); }
  void TapClose() { Tap(popup()->panel()->gameObject()->transform()->Find("Close")->gameObject()); }
  std::string Model() const { return world.player()->CostumeModel(); }
  std::string DecoShown() const {
    eng::GameObject* d = GamePlayManager::instance()->createDeco.get();
    return d ? d->name() : "";
  }
};

struct Sale {
  bool deco;
  int id;
  int price;
  const char* prefab;
};
const Sale kSales[] = {{false, 1, 10, "Farmer"}, {true, 2, 60, "Puppy"}};

TEST(CostumePopup, ABuyTapPaysOnceWearsItAndTheRestartKeepsIt) {
  for (const Sale& s : kSales) {
    SCOPED_TRACE(s.prefab);
    const std::string dir = test::FreshDataDir(std::string("wardrobe-buy-") + s.prefab);
    {
      HeadlessWorldOptions o;
      o.dataDir = dir;
      Wardrobe w(o);
      w.udm()->AddGem(s.price + 5);
      w.Open();
      if (s.deco) w.TapTab(true);
      w.TapCell(s.deco, s.id);
      // The tap previews it and offers it for its price.
      ASSERT_TRUE(w.popup()->buyShown());
      EXPECT_EQ(s.deco ? w.DecoShown() : w.Model(), s.prefab);
      w.TapBuy();
      w.TapBuy();  // owned now: a second tap does nothing
      EXPECT_EQ(w.udm()->Gem(), 5);
      EXPECT_EQ(s.deco ? w.udm()->DecoNo() : w.udm()->CostumeNo(), s.id);
      EXPECT_TRUE(w.popup()->buyCostumeNotice->activeSelf());
      w.Tap(w.popup()->buyCostumeNotice->transform()->Find("Ok")->gameObject());
      EXPECT_FALSE(w.popup()->buyCostumeNotice->activeSelf());
      w.TapClose();
      EXPECT_FALSE(w.popups()->IsOpen(w.popup()));
      EXPECT_EQ(s.deco ? w.DecoShown() : w.Model(), s.prefab);
    }
    HeadlessWorldOptions again;
    again.dataDir = dir;
    Wardrobe w(again);
    EXPECT_EQ(w.udm()->Gem(), 5);
    EXPECT_EQ(s.deco ? w.udm()->DecoNo() : w.udm()->CostumeNo(), s.id);
    EXPECT_TRUE(s.deco ? w.udm()->GetDecoInfo(s.id).has_value() : w.udm()->GetCostumeInfo(s.id).has_value());
    EXPECT_EQ(s.deco ? w.DecoShown() : w.Model(), s.prefab);
  }
}

TEST(CostumePopup, TheHudButtonOpensItOnlyWhileTheCameraIsFree) {
  Wardrobe w;
  UIFront* front = UIManager::instance()->GetFrontUI();
  front->ShowCostumeButton();
  StageManager::instance()->SetProcessEvtWait(true);  // a facility event holds the camera
  w.Tap(front->buttonCostume.get());
  EXPECT_FALSE(w.popups()->IsOpen(w.popup()));
  StageManager::instance()->SetProcessEvtWait(false);
  w.Tap(front->buttonCostume.get());
  EXPECT_TRUE(w.popups()->IsOpen(w.popup()));
}

TEST(CostumePopup, TooFewGemsBuyNothingAndClosingTakesThePreviewOff) {
  for (const Sale& s : kSales) {
    SCOPED_TRACE(s.prefab);
    Wardrobe w;
    w.udm()->AddGem(s.price - 1);
    w.Open();
    if (s.deco) w.TapTab(true);
    w.TapCell(s.deco, s.id);
    w.TapBuy();
    EXPECT_EQ(w.udm()->Gem(), s.price - 1);
    EXPECT_FALSE(s.deco ? w.udm()->GetDecoInfo(s.id).has_value() : w.udm()->GetCostumeInfo(s.id).has_value());
    EXPECT_EQ(w.udm()->CostumeNo(), kWornCostume);
    EXPECT_EQ(w.udm()->DecoNo(), 0);
    EXPECT_FALSE(w.popup()->buyCostumeNotice->activeSelf());
    w.TapClose();
    EXPECT_EQ(w.Model(), "Cowboy");
    EXPECT_EQ(w.DecoShown(), "");
  }
}

TEST(CostumePopup, TabsUndoTheOtherPreviewAndClearTheSelection) {
  Wardrobe w;
  w.udm()->AddGem(100);
  w.Open();
  w.TapCell(false, 1);
  EXPECT_EQ(w.Model(), "Farmer");
  w.TapTab(true);
  // The costume preview is gone and the buy button acts on nothing.
  EXPECT_EQ(w.Model(), "Cowboy");
  EXPECT_FALSE(w.popup()->buyShown());
  w.popup()->OnBuy();
  EXPECT_EQ(w.udm()->Gem(), 100);
  w.TapCell(true, 2);
  EXPECT_EQ(w.DecoShown(), "Puppy");
  w.TapTab(false);
  EXPECT_EQ(w.DecoShown(), "");
}

TEST(CostumePopup, OpeningFramesTheWornCellOnlyEvenWhenTwoRowsShareItsId) {
  Wardrobe w;  // the test tables repeat costume 2, the one worn
  w.Open();
  std::vector<std::string> framed;
  for (const auto& c : w.popup()->itemListCostume)
    if (c->select->activeSelf()) framed.push_back(c->gameObject()->name() + ":" + c->costumeInfo.Name);
  EXPECT_EQ(framed, (std::vector<std::string>{"Costume2:Repeated"}));
  EXPECT_FALSE(w.popup()->buyShown());
}

TEST(CostumePopup, AnOwnedItemIsWornAtOnceAndTheIncludedOneIsNeverSold) {
  Wardrobe w;
  // The first included decoration is owned from the start but not worn.
  ASSERT_TRUE(w.udm()->GetDecoInfo(1).has_value());
  EXPECT_EQ(w.udm()->DecoNo(), 0);
  w.Open();
  w.TapTab(true);
  w.TapCell(true, 1);
  EXPECT_FALSE(w.popup()->buyShown());
  EXPECT_EQ(w.udm()->DecoNo(), 1);
  EXPECT_EQ(w.DecoShown(), "StrawHat");
  w.TapClose();
  EXPECT_EQ(w.DecoShown(), "StrawHat");
}

TEST(CostumePopup, WhileOpenTheFarmerPosesForTheCloseUpAndCannotWalk) {
  Wardrobe w;
  CameraController* cam = CameraController::instance();
  w.Open();
  EXPECT_EQ(cam->changeCurrent.get(), cam->costume.get());
  w.world.Run(cam->costume->enterTime + 0.1);  // the close-up is in place
  Player* p = w.world.player();
  EXPECT_TRUE(p->IsInputStop());
  // Facing the camera: the farmer's forward points back along the view.
  const eng::Vec3 view = cam->transform()->forward();
  EXPECT_LT(p->transform()->forward().z * view.z + p->transform()->forward().x * view.x, -0.9f);
  const eng::Vec3 before = w.world.PlayerPosition();
  w.world.Steer(eng::Vec2(1, 0));
  w.world.Run(0.5);
  w.world.Release();
  EXPECT_NEAR(eng::math::Distance(w.world.PlayerPosition(), before), 0, 1e-3f);
  w.TapClose();
  EXPECT_FALSE(p->IsInputStop());
  w.world.Run(cam->costume->exitTime + 0.1);
  EXPECT_FALSE(cam->IsChange());
}

// Hears what the wardrobe asks of the raids.
class HeldRaids : public RaidPort {
 public:
  std::vector<bool> stops;
  void SetSpawnStop(bool stop) override { stops.push_back(stop); }
};

TEST(CostumePopup, RaidsAreHeldOffWhileItIsOpenOnEveryClosePath) {
  HeldRaids raids;  // outlives the game, which clears the ports when it ends
  Wardrobe w;
  PortSet set;
  set.raid = &raids;
  Ports::Install(set);
  w.Open();
  EXPECT_EQ(raids.stops, (std::vector<bool>{true}));
  // The back key, then a raid that comes anyway: each close lets raids come again.
  eng::Input::PressBack();
  w.world.Step(2);
  EXPECT_EQ(raids.stops, (std::vector<bool>{true, false}));
  w.Open();
  w.popups()->ClosePopupWildAnimal();
  EXPECT_FALSE(w.popups()->IsOpen(w.popup()));
  EXPECT_EQ(raids.stops, (std::vector<bool>{true, false, true, false}));
  EXPECT_FALSE(w.world.player()->IsInputStop());
}

eng::AdStandInSettings StandInAds(float fill) {
  eng::AdStandInSettings s;
  s.sdkKey = eng::SecretKey("test-sdk-key");
  s.rewardedAdUnitId = "0123456789abcdef";
  s.fillRate = fill;
  s.loadSeconds = 0.5f;
  s.videoSeconds = 1.0f;
  s.closableAfterSeconds = 1.0f;
  return s;
}

TEST(CostumePopup, TheGemAdPaysOncePerRequestAndAFailedOneCanBeRetried) {
  Wardrobe w;
  const int reward = AdsConfig::instance()->costumeFreeGemAmount;
  QuillmoorAdMediation::instance()->Configure(StandInAds(0.0f));
  w.Open();
  eng::GameObject* button = w.popup()->buttonAds.get();
  w.Tap(button);
  EXPECT_TRUE(w.popup()->getGem);
  // No ad comes: the request ends without gems and the button works again.
  ASSERT_TRUE(w.world.RunUntil([&] { return !w.popup()->getGem; }, 20));
  EXPECT_EQ(w.udm()->Gem(), 0);

  QuillmoorAdMediation::instance()->Configure(StandInAds(1.0f));
  w.Tap(button);
  w.Tap(button);  // ignored while the first request runs
  ASSERT_TRUE(w.world.RunUntil([&] { return !w.popup()->getGem; }, 20));
  w.world.Run(2);
  EXPECT_EQ(w.udm()->Gem(), reward);
}

}  // namespace
}  // namespace farm
