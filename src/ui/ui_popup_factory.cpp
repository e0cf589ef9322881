/*
 * Builds the factory panel once and fills it from the tables and the player's record each time it
 * is opened. BuildFactoryPopup creates both tabs and a fixed pool of hidden rows. Opening stores
 * the factory and its index, then selects the production tab, which binds one recipe to each row
 * it shows through SetInfo. A row works out its whole state in RefreshInfo, while its Update only
 * moves the gauge and calls RefreshInfo when a run begins or ends. Presses are passed on to
 * FacilityFactory, which has the final word, and the panel is then redrawn from the new state.
 */
#include "ui/ui_popup_factory.h"

#include <algorithm>

#include "core/common_func.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "factory/commerce_math.h"
#include "factory/facility_factory.h"
#include "factory/factory_goods.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/log/log.h"
#include "platform/ui/image.h"
#include "platform/ui/canvas.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/sprite_library.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "ui/ui_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {

// Text ids for ui::Tr and ui::Localize; each use passes an English text along with the id.
constexpr int kTextFactory = 12004, kTextProduction = 10022, kTextUpgrade = 10004, kTextStart = 10023;
constexpr int kTextLocked = 10024, kTextHire = 10005, kTextLvMax = 10045, kTextStorage = 10042;
constexpr int kTextMax = 10030;
constexpr int kTextManagers = 17300, kTextCapacity = 17301, kTextSeconds = 17304;
// Distance from one row to the next. Rows are built 14 shorter, 196 high, and the list's spacing
// of 14 makes up the difference, so the two numbers must change together.
constexpr float kRowHeight = 210;

const Color kInk = Color::Hex(0x5b4a3a);
const Color kGreen = Color::Hex(0x6cbf4b);
const Color kTab = Color::Hex(0xe6d3b3);
const Color kGrey = Color::Hex(0xb8b0a4);
const Color kBlue = Color::Hex(0x3bb4ff);

// ItemIconSprite and ItemName go through Find instead, because they also have to give an answer
// when there is no table manager.
TableDataManager* Tdm() { return TableDataManager::instance(); }
UserDataManager* Udm() { return UserDataManager::instance(); }

eng::Text* Caption(eng::RectTransform* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, float font,
                   eng::TextAnchor align = eng::TextAnchor::MiddleLeft, Color color = kInk) {
  return ui::Label(parent, name, anchor, pos, size, font, align, color);
}

// A coloured button with a caption; the image takes the press.
eng::Image* Button(eng::RectTransform* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Color color,
                   eng::Text** caption, std::function<void()> tap) {
  eng::Image* b = ui::Img(parent, name, anchor, pos, size, "panel", color);
  eng::Text* t = ui::Label(ui::Rect(b->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), size - Vec2(20, 10), 44);
  t->bold = true;
  if (caption) *caption = t;
  // A null tap leaves the button without a handler, which is how the greyed start button is made.
  if (tap) ui::OnClick(b->gameObject(), std::move(tap));
  return b;
}

// A coin and an amount side by side, centred on `pos`.
eng::Text* PriceTag(eng::RectTransform* parent, Vec2 pos, float width) {
  // With a width of 240 the amount is 170 wide and centred at 155, so it covers 70 to 240, just
  // right of the coin. The amount is returned, and its parent is the node that holds both parts.
  eng::RectTransform* tag = ui::Node(parent, "Price", Vec2(0.5f, 0.5f), pos, Vec2(width, 70));
  ui::Img(tag, "Coin", Vec2(0, 0.5f), Vec2(35, 0), Vec2(60, 60), "coin")->raycastTarget = false;
  eng::Text* t = ui::Label(tag, "Amount", Vec2(0, 0.5f), Vec2(70 + (width - 70) * 0.5f, 0), Vec2(width - 70, 70), 44,
                           eng::TextAnchor::MiddleLeft);
  t->bold = true;
  return t;
}

std::string Seconds(int s) { return std::to_string(s) + ui::Tr(kTextSeconds, "s"); }

}  // namespace

// ---- item pictures ----

