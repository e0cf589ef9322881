// The pointers to counters with goods ready: one per counter, made past the
// first five, shown only while the counter is off screen and no raid is
// pointed at, gone once a sale leaves too few goods.
#include <gtest/gtest.h>

#include <vector>

#include "core/ports.h"
#include "data/user_data_manager.h"
#include "factory/facility_factory.h"
#include "factory/factory_store.h"
#include "factory/factory_world.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "ui/ui_manager.h"
#include "ui/ui_play.h"
#include "ui/ui_sale_ready_list.h"

namespace farm {
namespace {

using test::FactoryWorldOptions;
using test::HeadlessWorld;

// Makes a bare object 400 units along z, which the tests below count on being outside the camera's
// view. No store component is added, since the pointer list accepts a plain game object as a
// counter.
eng::GameObject* FarCounter(HeadlessWorld& w, float x) {
  eng::GameObject* go = w.scene().Create("Counter");
  go->transform()->setPosition(eng::Vec3(x, 0, 400));
  return go;
}

TEST(SalePointers, OnePointerPerCounterAndMoreAreMadeWhenTheFirstFiveAreTaken) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  UISaleReadyList* list = FindSaleReadyList();
  ASSERT_TRUE(list);
  std::vector<eng::GameObject*> counters;
  for (int i = 0; i < 6; ++i) counters.push_back(FarCounter(w, 50.0f * i));
  for (eng::GameObject* c : counters) Ports::hud().AddSaleReady(c, test::kFactory);
  // Adding a counter that is already listed must change nothing: the list still holds six entries
  // and no seventh pointer is made.
  Ports::hud().AddSaleReady(counters[0], test::kFactory);
  EXPECT_EQ(list->readyArrowList.size(), 6u);
  EXPECT_EQ(list->made(), 6u);
  w.Step();
  for (eng::GameObject* c : counters) EXPECT_TRUE(list->PointerOf(c)->gameObject()->activeSelf());
  // A pointer given back is hidden and taken again by the next counter.
  UISaleInfo* freed = list->PointerOf(counters[2]);
  Ports::hud().RemoveSaleReady(counters[2]);
  EXPECT_FALSE(freed->gameObject()->activeSelf());
  EXPECT_FALSE(list->Has(counters[2]));
  // Five counters are still listed, so this sixth one has to take the freed pointer; making
  // another would raise the count to seven.
  Ports::hud().AddSaleReady(FarCounter(w, -80), test::kFactory);
  EXPECT_EQ(list->made(), 6u);
}

TEST(SalePointers, APointerShowsWhileItsCounterIsOffScreenAndHidesDuringARaid) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  UISaleReadyList* list = FindSaleReadyList();
  auto* factory = dynamic_cast<FacilityFactory*>(w.facility(test::kFactory));
  // The factory's own counter stands in view at the start, so it gives the on-screen case beside
  // the distant one.
  eng::GameObject* near = factory->inventory->gameObject();
  eng::GameObject* far = FarCounter(w, 0);
  Ports::hud().AddSaleReady(near, test::kFactory);
  Ports::hud().AddSaleReady(far, test::kFactory);
  w.Step();
  EXPECT_FALSE(list->PointerOf(near)->gameObject()->activeSelf()) << "the counter is in view";
  UISaleInfo* pointer = list->PointerOf(far);
  EXPECT_TRUE(pointer->gameObject()->activeSelf());
  EXPECT_EQ(list->PointerOf(near)->textName->text, "Farm 1");
  UIPlay* play = UIManager::instance()->GetPlayUI();
  // A plain distant object stands in for the raider. The far counter stays off screen throughout,
  // so its pointer can only hide and return here because of the raid.
  eng::GameObject* raider = FarCounter(w, 30);
  play->AddWildAnimal(raider);
  w.Step();
  EXPECT_FALSE(pointer->gameObject()->activeSelf());
  play->RemoveWildAnimal(raider);
  w.Step();
  EXPECT_TRUE(pointer->gameObject()->activeSelf());
  // A counter that is gone gives its pointer back.
  eng::DestroyImmediate(far);
  // Nothing calls RemoveSaleReady for the destroyed counter; the list has to notice the loss
  // itself during a step. The near counter remains as the one entry.
  w.Step();
  EXPECT_EQ(list->readyArrowList.size(), 1u);
  EXPECT_FALSE(pointer->gameObject()->activeSelf());
}

