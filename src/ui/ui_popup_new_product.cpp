/*
 * Shows up to two recipes as cells in a popup. BuildNewProductPopup makes the frame, both cells
 * and the OK button; after that, OpenPopup with a list of recipe indexes picks which cells show
 * and has SetInfo fill them from the data tables. A callback given on opening waits in
 * closeCallback until PopupClose runs it. The open without arguments finds its own list and takes
 * the same path with no callback.
 */
#include "ui/ui_popup_new_product.h"

#include <string>

#include "core/common_func.h"
#include "data/table_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "factory/facility_factory.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/core/scene.h"
#include "ui/ui_popup_factory.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {
constexpr int kTextNewProduct = 10025, kTextCanMake = 17305, kTextOk = 17306;
const Color kInk = Color::Hex(0x5b4a3a);
}  // namespace

// Looks up the recipe, then its product, and writes into the widgets that BuildCell stored. An
// unknown index leaves the texts and pictures as they were, though assemblyIndex already holds the
// new number.
void UIItemProductNew::SetInfo(int index) {
  assemblyIndex = index;
  const TableDataManager* tdm = TableDataManager::instance();
  const TableAssemlyInfo* info = tdm->GetAssemblyInfo(index);
  if (!info) return;
  const TableItemInfo* item = tdm->GetItemInfo(info->ProductIndex);
  if (eng::Text* t = textName.get()) t->text = ItemName(info->ProductIndex);
  if (eng::Image* i = imgProduct.get()) i->sprite = ItemIconSprite(info->ProductIndex);
  if (eng::Text* t = textGoldAmount.get()) t->text = CommonFunc::GetResouceAmount(item ? item->Price : 0);
  // The cell has room for two materials; the third slot is never used by a pen's goods.
  const std::pair<int, int> slots[2] = {{info->Material01, info->Material01Amount}, {info->Material02, info->Material02Amount}};
  for (int m = 0; m < 2; ++m) {
    // A material index of 0 or less marks an empty slot. With Material01 = 5, Material01Amount = 3
    // and Material02 = 0, the first slot reads "x3" and the second is hidden with its old
    // contents.
    const bool used = slots[m].first > 0;
    ui::Show(material[m].get(), used);
    if (!used) continue;
    if (eng::Image* ic = materialIcon[m].get()) ic->sprite = ItemIconSprite(slots[m].first);
    if (eng::Text* t = materialAmount[m].get()) t->text = "x" + std::to_string(slots[m].second);
  }
}

void UIPopupNewProduct::OpenPopup(const std::vector<int>& assemblyIndexes, std::function<void()> close) {
  // A callback still waiting from an earlier open is replaced here without being run.
  closeCallback = std::move(close);
  const TableDataManager* tdm = TableDataManager::instance();
  for (int i = 0; i < 2; ++i) {
    UIItemProductNew* cell = items[i].get();
    if (!cell) continue;
    // With nothing to show the first cell keeps what it had.
    if (assemblyIndexes.empty() && i == 0) continue;
    // A position past the end of the list becomes 0, which means nothing to show: the list {12}
    // gives 12 for the first cell and 0 for the second, which is hidden. An index the table
    // doesn't know hides its cell too.
    const int index = i < static_cast<int>(assemblyIndexes.size()) ? assemblyIndexes[static_cast<size_t>(i)] : 0;
    const bool shown = index > 0 && tdm->GetAssemblyInfo(index);
    ui::Show(cell->gameObject(), shown);
    if (shown) cell->SetInfo(index);
  }
  // One good sits in the middle, two side by side.
  const bool two = items[1] && items[1]->gameObject()->activeSelf();
  // The first cell keeps its place from the previous open, so it is placed anew each time: at -200
  // beside a second cell, at 0 without one. The second cell stays where BuildCell put it.
  if (UIItemProductNew* c = items[0].get()) ui::Rect(c->gameObject())->anchoredPosition = Vec2(two ? -200 : 0, -40);
}

// Takes the first factory row with a non-zero ShowUI, inactive factories included, and gathers the
// recipes tied to that row's UnlockFacility. If no row qualifies, the cells stay as they were.
void UIPopupNewProduct::OpenPopup() {
  const TableDataManager* tdm = TableDataManager::instance();
  for (FacilityFactory* f : gameObject()->scene()->FindObjectsOfType<FacilityFactory>(true)) {
    for (const TableFactoryInfo* row : tdm->GetFactoryProduceList(f->GetObjectIndex())) {
      if (row->ShowUI == 0) continue;
      std::vector<int> list;
      for (const TableFactoryInfo* r : tdm->GetFactoryAssemblyListByFacility(row->UnlockFacility)) list.push_back(r->AssemblyIndex);
      OpenPopup(list, nullptr);
      return;
    }
  }
}