std::string ItemIconSprite(int itemIndex) {
  const TableItemInfo* item = TableDataManager::Find() ? TableDataManager::Find()->GetItemInfo(itemIndex) : nullptr;
  // The table's picture counts only if the sprite library really has it; otherwise the search goes
  // on, so a missing picture ends in a drawn one.
  if (item && !item->UIImage.empty() && eng::SpriteLibrary::Find(item->UIImage)) return item->UIImage;
  if (item) {
    // The screen's own pictures of the first products.
    if (item->Name == "Egg") return "egg";
    if (item->Name == "Milk") return "milk";
    if (item->Name == "Wool") return "wool";
    if (item->Name == "Cheese") return "cheese";
  }
  using namespace eng::sprite_ops;
  // The name doubles as the cache key: item 305 is drawn and registered once as "item_305", and
  // later calls stop at the lookup below.
  const std::string name = "item_" + std::to_string(itemIndex);
  if (eng::SpriteLibrary::Find(name)) return name;
  const Color c = Color::Hex(goods::ItemColour(itemIndex));
  std::vector<eng::SpriteShapeOp> o;
  // The index alone picks the shape: 299 is still a round piece, 300 is the first crate.
  if (itemIndex >= 300) {
    // Goods are crates with a white band, as they sit on the counter.
    Outlined(o, Box(Vec2(0.5f, 0.48f), Vec2(0.7f, 0.56f), 0.06f, c));
    o.push_back(Box(Vec2(0.5f, 0.6f), Vec2(0.72f, 0.1f), 0.0f, Color(1, 1, 1, 1)));
    o.push_back(Box(Vec2(0.5f, 0.48f), Vec2(0.1f, 0.56f), 0.0f, Color(1, 1, 1, 0.8f)));
  } else {
    Outlined(o, Circle(Vec2(0.5f), 0.36f, c));
    o.push_back(Ellipse(Vec2(0.4f, 0.62f), Vec2(0.16f, 0.1f), Color(1, 1, 1, 0.6f), 0, 30));
  }
  // Registered before the name is returned, so the caller can put it on an image straight away.
  eng::SpriteLibrary::Register(name, Square(std::move(o)));
  return name;
}

std::string ItemName(int itemIndex) {
  const TableItemInfo* item = TableDataManager::Find() ? TableDataManager::Find()->GetItemInfo(itemIndex) : nullptr;
  // An unknown item, or no table at all, gives an empty name rather than a placeholder.
  if (!item) return std::string();
  // A text id of 0 or less means the item has no translation and its table name is shown as it
  // stands.
  return item->NameLocalize > 0 ? ui::Tr(item->NameLocalize, item->Name) : item->Name;
}

// ---- a recipe row ----

const TableAssemlyInfo* UIItemFactoryAssemble::Info() const { return Tdm()->GetAssemblyInfo(assemblyIndex); }

// Binds the row to one recipe. Name, icon and price depend on the recipe alone and are written
// only here; whatever can change while the panel is open is left to RefreshInfo. The indices are
// stored first because Info() looks the recipe up by assemblyIndex.
void UIItemFactoryAssemble::SetInfo(UIPopupFacilityFactory* ui, int factory, int assembly) {
  factoryUI = ui;
  factoryIndex = factory;
  assemblyIndex = assembly;
  const TableAssemlyInfo* info = Info();
  if (!info) return;
  if (eng::Text* t = textProductName.get()) t->text = ItemName(info->ProductIndex);
  if (eng::Image* i = imageIcon.get()) i->sprite = ItemIconSprite(info->ProductIndex);
  const TableItemInfo* item = Tdm()->GetItemInfo(info->ProductIndex);
  // A product without an item row is shown with a price of 0.
  if (eng::Text* t = textPrice.get()) t->text = CommonFunc::GetResouceAmount(item ? item->Price : 0);
  RefreshInfo();
}

