// The factory's panel as the player meets it: standing on its mat opens it,
// a tap on a row's start button starts that recipe, a tap on the close
// button closes it, and walking off the mat closes it too.
#include <gtest/gtest.h>

#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_world.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_factory.h"
#include "ui/ui_popup_manager.h"

namespace farm {
namespace {

using test::HeadlessWorld;

void Tap(HeadlessWorld& w, eng::GameObject* button) {
  w.scene().GetSystem<eng::UISystem>()->ForceLayout();
  const eng::UIRect r = button->GetComponent<eng::RectTransform>()->screenBounds();
  const eng::Vec2 at = r.min() + r.size() * 0.5f;
  eng::Input::PushPointer({eng::PointerEvent::Type::Down, 3, at});
  w.Step();
  eng::Input::PushPointer({eng::PointerEvent::Type::Up, 3, at});
  w.Step();
}

TEST(FactoryPopupScreen, StandingOnTheMatOpensItAndTheStartButtonStartsTheRecipe) {
  HeadlessWorld w(test::FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  UserDataManager* udm = UserDataManager::instance();
  // Only the tap starts it.
  udm->SetAssembleManual(test::kFactory, test::kCartonRecipe);
  udm->SetAssembleManual(test::kFactory, test::kTwoEggRecipe);
  udm->AddFactoryMat(test::kFactory, test::kEgg, 2);
  auto* factory = dynamic_cast<FacilityFactory*>(w.facility(test::kFactory));
  eng::Transform* mat = factory->transform()->Find("PanelZone");
  ASSERT_TRUE(mat);
  UIPopupManager* pm = UIManager::instance()->GetPopupManager();
  UIPopupFacilityFactory* popup = FindFactoryPopup();
  ASSERT_TRUE(popup);
  ASSERT_TRUE(w.WalkTo(mat->position()));
  ASSERT_TRUE(w.RunUntil([&] { return pm->IsOpen(popup); }, 2));
  EXPECT_EQ(popup->factoryIndex, test::kFactory);
  EXPECT_EQ(popup->currentTab, 0);

  UIItemFactoryAssemble* row = popup->itemList[0].get();
  ASSERT_EQ(row->assemblyIndex, test::kCartonRecipe);
  Tap(w, row->buttonAssemble.get());
  const auto runs = udm->GetFactoryAssembleList(test::kFactory);
  ASSERT_EQ(runs.size(), 1u);
  EXPECT_EQ(runs[0].index, test::kCartonRecipe);
  EXPECT_EQ(udm->GetFactoryMatAmount(test::kFactory, test::kEgg), 1);
  // A second tap lands on the greyed button and starts nothing.
  Tap(w, row->buttonAssembleDisable.get());
  EXPECT_EQ(udm->GetFactoryAssembleList(test::kFactory).size(), 1u);
  EXPECT_EQ(udm->GetFactoryMatAmount(test::kFactory, test::kEgg), 1);

  eng::Transform* close = popup->panel()->gameObject()->transform()->Find("Close");
  ASSERT_TRUE(close);
  Tap(w, close->gameObject());
  EXPECT_FALSE(pm->IsOpen(popup));

  // Off the mat and back: it opens again; stepping off closes it.
  const eng::Vec3 away = mat->position() + eng::Vec3(0, 0, -3);
  ASSERT_TRUE(w.WalkTo(away));
  ASSERT_TRUE(w.WalkTo(mat->position()));
  ASSERT_TRUE(w.RunUntil([&] { return pm->IsOpen(popup); }, 2));
  ASSERT_TRUE(w.WalkTo(away));
  EXPECT_FALSE(pm->IsOpen(popup));
}

}  // namespace
}  // namespace farm