TEST(SalePointers, CountersInOneDirectionGetBadgesSideBySide) {
  HeadlessWorld w(FactoryWorldOptions());
  ASSERT_TRUE(w.Start()) << w.error;
  UISaleReadyList* list = FindSaleReadyList();
  std::vector<eng::GameObject*> counters;
  // At a distance of 400, steps of 2 in x are well under one degree apart, so the badges would
  // cover each other unless the list spreads them.
  for (float x : {0.0f, 2.0f, 4.0f}) counters.push_back(FarCounter(w, x));
  for (eng::GameObject* c : counters) Ports::hud().AddSaleReady(c, test::kFactory);
  w.Step(2);
  const eng::Vec2 canvas = list->parent->rect().size();
  ASSERT_GT(canvas.x, 0);
  std::vector<eng::Vec2> centres;
  eng::Vec2 size;
  for (eng::GameObject* c : counters) {
    UISaleInfo* p = list->PointerOf(c);
    ASSERT_TRUE(p->gameObject()->activeSelf());
    const auto* rt = p->gameObject()->GetComponent<eng::RectTransform>();
    // The anchor is a fraction of the canvas and the position an offset from it: an anchor of 0.5
    // on a canvas 1000 wide with an offset of 30 gives 530.
    centres.push_back(rt->anchorMin * canvas + rt->anchoredPosition);
    size = rt->sizeDelta;
  }
  for (size_t i = 0; i < centres.size(); ++i) {
    const eng::Vec2 c = centres[i];
    EXPECT_GE(c.x - size.x / 2, -0.5f) << i;
    EXPECT_LE(c.x + size.x / 2, canvas.x + 0.5f) << i;
    for (size_t j = 0; j < i; ++j) {
      const eng::Vec2 d = glm::abs(c - centres[j]);
      // Boxes of one size are clear of each other once their centres differ by a full width or a
      // full height; at width 100, centres 100 apart just touch.
      EXPECT_TRUE(d.x >= size.x || d.y >= size.y) << "badges " << j << " and " << i << " overlap";
    }
  }
}

// Two worlds share one data directory. The inner scope ends the first before the second loads, so
// the listing must come from the saved 22 cartons and not from a live event.
TEST(SalePointers, AFullCounterIsListedAtLoadAndTheSaleTakesItOff) {
  const std::string dir = test::FreshDataDir("sale_pointer");
  {
    HeadlessWorld w(FactoryWorldOptions(dir));
    ASSERT_TRUE(w.Start()) << w.error;
    UserDataManager::instance()->AddFactoryProduct(test::kFactory, test::kCarton, 22);
  }
  HeadlessWorld w(FactoryWorldOptions(dir));
  ASSERT_TRUE(w.Start()) << w.error;
  auto* factory = dynamic_cast<FacilityFactory*>(w.facility(test::kFactory));
  auto* store = dynamic_cast<FactoryStorePeople*>(factory->inventory.get());
  ASSERT_TRUE(store);
  UISaleReadyList* list = FindSaleReadyList();
  ASSERT_TRUE(list->Has(store->gameObject()));
  // A sale needs a buyer, so the player walks to the counter only after a customer has come.
  ASSERT_TRUE(w.RunUntil([&] { return !store->customerList.empty(); }, 10));
  ASSERT_TRUE(w.WalkTo(store->sellPoint->transform()->position(), 15));
  ASSERT_TRUE(w.RunUntil([&] { return !list->Has(store->gameObject()); }, 10));
  // The entry goes when the goods fall below the display threshold, so the counter need not be
  // empty.
  EXPECT_LT(static_cast<int>(store->productAllocList.size()), store->showSellUIAmount);
}

}  // namespace
}  // namespace farm