// Works out the row's state in order: locked or not, materials on hand, then a running recipe.
// enableAssemble starts as true once the row is unlocked, and each later check can only turn it
// off. It also shows either the live start button or the grey one.
void UIItemFactoryAssemble::RefreshInfo() {
  const TableAssemlyInfo* info = Info();
  if (!info) return;
  const TableFactoryInfo* row = Tdm()->GetFactoryProduceInfo(factoryIndex, assemblyIndex);
  const auto opener = row ? Udm()->GetStageObjectInfo(row->UnlockFacility) : std::nullopt;
  // The row is open only when the recipe has a produce entry for this factory, the object that
  // unlocks it has a record, and that record's state is 1. Anything missing along the way counts
  // as locked.
  locked = !opener || opener->state != 1;
  ui::Show(lockState.get(), locked);
  ui::Show(unlockState.get(), !locked);
  // Cleared before the early return below, so OnAssemble refuses on a locked row.
  enableAssemble = false;
  if (locked) {
    // The building that opens it, as the farm names it.
    const TableStageObjectInfo* by = row ? Tdm()->GetStageObjectInfo(row->UnlockFacility) : nullptr;
    const std::string byName = by ? (by->NameLocalize > 0 ? ui::Tr(by->NameLocalize, by->Name) : by->Name) : std::string();
    // The building's name goes on a second line, as in "Locked" above "Barn"; without a name the
    // line break is dropped too.
    if (eng::Text* t = textUnlockLv.get()) t->text = ui::Tr(kTextLocked, "Locked") + (byName.empty() ? "" : "\n" + byName);
    ui::Show(buttonAssemble.get(), false);
    ui::Show(buttonAssembleDisable.get(), false);
    ui::Show(gaugeRoot.get(), false);
    return;
  }
  const std::pair<int, int> slots[3] = {{info->Material01, info->Material01Amount},
                                        {info->Material02, info->Material02Amount},
                                        {info->Material03, info->Material03Amount}};
  enableAssemble = true;
  for (int i = 0; i < 3; ++i) {
    MaterialSlot& m = materials[i];
    const auto [item, need] = slots[i];
    // An item index of 0 or less marks an unused slot, which is hidden and asks for nothing.
    const bool used = item > 0;
    ui::Show(m.root.get(), used);
    if (!used) continue;
    const int have = Udm()->GetFactoryMatAmount(factoryIndex, item);
    // This looks at one slot at a time. If an item is listed twice, needing 3 and 2, with 4 on
    // hand, both slots pass and keep the normal ink; the summed check after the loop sees 4
    // against 5 and turns the start off.
    if (have < need) enableAssemble = false;
    if (eng::Image* ic = m.icon.get()) ic->sprite = ItemIconSprite(item);
    if (eng::Text* t = m.amount.get()) {
      t->text = std::to_string(have) + "/" + std::to_string(need);
      t->color = have < need ? Color::Hex(0xd64541) : kInk;
    }
  }
  // An item named in two slots needs both amounts, as the factory counts it.
  for (const auto& [item, need] : commerce::NeedsPerItem(*info))
    if (Udm()->GetFactoryMatAmount(factoryIndex, item) < need) enableAssemble = false;
  FacilityFactory* f = factoryUI ? factoryUI->factory.get() : nullptr;
  // Seconds left for this recipe, or a negative value when it is not running. Without a factory
  // the row counts as idle.
  const float remain = f ? f->CheckAssembleProduct(assemblyIndex) : -1;
  const bool running = remain >= 0;
  if (running) enableAssemble = false;
  if (eng::Text* t = textDuration.get()) t->text = Seconds(info->Duration);
  ui::Show(gaugeRoot.get(), running);
  // Both buttons sit in the same place, so exactly one of them may be visible.
  ui::Show(buttonAssemble.get(), enableAssemble);
  ui::Show(buttonAssembleDisable.get(), !enableAssemble);
  // Remembers what was last drawn; Update compares it with the live state to notice a run that has
  // begun or ended since.
  wasRunning_ = running;
  // GaugeFill gives -1 when idle, which is raised to 0 so the bar is simply empty.
  if (eng::Image* g = gauge.get()) g->fillAmount = std::max(0.0f, GaugeFill());
}

// Turns the remaining time into the share already done. With a duration of 10, 4 seconds left and
// 0.5 in updateTimeAssemble, the result is 1 - 3.5 / 10 = 0.65. Callers use the sign to tell a
// running recipe from an idle one, so the running result is clamped and never drops below 0.
float UIItemFactoryAssemble::GaugeFill() const {
  FacilityFactory* f = factoryUI ? factoryUI->factory.get() : nullptr;
  const TableAssemlyInfo* info = Info();
  if (!f || !info) return -1;
  const float remain = f->CheckAssembleProduct(assemblyIndex);
  if (remain < 0) return -1;
  // A duration of 0 is treated as 1 second to avoid dividing by zero.
  const float total = info->Duration > 0 ? static_cast<float>(info->Duration) : 1.0f;
  // The factory counts whole seconds; the part of the second already gone smooths it.
  return std::clamp(1.0f - (remain - f->updateTimeAssemble) / total, 0.0f, 1.0f);
}

