// The factory's panel in a whole game: starts refused while a run is on,
// storage levels and managers bought with gold (or refused, charging nothing),
// levels and recipe lists past what the panel and the tables hold, and the
// announcement of a pen's new goods holding the purchases until it closes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_figures.h"
#include "factory/factory_goods.h"
#include "factory/factory_storage.h"
#include "factory/factory_world.h"
#include "platform/ui/image.h"
#include "platform/ui/text.h"
#include "stage/gold_use_process.h"
#include "stage/stage_manager.h"
#include "stage/facility.h"
#include "ui/ui_manager.h"
#include "ui/ui_popup_factory.h"
#include "ui/ui_popup_manager.h"
#include "ui/ui_popup_new_product.h"

namespace farm {
namespace {

using test::FactoryWorldOptions;
using test::HeadlessWorld;
using test::kCartonRecipe;
using test::kCoop;
using test::kCoopRecipe;
using test::kEgg;
using test::kFactory;

UserDataManager* Udm() { return UserDataManager::instance(); }
FacilityFactory* FactoryOf(HeadlessWorld& w) { return dynamic_cast<FacilityFactory*>(w.facility(kFactory)); }

void SetGold(int g) {
  Udm()->UseGold(Udm()->Gold());
  Udm()->AddGold(g);
}

UIPopupFacilityFactory* OpenPanel(HeadlessWorld& w) {
  Ports::popup().OpenFacilityFactory(FactoryOf(w), kFactory);
  UIPopupFacilityFactory* p = FindFactoryPopup();
  EXPECT_TRUE(p && UIManager::instance()->GetPopupManager()->IsOpen(p));
  return p;
}

UIItemFactoryAssemble* RowOf(UIPopupFacilityFactory* p, int recipe) {
  for (const auto& r : p->itemList)
    if (r && r->gameObject()->activeSelf() && r->assemblyIndex == recipe) return r.get();
  return nullptr;
}

TEST(FactoryPanel, AStartWhileTheRecipeRunsIsRefusedAndTakesNoMoreMaterials) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  // Kept from the automatic start, so only the panel starts it.
  Udm()->SetAssembleManual(kFactory, kCartonRecipe);
  Udm()->SetAssembleManual(kFactory, test::kTwoEggRecipe);
  Udm()->AddFactoryMat(kFactory, kEgg, 3);
  UIPopupFacilityFactory* p = OpenPanel(w);
  UIItemFactoryAssemble* row = RowOf(p, kCartonRecipe);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->buttonAssemble->activeSelf());
  ASSERT_TRUE(row->OnAssemble());
  EXPECT_EQ(Udm()->GetFactoryMatAmount(kFactory, kEgg), 2);
  EXPECT_FALSE(row->buttonAssemble->activeSelf()) << "greyed while it runs";
  EXPECT_TRUE(row->gaugeRoot->activeSelf());
  EXPECT_FALSE(row->OnAssemble());
  EXPECT_FALSE(FactoryOf(w)->AssembleProduct(*TableDataManager::instance()->GetAssemblyInfo(kCartonRecipe)));
  EXPECT_EQ(Udm()->GetFactoryMatAmount(kFactory, kEgg), 2);
  EXPECT_EQ(Udm()->GetFactoryAssembleList(kFactory).size(), 1u);
  EXPECT_EQ(FactoryOf(w)->assemblyList.size(), 1u);
  // The gauge fills as it runs, and the button comes back when it is done.
  w.Run(1.2);
  EXPECT_GT(row->gauge->fillAmount, 0.3f);
  w.Run(2.0);
  EXPECT_LT(FactoryOf(w)->CheckAssembleProduct(kCartonRecipe), 0);
  EXPECT_FALSE(row->gaugeRoot->activeSelf());
  EXPECT_TRUE(row->buttonAssemble->activeSelf());
}