void UIPopupNewProduct::PopupClose() {
  // Once, whichever way it closes.
  std::function<void()> close = std::move(closeCallback);
  // A moved-from std::function has no guaranteed state, so the member is emptied by hand, and
  // before the call: a callback that opens this popup again keeps its new closeCallback, and a
  // second PopupClose finds nothing to run.
  closeCallback = nullptr;
  if (close) close();
}

int UIPopupNewProduct::shownCells() const {
  int n = 0;
  for (const auto& c : items)
    if (c && c->gameObject()->activeSelf()) ++n;
  return n;
}

namespace {

// The two cells are created 400 apart and 370 wide, which leaves a gap of 30. Widgets that SetInfo
// writes to are stored on the cell; the rest is decoration.
UIItemProductNew* BuildCell(eng::RectTransform* panel, int i) {
  eng::Image* bg = ui::Img(panel, i == 0 ? "Item0" : "Item1", Vec2(0.5f, 0.5f), Vec2(i == 0 ? -200 : 200, -40),
                           Vec2(370, 560), "panel", Color::Hex(0xfdf0d5));
  eng::RectTransform* c = ui::Rect(bg->gameObject());
  auto* cell = bg->gameObject()->AddComponent<UIItemProductNew>();
  ui::Img(c, "Glow", Vec2(0.5f, 1), Vec2(0, -150), Vec2(250, 250), "star", Color::Hex(0xffe9a8))->raycastTarget = false;
  eng::Image* pic = ui::Img(c, "Product", Vec2(0.5f, 1), Vec2(0, -150), Vec2(180, 180), "");
  pic->raycastTarget = false;
  pic->preserveAspect = true;
  cell->imgProduct = pic;
  eng::Text* name = ui::Label(c, "Name", Vec2(0.5f, 1), Vec2(0, -310), Vec2(350, 70), 42, eng::TextAnchor::MiddleCenter, kInk);
  name->bold = true;
  cell->textName = name;
  eng::RectTransform* price = ui::Node(c, "Price", Vec2(0.5f, 1), Vec2(0, -380), Vec2(220, 60));
  ui::Img(price, "Coin", Vec2(0, 0.5f), Vec2(30, 0), Vec2(56, 56), "coin")->raycastTarget = false;
  eng::Text* gold = ui::Label(price, "Amount", Vec2(0, 0.5f), Vec2(140, 0), Vec2(160, 60), 44, eng::TextAnchor::MiddleLeft,
                              Color::Hex(0xd98a00));
  gold->bold = true;
  cell->textGoldAmount = gold;
  for (int m = 0; m < 2; ++m) {
    eng::RectTransform* slot = ui::Node(c, m == 0 ? "Material1" : "Material2", Vec2(0.5f, 0), Vec2(m == 0 ? -80 : 80, 70),
                                        Vec2(150, 80));
    eng::Image* ic = ui::Img(slot, "Icon", Vec2(0, 0.5f), Vec2(40, 0), Vec2(70, 70), "");
    ic->raycastTarget = false;
    ic->preserveAspect = true;
    cell->material[m] = slot->gameObject();
    cell->materialIcon[m] = ic;
    cell->materialAmount[m] = ui::Label(slot, "Amount", Vec2(0, 0.5f), Vec2(115, 0), Vec2(70, 60), 38,
                                        eng::TextAnchor::MiddleLeft, kInk);
  }
  bg->gameObject()->SetActive(false);
  return cell;
}

}  // namespace

UIPopupNewProduct* BuildNewProductPopup(eng::RectTransform* layer) {
  const Vec2 size(880, 1000);
  eng::RectTransform* panel = nullptr;
  auto* p = BuildPopup<UIPopupNewProduct>(layer,
                                          {.name = "Pop_NewProductInfo", .size = size, .titleId = kTextNewProduct,
                                           .title = "New product!", .band = Color::Hex(0xf5a623)},
                                          &panel);
  eng::Text* sub = ui::Label(panel, "Desc", Vec2(0.5f, 1), Vec2(0, -170), Vec2(size.x - 80, 70), 40,
                             eng::TextAnchor::MiddleCenter, kInk);
  ui::Localize(sub, kTextCanMake, "The factory can make these now!");
  // The click handler holds a Ref, not a bare pointer, so a press does nothing once the popup is
  // gone.
  eng::Ref<UIPopupNewProduct> self(p);
  for (int i = 0; i < 2; ++i) p->items[i] = BuildCell(panel, i);
  eng::Image* ok = ui::Img(panel, "Ok", Vec2(0.5f, 0), Vec2(0, 90), Vec2(360, 120), "panel", Color::Hex(0x6cbf4b));
  eng::Text* okText = ui::Label(ui::Rect(ok->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(340, 100), 50);
  okText->bold = true;
  ui::Localize(okText, kTextOk, "OK");
  ui::OnClick(ok->gameObject(), [self] {
    if (UIPopupNewProduct* q = self.get()) q->OnClosePopup();
  });
  return p;
}

}  // namespace farm