bool UIItemFactoryAssemble::OnAssemble() {
  // Materials may have changed since the row was last drawn, so the state is worked out again
  // before enableAssemble is trusted.
  RefreshInfo();
  FacilityFactory* f = factoryUI ? factoryUI->factory.get() : nullptr;
  const TableAssemlyInfo* info = Info();
  if (!enableAssemble || !f || !info) return false;
  // The factory can still turn the run down, and then nothing on the panel is redrawn.
  if (!f->AssembleProduct(*info)) return false;
  // All rows in use are refreshed, not just this one, because their amounts on hand come from the
  // same factory's stock.
  if (UIPopupFacilityFactory* p = factoryUI.get()) p->RefreshProduceInfo();
  return true;
}

// Moves the gauge each frame, but does the full refresh only when the running state differs from
// what was drawn. Material amounts and the lock are not polled here, so a change in them shows at
// the next RefreshInfo.
void UIItemFactoryAssemble::Update() {
  if (locked) return;
  const float fill = GaugeFill();
  if (fill >= 0) {
    if (eng::Image* g = gauge.get()) g->fillAmount = fill;
    // A run has begun since the last refresh, so the gauge must appear and the start button turn
    // grey.
    if (!wasRunning_) RefreshInfo();
  } else if (wasRunning_) {
    // The run finished: materials and the button come back.
    RefreshInfo();
  }
}

// ---- the popup ----

namespace {

// Builds one row and stores its widgets in the component; no recipe is bound yet. Name, icon and
// price hang on the cell itself and stay in both states, while the "Unlocked" and "Locked" nodes
// cover the same area and take turns.
UIItemFactoryAssemble* BuildRow(eng::RectTransform* content, int i) {
  eng::Image* bg = ui::Img(content, ("Row" + std::to_string(i)).c_str(), Vec2(0.5f, 1), Vec2(0, 0), Vec2(0, kRowHeight - 14),
                           "panel", Color::Hex(0xfdf0d5));
  eng::RectTransform* cell = ui::Rect(bg->gameObject());
  auto* row = bg->gameObject()->AddComponent<UIItemFactoryAssemble>();
  eng::Image* iconBack = ui::Img(cell, "IconBack", Vec2(0, 0.5f), Vec2(100, 0), Vec2(160, 160), "circle", Color::Hex(0xf3dfb8));
  // Decoration is taken out of hit testing so it does not catch presses.
  iconBack->raycastTarget = false;
  eng::Image* icon = ui::Img(ui::Rect(iconBack->gameObject()), "Icon", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(130, 130), "");
  icon->raycastTarget = false;
  icon->preserveAspect = true;
  row->imageIcon = icon;
  eng::Text* name = Caption(cell, "Name", Vec2(0, 1), Vec2(420, -40), Vec2(440, 60), 42);
  name->bold = true;
  row->textProductName = name;
  // Price under the name.
  eng::RectTransform* price = ui::Node(cell, "PriceTag", Vec2(0, 1), Vec2(300, -95), Vec2(200, 50));
  ui::Img(price, "Coin", Vec2(0, 0.5f), Vec2(22, 0), Vec2(44, 44), "coin")->raycastTarget = false;
  row->textPrice = Caption(price, "Amount", Vec2(0, 0.5f), Vec2(120, 0), Vec2(150, 50), 36, eng::TextAnchor::MiddleLeft,
                           Color::Hex(0xd98a00));

  eng::RectTransform* open = ui::Node(cell, "Unlocked", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(880, kRowHeight - 14));
  row->unlockState = open->gameObject();
  eng::Text* duration = Caption(open, "Duration", Vec2(0, 1), Vec2(470, -95), Vec2(120, 50), 36);
  row->textDuration = duration;
  for (int m = 0; m < 3; ++m) {
    // The slots stand at x 250, 400 and 550; being 140 wide, they leave a gap of 10.
    eng::RectTransform* slot = ui::Node(open, ("Material" + std::to_string(m + 1)).c_str(), Vec2(0, 0), Vec2(250 + m * 150, 45),
                                        Vec2(140, 70));
    eng::Image* mi = ui::Img(slot, "Icon", Vec2(0, 0.5f), Vec2(30, 0), Vec2(60, 60), "");
    mi->raycastTarget = false;
    mi->preserveAspect = true;
    row->materials[m].root = slot->gameObject();
    row->materials[m].icon = mi;
    row->materials[m].amount = Caption(slot, "Amount", Vec2(0, 0.5f), Vec2(100, 0), Vec2(80, 60), 36);
  }
  eng::Text* startText = nullptr;
  eng::Ref<UIItemFactoryAssemble> self(row);
  // The handler reaches the row through a checked Ref instead of the raw pointer, so it does not
  // rely on the row outliving the button.
  eng::Image* start = Button(open, "Start", Vec2(1, 0.5f), Vec2(-130, 15), Vec2(220, 100), kGreen, &startText, [self] {
    if (UIItemFactoryAssemble* r = self.get()) r->OnAssemble();
  });
  ui::Localize(startText, kTextStart, "Start");
  row->buttonAssemble = start->gameObject();
  eng::Text* offText = nullptr;
  // Same place and size as the live button but without a handler, so a press on it does nothing.
  eng::Image* off = Button(open, "StartDisabled", Vec2(1, 0.5f), Vec2(-130, 15), Vec2(220, 100), kGrey, &offText, nullptr);
  ui::Localize(offText, kTextStart, "Start");
  row->buttonAssembleDisable = off->gameObject();
  eng::Image* gaugeBack = ui::Img(open, "Gauge", Vec2(1, 0.5f), Vec2(-130, -60), Vec2(220, 26), "panel", Color::Hex(0x8a7a6a));
  gaugeBack->raycastTarget = false;
  // 212 by 18 inside 220 by 26 leaves an even border of 4 around the bar.
  eng::Image* fill = ui::Img(ui::Rect(gaugeBack->gameObject()), "Fill", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(212, 18), "white",
                             Color::Hex(0x6ccf5f));
  fill->raycastTarget = false;
  // As a filled image the bar keeps its size and shows only the fillAmount share of its width.
  fill->type = eng::Image::Type::Filled;
  fill->fillMethod = eng::Image::FillMethod::Horizontal;
  fill->fillAmount = 0;
  row->gauge = fill;
  row->gaugeRoot = gaugeBack->gameObject();

  eng::RectTransform* lockNode = ui::Node(cell, "Locked", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(880, kRowHeight - 14));
  eng::Image* shade = ui::Img(lockNode, "Shade", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(880, kRowHeight - 14), "panel",
                              Color(0.35f, 0.3f, 0.25f, 0.45f));
  shade->raycastTarget = false;
  ui::Img(lockNode, "Lock", Vec2(1, 0.5f), Vec2(-330, 0), Vec2(90, 90), "lock")->raycastTarget = false;
  row->textUnlockLv = Caption(lockNode, "UnlockLv", Vec2(1, 0.5f), Vec2(-145, 0), Vec2(270, 120), 36,
                              eng::TextAnchor::MiddleLeft, Color(1, 1, 1, 1));
  row->lockState = lockNode->gameObject();
  lockNode->gameObject()->SetActive(false);
  // Rows wait hidden in the pool until OnSelectProduce gives them a recipe. Until then locked
  // keeps its initial true, which makes Update return at once.
  bg->gameObject()->SetActive(false);
  return row;
}

}  // namespace