TEST(FactoryPanel, PurchasesNeedTheWholePriceAndChargeNothingWithout) {
  struct Case {
    const char* name;
    bool capacity;
    int gold;
    bool bought;
  };
  // The storage's second level costs 30 from the panel; the one manager 10.
  const Case cases[] = {
      {"storage short by one", true, 29, false},
      {"storage paid exactly", true, 30, true},
      {"manager short by one", false, 9, false},
      {"manager paid exactly", false, 10, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HeadlessWorld w(FactoryWorldOptions());
    ASSERT_TRUE(w.Start()) << w.error;
    Udm()->SetLv(5);  // the second bay asks for level 5
    FacilityFactory* f = FactoryOf(w);
    UIPopupFacilityFactory* p = OpenPanel(w);
    p->OnSelectUpgrade();
    SetGold(c.gold);
    const bool done = c.capacity ? p->OnUpgradeCapacity() : p->OnHireManager();
    EXPECT_EQ(done, c.bought);
    EXPECT_EQ(Udm()->Gold(), c.bought ? 0 : c.gold);
    if (c.capacity) {
      EXPECT_EQ(Udm()->GetFactoryCapacityLv(kFactory), c.bought ? 2 : 1);
      EXPECT_EQ(f->GetStorage()->maxAmount, c.bought ? 20 : 10);
    } else {
      EXPECT_EQ(Udm()->GetFactoryManagerCount(kFactory), c.bought ? 1 : 0);
      EXPECT_EQ(f->activation->shown(), c.bought ? 2 : 1) << "one more at the line per manager";
    }
    // Past the top nothing more is sold, however much gold there is.
    if (c.bought) {
      SetGold(1000);
      EXPECT_FALSE(c.capacity ? p->OnUpgradeCapacity() : p->OnHireManager());
      EXPECT_EQ(Udm()->Gold(), 1000);
      EXPECT_FALSE((c.capacity ? p->buttonCapacity : p->buttonManager)->activeSelf());
    }
  }
}

TEST(FactoryPanel, HiredManagersStandAtTheLineAfterARestartAndWorkWhileARecipeRuns) {
  const std::string dir = test::FreshDataDir("factory_managers");
  {
    HeadlessWorld w(FactoryWorldOptions(dir));
    ASSERT_TRUE(w.Start()) << w.error;
    SetGold(10);
    ASSERT_TRUE(FactoryOf(w)->HireManager());
  }
  HeadlessWorld w(FactoryWorldOptions(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  FactoryActivation* crew = FactoryOf(w)->activation.get();
  ASSERT_EQ(crew->shown(), 2);
  auto working = [&] {
    int n = 0;
    for (const auto& r : crew->figures)
      if (r && r->gameObject()->activeSelf() && r->working) ++n;
    return n;
  };
  EXPECT_EQ(working(), 0);
  Udm()->AddFactoryMat(kFactory, kEgg, 1);
  ASSERT_TRUE(w.RunUntil([&] { return FactoryOf(w)->running(); }, 2));
  EXPECT_EQ(working(), 2);
  ASSERT_TRUE(w.RunUntil([&] { return !FactoryOf(w)->running(); }, 5));
  EXPECT_EQ(working(), 0);
}

TEST(FactoryPanel, AnEditedLevelPastTheTablesShowsTheTopAndSellsNothing) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  Udm()->SetLv(30);
  Udm()->UpgradeFactoryCapacityLv(kFactory, 9);
  UIPopupFacilityFactory* p = OpenPanel(w);
  p->OnSelectUpgrade();
  EXPECT_EQ(p->textCapacityLv->text, "Lv Max");
  EXPECT_FALSE(p->capacityPriceInfo->activeSelf());
  SetGold(1000);
  EXPECT_FALSE(p->OnUpgradeCapacity());
  EXPECT_EQ(Udm()->Gold(), 1000);
  EXPECT_EQ(Udm()->GetFactoryCapacityLv(kFactory), 9);
}

std::string TablesWithRecipes(int extra) {
  namespace fs = std::filesystem;
  const std::string dir = test::FreshDataDir("factory_many_recipes");
  fs::create_directories(dir);
  for (const auto& e : fs::directory_iterator(test::FactoryTablesDir()))
    fs::copy_file(e.path(), fs::path(dir) / e.path().filename(), fs::copy_options::overwrite_existing);
  std::ofstream out(dir + "/TableFactory.csv", std::ios::app);
  for (int i = 0; i < extra; ++i) out << "1010,1,1,1010,1,1\n";
  return dir;
}

TEST(FactoryPanel, MoreRecipesThanRowsListsTheFirstTen) {
  test::HeadlessWorldOptions o = FactoryWorldOptions();
  o.tablesDir = TablesWithRecipes(9);  // 12 in all
  HeadlessWorld w(o);
  ASSERT_TRUE(w.Start()) << w.error;
  UIPopupFacilityFactory* p = OpenPanel(w);
  EXPECT_EQ(p->shownRows(), UIPopupFacilityFactory::kRows);
  EXPECT_EQ(p->hiddenRows, 2);
  // Refreshing on a change touches only the listed rows.
  Ports::popup().UpdateFacilityFactory(kFactory);
  w.Run(0.5);
  EXPECT_TRUE(UIManager::instance()->GetPopupManager()->IsOpen(p));
}

TEST(FactoryPanel, AShortMaterialKeepsTheStartButtonGreyed) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  Udm()->SetAssembleManual(kFactory, test::kTwoEggRecipe);
  Udm()->SetAssembleManual(kFactory, kCartonRecipe);
  // One egg: the carton can start; the recipe naming an egg in two slots cannot,
  // though each slot alone reads 1/1.
  Udm()->AddFactoryMat(kFactory, kEgg, 1);
  UIPopupFacilityFactory* p = OpenPanel(w);
  UIItemFactoryAssemble* two = RowOf(p, test::kTwoEggRecipe);
  ASSERT_TRUE(two);
  EXPECT_EQ(two->materials[0].amount->text, "1/1");
  EXPECT_FALSE(two->buttonAssemble->activeSelf());
  EXPECT_TRUE(two->buttonAssembleDisable->activeSelf());
  EXPECT_FALSE(two->OnAssemble());
  EXPECT_EQ(Udm()->GetFactoryMatAmount(kFactory, kEgg), 1);
  EXPECT_TRUE(RowOf(p, kCartonRecipe)->buttonAssemble->activeSelf());
}

TEST(FactoryPanel, ARecipeWhoseOpenerIsLockedShowsOnlyTheLockedLook) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  Udm()->AddFactoryMat(kFactory, kEgg, 5);
  UIPopupFacilityFactory* p = OpenPanel(w);
  UIItemFactoryAssemble* row = RowOf(p, kCoopRecipe);
  ASSERT_TRUE(row);
  EXPECT_TRUE(row->lockState->activeSelf());
  EXPECT_FALSE(row->unlockState->activeSelf());
  EXPECT_FALSE(row->OnAssemble());
  EXPECT_EQ(Udm()->GetFactoryMatAmount(kFactory, kEgg), 5);
}