// Creates the panel, its tabs, rows and upgrade cards, and stores what later refreshes need in the
// popup. No factory is involved yet: the widgets stay generic until one of the OpenPopup overloads
// runs.
UIPopupFacilityFactory* BuildFactoryPopup(eng::RectTransform* layer) {
  eng::Scene& scene = *layer->gameObject()->scene();
  const Vec2 size(960, 1500);
  eng::Text* title = nullptr;
  eng::RectTransform* panel = nullptr;
  auto* p = BuildPopup<UIPopupFacilityFactory>(
      layer, {.name = "Pop_FacilityFactory", .size = size, .titleId = kTextFactory, .title = "Factory", .band = kGreen},
      &panel, &title);
  eng::Ref<UIPopupFacilityFactory> self(p);

  // Tabs.
  eng::Text* tabText = nullptr;
  eng::Image* tp = Button(panel, "TabProduce", Vec2(0.5f, 1), Vec2(-215, -205), Vec2(420, 100), kGreen, &tabText, [self] {
    if (UIPopupFacilityFactory* q = self.get()) q->OnSelectProduce();
  });
  // The second Button call overwrites tabText, so the first caption has to be localised before it.
  ui::Localize(tabText, kTextProduction, "Production");
  eng::Image* tu = Button(panel, "TabUpgrade", Vec2(0.5f, 1), Vec2(215, -205), Vec2(420, 100), kTab, &tabText, [self] {
    if (UIPopupFacilityFactory* q = self.get()) q->OnSelectUpgrade();
  });
  ui::Localize(tabText, kTextUpgrade, "Upgrade");
  p->tabProduce = tp;
  p->tabUpgrade = tu;

  // Production: a scrolling list of the rows.
  eng::RectTransform* produce = ui::Node(panel, "ProducePart", Vec2(0.5f, 0), Vec2(0, 650), Vec2(900, 1200));
  // Clips the list to its part of the panel: ten rows take 10 * 210 - 14 = 2086 units, far more
  // than the 1200 on view.
  produce->gameObject()->AddComponent<eng::RectMask>();
  auto* scroll = produce->gameObject()->AddComponent<eng::ScrollRect>();
  eng::RectTransform* content = eng::NewUINode(scene, "Content", produce);
  // The content spans the full width and hangs from the top edge with its pivot there, so it grows
  // downwards as the layout fits its height to the rows.
  content->anchorMin = Vec2(0, 1);
  content->anchorMax = Vec2(1, 1);
  content->pivot = Vec2(0.5f, 1);
  content->sizeDelta = Vec2(0, 0);
  auto* layout = content->gameObject()->AddComponent<eng::VerticalLayout>();
  layout->fitContent = true;
  layout->spacing = 14;
  scroll->content = content;
  for (int i = 0; i < UIPopupFacilityFactory::kRows; ++i) {
    UIItemFactoryAssemble* row = BuildRow(content, i);
    ui::Rect(row->gameObject())->sizeDelta = Vec2(0, kRowHeight - 14);
    // The position in itemList is also the recipe's position in the factory's list, so rows must
    // be added from top to bottom.
    p->itemList.push_back(row);
  }
  p->producePart = produce->gameObject();

  // Upgrades: the storage's next level and the next manager.
  eng::RectTransform* upgrade = ui::Node(panel, "UpgradePart", Vec2(0.5f, 0), Vec2(0, 650), Vec2(900, 1200));
  // Builds one upgrade card and writes its widgets into the popup's Ref members, which are passed
  // by reference. The two cards are 380 high and centred at -200 and -620, so they cover 10 to 390
  // and 430 to 810 from the top, with 40 between them.
  auto block = [&](const char* name, float y, const char* icon, int titleId, const char* titleText, eng::Ref<eng::Text>& info,
                   eng::Ref<eng::GameObject>& priceInfo, eng::Ref<eng::Text>& priceText, eng::Ref<eng::GameObject>& button,
                   eng::Ref<eng::GameObject>& maxLabel, int buttonId, const char* buttonText, std::function<void()> tap) {
    eng::Image* bg = ui::Img(upgrade, name, Vec2(0.5f, 1), Vec2(0, y), Vec2(880, 380), "panel", Color::Hex(0xfdf0d5));
    eng::RectTransform* b = ui::Rect(bg->gameObject());
    eng::Image* ib = ui::Img(b, "IconBack", Vec2(0, 0.5f), Vec2(130, 20), Vec2(200, 200), "circle", Color::Hex(0xf3dfb8));
    ib->raycastTarget = false;
    ui::Img(ui::Rect(ib->gameObject()), "Icon", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(150, 150), icon)->raycastTarget = false;
    eng::Text* t = Caption(b, "Title", Vec2(0, 1), Vec2(520, -60), Vec2(560, 70), 46);
    t->bold = true;
    ui::Localize(t, titleId, titleText);
    info = Caption(b, "Info", Vec2(0, 1), Vec2(520, -140), Vec2(560, 70), 42);
    eng::Text* cap = nullptr;
    eng::Image* btn = Button(b, "Buy", Vec2(1, 0), Vec2(-200, 95), Vec2(340, 130), kBlue, &cap, std::move(tap));
    ui::Localize(cap, buttonId, buttonText);
    // Moved up from the centre to leave the lower half of the button to the price.
    ui::Rect(cap->gameObject())->anchoredPosition = Vec2(0, 30);
    cap->fontSize = 38;
    eng::Text* price = PriceTag(ui::Rect(btn->gameObject()), Vec2(0, -25), 240);
    // The parent of the amount is the node with coin and amount, so hiding it hides both together.
    priceInfo = price->gameObject()->transform()->parent()->gameObject();
    priceText = price;
    button = btn->gameObject();
    // Takes the button's exact place; RefreshUpgradeInfo shows one or the other.
    eng::Text* max = Caption(b, "Max", Vec2(1, 0), Vec2(-200, 95), Vec2(340, 130), 52, eng::TextAnchor::MiddleCenter,
                             Color::Hex(0xd98a00));
    max->bold = true;
    ui::Localize(max, kTextMax, "MAX");
    max->gameObject()->SetActive(false);
    maxLabel = max->gameObject();
  };
  block("Capacity", -200, "feed", kTextStorage, "Storage", p->textCapacityInfo, p->capacityPriceInfo, p->textCapacityPrice,
        p->buttonCapacity, p->capacityMax, kTextUpgrade, "Upgrade", [self] {
          if (UIPopupFacilityFactory* q = self.get()) q->OnUpgradeCapacity();
        });
  // Only the storage card has a level line. It is added after the card is built because the card
  // is reached through the parent of its info text.
  p->textCapacityLv = Caption(ui::Rect(p->textCapacityInfo->gameObject()->transform()->parent()->gameObject()), "Level",
                              Vec2(0, 1), Vec2(520, -210), Vec2(560, 60), 38);
  block("Manager", -620, "gear", kTextManagers, "Managers", p->textManagerInfo, p->managerPriceInfo, p->textManagerPrice,
        p->buttonManager, p->managerMax, kTextHire, "Hire", [self] {
          if (UIPopupFacilityFactory* q = self.get()) q->OnHireManager();
        });
  p->upgradePart = upgrade->gameObject();
  upgrade->gameObject()->SetActive(false);
  return p;
}