TEST(FactoryNewProduct, ABoughtPenAnnouncesItsGoodsAndHoldsPurchasesUntilClosed) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  UIPopupManager* pm = UIManager::instance()->GetPopupManager();
  auto* popup = dynamic_cast<UIPopupNewProduct*>(pm->FindPopup("NewProduct"));
  ASSERT_TRUE(popup);
  w.facility(kCoop)->UnlockCheat();
  w.Step();
  ASSERT_TRUE(pm->IsOpen(popup));
  EXPECT_EQ(popup->shownCells(), 1);
  EXPECT_EQ(popup->items[0]->assemblyIndex, kCoopRecipe);
  EXPECT_TRUE(GoldUseProcess::instance()->GoldUseLock());
  // Closed by a raid (any path): the pen's sequence goes on.
  pm->ClosePopupWildAnimal();
  EXPECT_FALSE(GoldUseProcess::instance()->GoldUseLock());
  EXPECT_FALSE(pm->IsOpen(popup));
}

TEST(FactoryNewProduct, AtMostTwoGoodsAreShownAndUnknownRecipesAreLeftOut) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  UIPopupManager* pm = UIManager::instance()->GetPopupManager();
  auto* popup = dynamic_cast<UIPopupNewProduct*>(pm->FindPopup("NewProduct"));
  ASSERT_TRUE(popup);
  struct Case {
    std::vector<int> recipes;
    int cells;
  };
  const Case cases[] = {{{1, 2, 3}, 2}, {{2}, 1}, {{999, 1}, 1}, {{0}, 0}};
  for (const Case& c : cases) {
    int closes = 0;
    ASSERT_TRUE(Ports::popup().OpenNewProductInfo(c.recipes, [&] { ++closes; }));
    EXPECT_EQ(popup->shownCells(), c.cells);
    popup->OnClosePopup();
    EXPECT_EQ(closes, 1);
  }
}

TEST(FactoryNewProduct, WhileThePopupsAreLockedNothingOpensAndTheCallerIsToldSo) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  UIPopupManager* pm = UIManager::instance()->GetPopupManager();
  pm->popupLock = true;
  int closes = 0;
  EXPECT_FALSE(Ports::popup().OpenNewProductInfo({1}, [&] { ++closes; }));
  EXPECT_EQ(pm->openCount(), 0u);
  EXPECT_EQ(closes, 0) << "the caller keeps no hold";
  w.facility(kCoop)->UnlockCheat();
  w.Step();
  EXPECT_FALSE(GoldUseProcess::instance()->GoldUseLock());
  pm->popupLock = false;
}

}  // namespace
}  // namespace farm

namespace farm {
namespace {

TEST(FactoryBelt, TheDeliveryHallsGoodsRideTheBeltToTheCounterAndCountWhileOnIt) {
  HeadlessWorld w(FactoryWorldOptions("", true));
  ASSERT_TRUE(w.Start()) << w.error;
  FacilityFactory* f = FactoryOf(w);
  FactoryConveyor* belt = f->conveyor.get();
  ASSERT_TRUE(belt);
  Udm()->AddFactoryMat(kFactory, kEgg, 1);
  ASSERT_TRUE(w.RunUntil([&] { return belt->moving() == 1; }, 5));
  // Saved as made, counted as on its way, not yet on the counter.
  EXPECT_EQ(f->inventory->goodsCount(), 1);
  EXPECT_TRUE(f->inventory->productAllocList.empty());
  ASSERT_EQ(Udm()->GetFactoryProductList(kFactory).size(), 1u);
  ASSERT_TRUE(w.RunUntil([&] { return f->inventory->productAllocList.size() == 1; }, 10));
  EXPECT_EQ(belt->moving(), 0);
  EXPECT_EQ(f->inventory->goodsCount(), 1);
  eng::Vec3 d = f->inventory->productAllocList[0]->transform()->position() - f->inventory->transform()->position();
  d.y = 0;
  EXPECT_LT(glm::length(d), 2.0f) << "it ends on the counter";
}

}  // namespace
}  // namespace farm