// Finds the panel by the name it is registered under in UIPopupManager::Build, so the two strings
// must match. The lookup does not test whether the panel is open; IsOpen on the manager answers
// that. No UI manager, or another popup type under that name, gives null.
UIPopupFacilityFactory* FindFactoryPopup() {
  UIManager* ui = UIManager::Find();
  UIPopupManager* pm = ui ? ui->GetPopupManager() : nullptr;
  return pm ? dynamic_cast<UIPopupFacilityFactory*>(pm->FindPopup("Factory")) : nullptr;
}

// The open without arguments, called by the popup manager. It does nothing when a factory is
// already set, so it never replaces the one a caller chose.
void UIPopupFacilityFactory::OpenPopup() {
  // Opened by name (no factory stood on): the first bought factory of the farm.
  if (factory) return;
  // Read from the record: the farm may not have loaded its buildings yet.
  auto bought = [](const FacilityFactory* f) {
    const auto info = Udm()->GetStageObjectInfo(f->GetObjectIndex());
    return info && info->state == 1;
  };
  // The first factory found is kept until a bought one turns up, and that one then stays. From
  // unbought A, bought B and bought C the pick is B; if none is bought it is A.
  FacilityFactory* pick = nullptr;
  for (FacilityFactory* f : gameObject()->scene()->FindObjectsOfType<FacilityFactory>(true))
    if (!pick || (bought(f) && !bought(pick))) pick = f;
  if (pick) OpenPopup(pick, pick->GetObjectIndex());
}

void UIPopupFacilityFactory::OpenPopup(FacilityFactory* f, int index) {
  factory = f;
  factoryIndex = index;
  // Resets the tab so OnSelectProduce does not return early and the rows are rebuilt for this
  // factory. Factory and index must be stored before that call, as the rows read them while being
  // filled.
  currentTab = -1;
  OnSelectProduce();
}

// Letting go of the factory makes the rows see no run, and lets the next open without arguments
// choose again.
void UIPopupFacilityFactory::PopupClose() {
  factory = nullptr;
  currentTab = -1;
}

// Switches visibility and tab colours only. The callers test currentTab beforehand and fill in the
// content afterwards.
void UIPopupFacilityFactory::ShowTab(int tab) {
  currentTab = tab;
  ui::Show(producePart.get(), tab == 0);
  ui::Show(upgradePart.get(), tab == 1);
  if (eng::Image* t = tabProduce.get()) t->color = tab == 0 ? kGreen : kTab;
  if (eng::Image* t = tabUpgrade.get()) t->color = tab == 1 ? kGreen : kTab;
}

void UIPopupFacilityFactory::OnSelectProduce() {
  // Pressing the tab already shown changes nothing, so the list keeps its scroll position.
  if (currentTab == 0) return;
  ShowTab(0);
  // Rows may still be showing another factory's longer list, so all are hidden before the needed
  // ones are turned on.
  for (const auto& r : itemList) ui::Show(r ? r->gameObject() : nullptr, false);
  const auto& rows = Tdm()->GetFactoryProduceList(factoryIndex);
  // More recipes than rows: the first ones are listed, the rest left out.
  const size_t n = std::min(rows.size(), itemList.size());
  // With 12 recipes and 10 rows, n is 10 and hiddenRows becomes 2; with 10 or fewer it is 0.
  hiddenRows = static_cast<int>(rows.size() - n);
  if (hiddenRows > 0)
    eng::Log::Warning("Factory " + std::to_string(factoryIndex) + " has " + std::to_string(rows.size()) +
                      " recipes; the panel lists " + std::to_string(itemList.size()));
  for (size_t i = 0; i < n; ++i)
    if (UIItemFactoryAssemble* cell = itemList[i].get()) {
      cell->gameObject()->SetActive(true);
      cell->SetInfo(this, factoryIndex, rows[i]->AssemblyIndex);
    }
  if (auto* s = producePart ? producePart->GetComponent<eng::ScrollRect>() : nullptr) s->ScrollToTop();
}

void UIPopupFacilityFactory::OnSelectUpgrade() {
  if (currentTab == 1) return;
  ShowTab(1);
  RefreshUpgradeInfo();
}

// Skips hidden rows, which may still hold a recipe from a factory shown earlier.
void UIPopupFacilityFactory::RefreshProduceInfo() {
  for (const auto& r : itemList)
    if (UIItemFactoryAssemble* cell = r.get(); cell && cell->gameObject()->activeSelf()) cell->RefreshInfo();
}

// Redraws both cards from the factory's current offers and the player's gold. Both are done
// together because buying on one card changes the gold the other is judged by.
void UIPopupFacilityFactory::RefreshUpgradeInfo() {
  FacilityFactory* f = factory.get();
  const int gold = Udm()->Gold();
  const FactoryOffer cap = f ? f->GetCapacityOffer() : FactoryOffer{};
  // Having exactly the price is enough: 100 gold buys at 100, 99 does not. The flag only colours
  // the button, which stays pressable when grey; BuyCapacity decides.
  upgradeEnableCapacity = cap.available && gold >= cap.price;
  if (eng::Text* t = textCapacityLv.get())
    t->text = cap.available ? "Lv " + std::to_string(cap.level) : ui::Tr(kTextLvMax, "Lv Max");
  if (eng::Text* t = textCapacityInfo.get()) t->text = ui::Tr(kTextCapacity, "Capacity") + " " + std::to_string(cap.value);
  // An offer that is not available swaps button and price for the MAX label.
  ui::Show(capacityPriceInfo.get(), cap.available);
  ui::Show(buttonCapacity.get(), cap.available);
  ui::Show(capacityMax.get(), !cap.available);
  if (eng::Text* t = textCapacityPrice.get()) t->text = std::to_string(cap.price);
  if (eng::GameObject* b = buttonCapacity.get())
    if (auto* img = b->GetComponent<eng::Image>()) img->color = upgradeEnableCapacity ? kBlue : kGrey;

  const FactoryOffer mgr = f ? f->GetManagerOffer() : FactoryOffer{};
  addEnableManager = mgr.available && gold >= mgr.price;
  const int most = Tdm()->GetFactoryUpgradeManagerMaxAmount(factoryIndex);
  // Managers now against the table's maximum for this factory, for example "2 / 5".
  if (eng::Text* t = textManagerInfo.get()) t->text = std::to_string(mgr.value) + " / " + std::to_string(most);
  ui::Show(managerPriceInfo.get(), mgr.available);
  ui::Show(buttonManager.get(), mgr.available);
  ui::Show(managerMax.get(), !mgr.available);
  if (eng::Text* t = textManagerPrice.get()) t->text = std::to_string(mgr.price);
  if (eng::GameObject* b = buttonManager.get())
    if (auto* img = b->GetComponent<eng::Image>()) img->color = addEnableManager ? kBlue : kGrey;
}

// Refreshes whether or not the purchase went through, so the card matches the factory and the gold
// either way.
bool UIPopupFacilityFactory::OnUpgradeCapacity() {
  FacilityFactory* f = factory.get();
  const bool bought = f && f->BuyCapacity();
  RefreshUpgradeInfo();
  return bought;
}

bool UIPopupFacilityFactory::OnHireManager() {
  FacilityFactory* f = factory.get();
  const bool hired = f && f->HireManager();
  RefreshUpgradeInfo();
  return hired;
}

// Counts rows by their own active flag. PopupClose leaves those flags alone, so the count of the
// last list survives closing.
int UIPopupFacilityFactory::shownRows() const {
  int n = 0;
  for (const auto& r : itemList)
    if (r && r->gameObject()->activeSelf()) ++n;
  return n;
}

}  // namespace farm
