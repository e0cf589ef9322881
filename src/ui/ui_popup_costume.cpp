/*
 * Builds and runs the wardrobe popup, where the player tries on, equips and buys costumes and
 * decorations for gems. A tap on a cell writes an owned item to the user record and sends
 * messages; the popup listens for them, previews the item in the world, moves the selection frame
 * and decides whether the buy button shows. The user record is the truth about what is owned and
 * worn, and the cells redraw themselves from it. BuildCostumePopup makes the nodes, InitUI fills
 * the two grids from the tables, and OpenPopup then relies on those cells to select what is worn.
 * PopupClose drops previews and undoes the camera, player and raid changes of OpenPopup.
 */
#include "ui/ui_popup_costume.h"

#include "characters/player.h"
#include "characters/player_port.h"
#include "core/common_func.h"
#include "core/game_manager.h"
#include "core/game_message_process.h"
#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/sprite_library.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "presentation/camera_controller.h"
#include "services/ads_config.h"
#include "services/analytics.h"
#include "services/quillmoor_ad_mediation.h"
#include "services/quillmoor_event.h"
#include "stage/game_play_manager.h"
#include "ui/ui_floating.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;

namespace {

// Ids of localized texts. Each is handed to ui::Localize along with an English text, so an id and
// its literal have to be changed together.
constexpr int kTextCostumes = 10017, kTextDecorations = 10018, kTextBuy = 10019, kTextOwned = 10703;
constexpr int kTextWardrobe = 10700, kTextNewCostume = 10701, kTextNewDeco = 10702, kTextOk = 10704;
constexpr int kTextGetGems = 10705;
// Wait handed to GameManager::Delay before OpenPopup scrolls both lists to the top.
constexpr float kScrollDelay = 0.2f;
// Width and height of a cell. Part sizes its grid with it and MakeCell its backgrounds and frame;
// a wider cell must still fit three to a row in the 960 wide view.
const Vec2 kCell(290, 330);

// ---- the cells' pictures, drawn from shapes like the game's other icons ----

void RegisterWardrobeIcons() {
  using namespace eng::sprite_ops;
  // Registers one icon under a name. Cells put the UIImage of their table row straight into the
  // image's sprite, so a row gets one of these pictures only if its UIImage is exactly the
  // registered name.
  auto add = [](const std::string& name, std::vector<eng::SpriteShapeOp> ops) {
    eng::SpriteLibrary::Register(name, Square(std::move(ops)));
  };
  // One row per costume icon: the name is appended to "Icon_Costume_", so the first row registers
  // "Icon_Costume_Farmer". Coordinates are fractions of the picture with y upwards: shirt at 0.16,
  // head at 0.47, hat at about 0.78.
  struct Look {
    const char* name;
    unsigned shirt, hat;
    bool tall;
  };
  static const Look kCostumes[] = {{"Farmer", 0x3d78c9, 0xf2d36b, false},    {"Cowboy", 0xb5523b, 0x8a5a35, false},
                                   {"Chef", 0xf4f1ea, 0xffffff, true},       {"Beekeeper", 0xf2c230, 0xf7f3e3, true},
                                   {"Scarecrow", 0x8d6e3f, 0xc8a04a, false}, {"SpaceFarmer", 0xd9dee8, 0x9fd8ff, true}};
  for (const Look& l : kCostumes) {
    std::vector<eng::SpriteShapeOp> o;
    Outlined(o, Box(Vec2(0.5f, 0.16f), Vec2(0.7f, 0.3f), 0.12f, Color::Hex(l.shirt)));
    Outlined(o, Circle(Vec2(0.5f, 0.47f), 0.24f, Color::Hex(0xf1c7a1)));
    o.push_back(Circle(Vec2(0.42f, 0.5f), 0.03f, kInk));
    o.push_back(Circle(Vec2(0.58f, 0.5f), 0.03f, kInk));
    // A tall hat is a single block; the others are a wide flat brim (0.74) with a narrower crown
    // (0.34) on it.
    if (l.tall) {
      Outlined(o, Box(Vec2(0.5f, 0.78f), Vec2(0.4f, 0.28f), 0.1f, Color::Hex(l.hat)));
    } else {
      Outlined(o, Ellipse(Vec2(0.5f, 0.68f), Vec2(0.74f, 0.12f), Color::Hex(l.hat)));
      Outlined(o, Box(Vec2(0.5f, 0.77f), Vec2(0.34f, 0.16f), 0.06f, Color::Hex(l.hat)));
    }
    add(std::string("Icon_Costume_") + l.name, o);
  }
  // One row per animal face, registered as "Icon_Deco_" plus the name. An `ears` value of 2 takes
  // the same pointed ears as 1 and differs in the colour of the muzzle.
  struct Face {
    const char* name;
    unsigned fur, ear;
    int ears;  // 0 floppy, 1 pointed, 2 pig
  };
  static const Face kFaces[] = {
      {"Puppy", 0xc8894f, 0x7a4a26, 0}, {"Kitten", 0xf0a64a, 0xf0a64a, 1}, {"Piglet", 0xf6a5c0, 0xe48aa8, 2}};
  for (const Face& f : kFaces) {
    std::vector<eng::SpriteShapeOp> o;
    const Color ear = Color::Hex(f.ear);
    // The ears go into the list before the head, so that the head covers their inner ends.
    if (f.ears == 0) {
      Outlined(o, Ellipse(Vec2(0.2f, 0.5f), Vec2(0.16f, 0.36f), ear, 0, 15));
      Outlined(o, Ellipse(Vec2(0.8f, 0.5f), Vec2(0.16f, 0.36f), ear, 0, -15));
    } else {
      Outlined(o, Poly({{0.2f, 0.62f}, {0.24f, 0.92f}, {0.44f, 0.76f}}, ear));
      Outlined(o, Poly({{0.8f, 0.62f}, {0.76f, 0.92f}, {0.56f, 0.76f}}, ear));
    }
    Outlined(o, Circle(Vec2(0.5f, 0.48f), 0.34f, Color::Hex(f.fur)));
    Outlined(o, Ellipse(Vec2(0.5f, 0.36f), Vec2(0.3f, 0.2f), Color::Hex(f.ears == 2 ? 0xf58ba2 : 0xfff1df)));
    o.push_back(Circle(Vec2(0.5f, 0.4f), 0.045f, kInk));
    o.push_back(Circle(Vec2(0.38f, 0.58f), 0.04f, kInk));
    o.push_back(Circle(Vec2(0.62f, 0.58f), 0.04f, kInk));
    add(std::string("Icon_Deco_") + f.name, o);
  }
  {
    std::vector<eng::SpriteShapeOp> o;
    Outlined(o, Circle(Vec2(0.5f, 0.45f), 0.32f, Color::Hex(0xfafafa)));
    Outlined(o, Box(Vec2(0.5f, 0.82f), Vec2(0.12f, 0.16f), 0.05f, Color::Hex(0xe53935)));
    Outlined(o, Poly({{0.5f, 0.42f}, {0.62f, 0.36f}, {0.5f, 0.3f}}, Color::Hex(0xf2a33a)));
    o.push_back(Circle(Vec2(0.42f, 0.55f), 0.04f, kInk));
    o.push_back(Circle(Vec2(0.58f, 0.55f), 0.04f, kInk));
    Outlined(o, Circle(Vec2(0.84f, 0.2f), 0.11f, Color::Hex(0xffe066)));
    add("Icon_Deco_MotherHen", o);
  }
  {
    std::vector<eng::SpriteShapeOp> o;
    Outlined(o, Ellipse(Vec2(0.5f, 0.4f), Vec2(0.86f, 0.26f), Color::Hex(0xe8c36a)));
    Outlined(o, Box(Vec2(0.5f, 0.56f), Vec2(0.4f, 0.28f), 0.12f, Color::Hex(0xe8c36a)));
    o.push_back(Box(Vec2(0.5f, 0.47f), Vec2(0.4f, 0.08f), 0, Color::Hex(0xd84a3a)));
    add("Icon_Deco_StrawHat", o);
  }
  {
    std::vector<eng::SpriteShapeOp> o;
    // Listed from back to front: the stalk, the petals over its upper end, then the dark centre.
    o.push_back(Line({{0.5f, 0.08f}, {0.5f, 0.5f}}, 0.05f, Color::Hex(0x4caf50)));
    Outlined(o, Star(Vec2(0.5f, 0.6f), 0.32f, Color::Hex(0xffd600), 0, 0.7f));
    o.push_back(Circle(Vec2(0.5f, 0.6f), 0.14f, Color::Hex(0x6d4c41)));
    add("Icon_Deco_Sunflower", o);
  }
  {
    std::vector<eng::SpriteShapeOp> o;
    Outlined(o, Poly({{0.6f, 0.5f}, {0.9f, 0.78f}, {0.93f, 0.72f}, {0.66f, 0.4f}}, Color::Hex(0x4fa3e0)));
    Outlined(o, Box(Vec2(0.42f, 0.38f), Vec2(0.46f, 0.44f), 0.08f, Color::Hex(0x4fa3e0)));
    o.push_back(Ring(Vec2(0.3f, 0.62f), 0.14f, 0.05f, Color::Hex(0x2f7fc0)));
    add("Icon_Deco_WateringCan", o);
  }
}

// A pill button with a caption.
eng::Image* PillButton(eng::RectTransform* parent, const char* name, Vec2 anchor, Vec2 pos, Vec2 size, Color color) {
  // Makes just the coloured body; the callers add the caption as a child label and attach the tap
  // handler themselves.
  return ui::Img(parent, name, anchor, pos, size, "panel", color);
}

// Can be null. The delayed steps of the ad reward ask again each time they run instead of keeping
// the pointer.
UIManager* Ui() { return UIManager::Find(); }

}  // namespace

// ---------------------------------------------------------------- cells

void UIItemWardrobe::ShowInfo(const std::string& icon, int nameId, const std::string& name) {
  // Puts the cell into a blank state first; RefreshInfo at the end then turns on what the user
  // record calls for. The frame stays off until the cell is selected.
  isBuyComplete = false;
  if (eng::Image* i = imageIcon.get()) i->sprite = icon;
  ui::Localize(textName.get(), nameId, name);
  ui::Show(bgBuyEnable.get(), false);
  ui::Show(bgBuyComplete.get(), false);
  ui::Show(equip.get(), false);
  ui::Show(select.get(), false);
  ui::Show(openEffect.get(), false);
  RefreshInfo();
}

// Redraws the cell from the user record. One of the two backgrounds shows, and the equip mark
// needs the item to be both owned and worn. The price line has three cases: the "Owned" text, the
// gem price, or nothing for an item that is neither owned nor for sale. isBuyComplete keeps the
// answer for the popup, which reads it when a costume is selected.
void UIItemWardrobe::RefreshInfo() {
  isBuyComplete = Owned();
  ui::Show(bgBuyComplete.get(), isBuyComplete);
  ui::Show(bgBuyEnable.get(), !isBuyComplete);
  ui::Show(equip.get(), isBuyComplete && Equipped());
  if (eng::Text* t = textPrice.get()) {
    if (isBuyComplete)
      ui::Localize(t, kTextOwned, "Owned");
    else if (CheckBuyEnable())
      t->text = "<sprite name=gem> " + CommonFunc::GetResouceAmount(GetPrice());
    else
      t->text = "";
  }
}

// A tap previews an item, and an owned one is put on at once. Equip must write the record before
// SendEquip, because the popup answers that message by letting the cells compare themselves with
// the record, which is how the formerly worn one loses its mark. SendSelect goes out for items not
// owned as well; it drives the preview and the buy button.
void UIItemWardrobe::OnSelect() {
  ui::Show(select.get(), true);
  if (Owned()) {
    Equip();
    ui::Show(equip.get(), true);
    SendEquip();
  }
  SendSelect();
}

void UIItemWardrobe::UnSelect() { ui::Show(select.get(), false); }

// Selecting the worn item goes through OnSelect, so it also sends the equip and select messages
// again.
void UIItemWardrobe::CheckSelect() {
  if (Equipped()) OnSelect();
}

// Returns false without a word when the item is not for sale or already owned, and false with the
// HUD's notice when the record refuses the purchase. On success the record has changed first, so
// the gem counter, this cell and the listeners of the refresh message can read the new state.
// `finish` runs on success alone and may be empty.
bool UIItemWardrobe::Buy(Action finish) {
  if (!CheckBuyEnable()) return false;
  if (!BuyInRecord()) {
    Ports::hud().GemNotEnough();
    return false;
  }
  Ports::hud().SetGem(UserDataManager::instance()->Gem());
  RefreshInfo();
  SendRefresh();
  if (finish) finish();
  ReportBuy();
  return true;
}

void UIItemCostumeInfo::SetInfo(const CostumeInfo& row) {
  // The row has to be stored before ShowInfo: that ends in RefreshInfo, which asks Owned, Equipped
  // and GetPrice, and these depend on the row.
  costumeInfo = row;
  ShowInfo(row.UIImage, row.NameLocalize, row.Name);
}

// Owned means the record holds an entry for this id. Rows that share an id are therefore owned,
// and worn, together.
bool UIItemCostumeInfo::Owned() const {
  return UserDataManager::instance()->GetCostumeInfo(costumeInfo.CostumeID).has_value();
}
bool UIItemCostumeInfo::Equipped() const { return UserDataManager::instance()->CostumeNo() == costumeInfo.CostumeID; }
void UIItemCostumeInfo::Equip() { UserDataManager::instance()->SetUseCostume(costumeInfo.CostumeID); }
bool UIItemCostumeInfo::BuyInRecord() {
  return UserDataManager::instance()->BuyCostume(costumeInfo.CostumeID, costumeInfo.Price);
}
void UIItemCostumeInfo::SendSelect() { GameMessageProcess::Send(MessageDefine::SelectCostume, costumeInfo.CostumeID); }
void UIItemCostumeInfo::SendEquip() { GameMessageProcess::Send(MessageDefine::EquipCostume, costumeInfo.CostumeID); }
void UIItemCostumeInfo::SendRefresh() {
  GameMessageProcess::Send(MessageDefine::RefreshCostume, costumeInfo.CostumeID);
}
// Reports the purchase twice. For id 3 the design event is "CostumeBuy:3:" followed by the A/B
// type, while the second service gets the name and the id as separate values.
void UIItemCostumeInfo::ReportBuy() {
  const std::string id = std::to_string(costumeInfo.CostumeID);
  Analytics::instance()->LogDesignEvent("CostumeBuy:" + id + ":" + GameManager::instance()->GetABTypeString());
  QuillmoorEvent::instance()->SendEvent("CostumeBuy", id);
}

void UIItemDecoInfo::SetInfo(const DecoInfo& row) {
  // Stored first for the same reason as a costume row. A decoration passes its Prefab where a
  // costume passes its Name, as the text that goes with the localized id.
  decoInfo = row;
  ui::Show(badge.get(), false);
  ShowInfo(row.UIImage, row.NameLocalize, row.Prefab);
}

// A decoration whose price type is Included is not sold. While it is not owned, its price line
// stays empty, selecting it hides the buy button, and Buy returns false before touching the
// record.
bool UIItemDecoInfo::CheckBuyEnable() const { return !Owned() && decoInfo.PriceTypeEnum != PriceType::Included; }
bool UIItemDecoInfo::Owned() const { return UserDataManager::instance()->GetDecoInfo(decoInfo.DecoID).has_value(); }
bool UIItemDecoInfo::Equipped() const { return UserDataManager::instance()->DecoNo() == decoInfo.DecoID; }
void UIItemDecoInfo::Equip() { UserDataManager::instance()->SetUseDeco(decoInfo.DecoID); }
bool UIItemDecoInfo::BuyInRecord() { return UserDataManager::instance()->BuyDeco(decoInfo.DecoID, decoInfo.Price); }
void UIItemDecoInfo::SendSelect() { GameMessageProcess::Send(MessageDefine::SelectDeco, decoInfo.DecoID); }
void UIItemDecoInfo::SendEquip() { GameMessageProcess::Send(MessageDefine::EquipDeco, decoInfo.DecoID); }
void UIItemDecoInfo::SendRefresh() { GameMessageProcess::Send(MessageDefine::RefreshDeco, decoInfo.DecoID); }
void UIItemDecoInfo::ReportBuy() {
  const std::string id = std::to_string(decoInfo.DecoID);
  Analytics::instance()->LogDesignEvent("DecoBuy:" + id + ":" + GameManager::instance()->GetABTypeString());
  QuillmoorEvent::instance()->SendEvent("DecoBuy", id);
}

// ---------------------------------------------------------------- building

namespace {

// A tab: the selected and the plain look on top of each other, one caption.
eng::GameObject* Tab(eng::RectTransform* panel, const char* name, float x, int textId, const char* text,
                     eng::Ref<eng::GameObject>& selected, eng::Ref<eng::GameObject>& plain, std::function<void()> tap) {
  // This fully transparent image is the press area of the tab. The two looks and the caption are
  // its children, and the popup switches tabs by showing one look and hiding the other through the
  // refs filled in below.
  eng::Image* hit = ui::Img(panel, name, Vec2(0.5f, 1), Vec2(x, -195), Vec2(440, 100), "", Color(1, 1, 1, 0));
  eng::RectTransform* r = ui::Rect(hit->gameObject());
  eng::Image* on = ui::Img(r, "Select", Vec2(0.5f, 0.5f), Vec2(0), Vec2(440, 100), "panel", Color::Hex(0xf0a33a));
  eng::Image* off = ui::Img(r, "UnSelect", Vec2(0.5f, 0.5f), Vec2(0), Vec2(440, 100), "panel", Color::Hex(0xc9b89a));
  // The looks let presses through to the transparent image behind them, which carries the click
  // handler.
  on->raycastTarget = off->raycastTarget = false;
  // Made after both looks so that the one caption lies over whichever is showing.
  eng::Text* t = ui::Label(r, "Text", Vec2(0.5f, 0.5f), Vec2(0), Vec2(420, 90), 46);
  t->bold = true;
  ui::Localize(t, textId, text);
  ui::OnClick(hit->gameObject(), std::move(tap));
  selected = on->gameObject();
  plain = off->gameObject();
  return hit->gameObject();
}

// The scrolling grid of one tab, filling the panel between the tabs and the buttons.
eng::GameObject* Part(eng::RectTransform* panel, const char* name, eng::Ref<eng::ScrollRect>& scroll,
                      eng::Ref<eng::RectTransform>& content) {
  // The view is the fixed window that clips and scrolls; the Content node inside it holds the
  // cells. InitUI later adds cells to the node returned in `content`.
  eng::Image* view = ui::Img(panel, name, Vec2(0.5f, 1), Vec2(0, -640), Vec2(960, 760), "panel", Color::Hex(0xf3e6c8));
  view->gameObject()->AddComponent<eng::RectMask>();
  auto* s = view->gameObject()->AddComponent<eng::ScrollRect>();
  eng::RectTransform* c = eng::NewUINode(*panel->gameObject()->scene(), "Content", ui::Rect(view->gameObject()));
  // Anchored to the full width of the view's top edge with the pivot on top, so the content has
  // the view's width and grows downwards as rows are added. With a centred pivot added rows would
  // also push it up past the top edge.
  c->SetAnchors(Vec2(0, 1), Vec2(1, 1));
  c->pivot = Vec2(0.5f, 1);
  c->sizeDelta = Vec2(0, 0);
  auto* grid = c->gameObject()->AddComponent<eng::GridLayout>();
  grid->cellSize = kCell;
  grid->spacing = Vec2(20, 20);
  grid->padding = {15, 15, 15, 15};
  grid->constraint = eng::GridLayout::Constraint::FixedColumnCount;
  // Three columns just fit: 3 * 290 for the cells, 2 * 20 between them and 2 * 15 at the sides
  // make 940 of the view's 960.
  grid->constraintCount = 3;
  // The height follows the number of rows, which gives the scroll its range. Ten cells make four
  // rows: 4 * 330 + 3 * 20 + 2 * 15 = 1410 high in a view of 760.
  grid->fitContent = true;
  s->content = c;
  s->horizontal = false;
  s->vertical = true;
  scroll = s;
  content = c;
  return view->gameObject();
}

// One cell's nodes; the cell is a button whose drags scroll its list.
template <class Cell>
Cell* MakeCell(eng::RectTransform* content, const std::string& name) {
  // The root is transparent and takes the press for the whole cell. What is seen are its children,
  // created from back to front: the two backgrounds, the glow, the icon, the texts, the selection
  // frame and the equip mark.
  eng::Image* root = ui::Img(content, name.c_str(), Vec2(0.5f, 0.5f), Vec2(0), kCell, "panel", Color(1, 1, 1, 0));
  eng::RectTransform* r = ui::Rect(root->gameObject());
  Cell* cell = root->gameObject()->template AddComponent<Cell>();
  eng::Image* enable = ui::Img(r, "BgBuyEnable", Vec2(0.5f, 0.5f), Vec2(0), kCell, "panel", Color::Hex(0xd8cbb0));
  eng::Image* done = ui::Img(r, "BgBuyComplete", Vec2(0.5f, 0.5f), Vec2(0), kCell, "panel", Color::Hex(0xfff8e7));
  eng::Image* open =
      ui::Img(r, "OpenEffect", Vec2(0.5f, 0.5f), Vec2(0, 30), Vec2(260, 260), "star", Color::Hex(0xffe9a8));
  eng::Image* icon = ui::Img(r, "Icon", Vec2(0.5f, 0.5f), Vec2(0, 35), Vec2(200, 200), "");
  eng::Text* label = ui::Label(r, "Name", Vec2(0.5f, 0), Vec2(0, 85), Vec2(280, 50), 34, eng::TextAnchor::MiddleCenter,
                               Color::Hex(0x5b4a3a));
  eng::Text* price = ui::Label(r, "Price", Vec2(0.5f, 0), Vec2(0, 35), Vec2(280, 50), 34, eng::TextAnchor::MiddleCenter,
                               Color::Hex(0x2a7fd4));
  price->bold = true;
  eng::Image* frame =
      ui::Img(r, "Select", Vec2(0.5f, 0.5f), Vec2(0), kCell + Vec2(12, 12), "panel", Color::Hex(0xff8a00, 0.0f));
  // The frame: an outline made of four bars, so the cell shows through.
  {
    // The frame node is 12 larger than the cell each way, 302 by 342, so it stands out 6 on each
    // side. The bars are 10 thick and moved inwards by 5, half their thickness, to lie along its
    // inner edge.
    eng::RectTransform* fr = ui::Rect(frame->gameObject());
    const Color c = Color::Hex(0xff8a00);
    auto bar = [&](const char* name, Vec2 anchor, Vec2 pos, Vec2 size) {
      ui::Img(fr, name, anchor, pos, size, "", c)->raycastTarget = false;
    };
    bar("Top", Vec2(0.5f, 1), Vec2(0, -5), Vec2(kCell.x + 12, 10));
    bar("Bottom", Vec2(0.5f, 0), Vec2(0, 5), Vec2(kCell.x + 12, 10));
    bar("Left", Vec2(0, 0.5f), Vec2(5, 0), Vec2(10, kCell.y + 12));
    bar("Right", Vec2(1, 0.5f), Vec2(-5, 0), Vec2(10, kCell.y + 12));
  }
  eng::Image* mark = ui::Img(r, "Equip", Vec2(1, 1), Vec2(-40, -40), Vec2(70, 70), "circle", Color::Hex(0x4caf50));
  ui::Img(ui::Rect(mark->gameObject()), "Check", Vec2(0.5f, 0.5f), Vec2(0), Vec2(50, 50), "check")->raycastTarget =
      false;
  // Only the cell itself takes the press.
  for (eng::Image* i : {enable, done, open, icon, frame, mark}) i->raycastTarget = false;
  // ShowInfo and RefreshInfo reach the nodes through these refs, so SetInfo may be called only
  // after this function has filled them.
  cell->imageIcon = icon;
  cell->bgBuyEnable = enable->gameObject();
  cell->bgBuyComplete = done->gameObject();
  cell->openEffect = open->gameObject();
  cell->equip = mark->gameObject();
  cell->select = frame->gameObject();
  cell->textName = label;
  cell->textPrice = price;
  // The handler goes through a Ref and does nothing when it yields null, so it does not depend on
  // a raw pointer to the cell.
  eng::Ref<Cell> self(cell);
  ui::OnClick(root->gameObject(), [self] {
    if (Cell* c = self.get()) c->OnSelect();
  });
  return cell;
}

}  // namespace

// Makes the fixed nodes of the popup and stores refs to them in the component. The grids are still
// empty on return; InitUI adds the cells. The icons are registered first, so their names exist by
// the time a cell asks for one.
UIPopupCostume* BuildCostumePopup(eng::RectTransform* layer) {
  RegisterWardrobeIcons();
  // The whole screen takes presses (the farmer must not walk off), but stays
  // nearly clear above the panel so the farmer is seen.
  const Vec2 size(1040, 1180);
  eng::RectTransform* panel = nullptr;
  auto* p = BuildPopup<UIPopupCostume>(layer,
                                       {.name = "Pop_Costume", .size = size, .titleId = kTextWardrobe,
                                        .title = "Wardrobe", .dim = 0.08f, .anchor = Vec2(0.5f, 0), .pos = Vec2(0, 620)},
                                       &panel);
  eng::Ref<UIPopupCostume> self(p);
  // Turns a member function into a tap handler. The returned function holds its own copies of the
  // Ref and the member pointer, so it can outlive this function, and it does nothing once the
  // popup is gone.
  auto call = [self](void (UIPopupCostume::*fn)()) {
    return [self, fn] {
      if (UIPopupCostume* q = self.get()) (q->*fn)();
    };
  };

  // The tabs are 440 wide and centred at -230 and 230, which leaves a gap of 20 in the middle.
  Tab(panel, "TabCostume", -230, kTextCostumes, "Costumes", p->tabCostumeSelect, p->tabCostumeUnSelect,
      call(&UIPopupCostume::OnSelectCostumeTab));
  Tab(panel, "TabDeco", 230, kTextDecorations, "Decorations", p->tabDecoSelect, p->tabDecoUnSelect,
      call(&UIPopupCostume::OnSelectDecoTab));
  p->costumePart = Part(panel, "CostumePart", p->scrollRectCostume, p->costumeContent);
  p->decoPart = Part(panel, "DecoPart", p->scrollRectDeco, p->decoContent);

  // The gem ad, bottom left.
  eng::Image* ads =
      PillButton(panel, "ButtonAds", Vec2(0.5f, 0), Vec2(-250, 100), Vec2(440, 130), Color::Hex(0x3bb4ff));
  eng::RectTransform* ar = ui::Rect(ads->gameObject());
  eng::Text* adsCaption = ui::Label(ar, "Text", Vec2(0.5f, 0.5f), Vec2(0, 25), Vec2(420, 60), 38);
  adsCaption->bold = true;
  ui::Localize(adsCaption, kTextGetGems, "Get gems");
  eng::Text* adsAmount = ui::Label(ar, "Amount", Vec2(0.5f, 0.5f), Vec2(0, -28), Vec2(420, 56), 40);
  adsAmount->bold = true;
  // No amount is written here, since it comes from AdsConfig; InitUI fills it in.
  p->textAdsRewardAmount = adsAmount;
  ui::OnClick(ads->gameObject(), call(&UIPopupCostume::OnGetReward));
  p->buttonAds = ads->gameObject();

  // The buy button, bottom right: caption and gem price.
  eng::Image* buy = PillButton(panel, "ButtonBuy", Vec2(0.5f, 0), Vec2(250, 100), Vec2(440, 130), Color::Hex(0x6cbf4b));
  eng::RectTransform* br = ui::Rect(buy->gameObject());
  eng::Text* buyCaption = ui::Label(br, "Text", Vec2(0.5f, 0.5f), Vec2(0, 25), Vec2(420, 60), 38);
  buyCaption->bold = true;
  ui::Localize(buyCaption, kTextBuy, "Buy");
  eng::Image* gem = ui::Img(br, "PriceIcon", Vec2(0.5f, 0.5f), Vec2(-70, -28), Vec2(56, 56), "gem");
  gem->raycastTarget = false;
  p->priceIcon = gem;
  eng::Text* price = ui::Label(br, "Price", Vec2(0.5f, 0.5f), Vec2(30, -28), Vec2(200, 56), 42);
  price->bold = true;
  // Stays without a price until ShowBuy is called for a selected item.
  p->textBuyPrice = price;
  ui::OnClick(buy->gameObject(), call(&UIPopupCostume::OnBuy));
  p->buttonBuy = buy->gameObject();

  // The purchase notice over the panel.
  eng::Image* notice =
      ui::Img(panel, "BuyCostumeNotice", Vec2(0.5f, 0.5f), Vec2(0), size, "panel", Color(0, 0, 0, 0.6f));
  // The notice is as large as the panel and is created after the tabs, grids and buttons, so it
  // covers them until OnCloseBuyNotice hides it.
  eng::RectTransform* nr = ui::Rect(notice->gameObject());
  ui::Img(nr, "Card", Vec2(0.5f, 0.5f), Vec2(0, 40), Vec2(700, 720), "panel", Color::Hex(0xfff8e7));
  ui::Img(nr, "Glow", Vec2(0.5f, 0.5f), Vec2(0, 80), Vec2(420, 420), "star", Color::Hex(0xffe9a8))->raycastTarget =
      false;
  eng::Image* pic = ui::Img(nr, "Image", Vec2(0.5f, 0.5f), Vec2(0, 80), Vec2(300, 300), "");
  pic->raycastTarget = false;
  p->imageBuyCostume = pic;
  // Both titles sit in the same place, k = 0 for costumes and k = 1 for decorations. ShowBuyNotice
  // shows one and hides the other.
  for (int k = 0; k < 2; ++k) {
    eng::Text* t = ui::Label(nr, k == 0 ? "TitleCostume" : "TitleDeco", Vec2(0.5f, 0.5f), Vec2(0, 320), Vec2(660, 90),
                             56, eng::TextAnchor::MiddleCenter, Color::Hex(0xd98a00));
    t->bold = true;
    ui::Localize(t, k == 0 ? kTextNewCostume : kTextNewDeco, k == 0 ? "New costume!" : "New decoration!");
    (k == 0 ? p->noticeTitleCostume : p->noticeTitleDeco) = t->gameObject();
  }
  eng::Image* ok = PillButton(nr, "Ok", Vec2(0.5f, 0.5f), Vec2(0, -220), Vec2(360, 120), Color::Hex(0x6cbf4b));
  eng::Text* okText = ui::Label(ui::Rect(ok->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0), Vec2(340, 100), 48);
  okText->bold = true;
  ui::Localize(okText, kTextOk, "OK");
  ui::OnClick(ok->gameObject(), call(&UIPopupCostume::OnCloseBuyNotice));
  p->buyCostumeNotice = notice->gameObject();
  notice->gameObject()->SetActive(false);
  return p;
}

// ---------------------------------------------------------------- the popup

void UIPopupCostume::Awake() {
  eng::Ref<UIPopupCostume> self(this);
  // Selection, equipping and refresh reach the popup through this listener, not by direct calls
  // from the cells. The token is kept because OnDestroy needs it to remove the listener.
  listenerToken_ = GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        if (UIPopupCostume* p = self.get()) p->ProcessMessage(m);
      },
      this);
}

void UIPopupCostume::OnDestroy() {
  // Uses Find and checks the result, as the message bus may already be gone when the popup is
  // destroyed.
  if (GameMessageProcess* bus = GameMessageProcess::Find()) bus->RemoveListener(listenerToken_);
}

// Each list has its own guard, so calling this again does not double the cells. A table without
// rows leaves its list empty and is simply read again on the next call. The ad's gem amount is
// written every time.
void UIPopupCostume::InitUI() {
  // Once: the rows do not change during a run.
  if (itemListCostume.empty())
    for (const CostumeInfo& row : TableDataManager::instance()->GetCostumeList()) {
      auto* cell = MakeCell<UIItemCostumeInfo>(costumeContent.get(), "Costume" + std::to_string(row.CostumeID));
      cell->SetInfo(row);
      itemListCostume.push_back(cell);
    }
  if (itemListDeco.empty())
    for (const DecoInfo& row : TableDataManager::instance()->GetDecoList()) {
      auto* cell = MakeCell<UIItemDecoInfo>(decoContent.get(), "Deco" + std::to_string(row.DecoID));
      cell->SetInfo(row);
      itemListDeco.push_back(cell);
    }
  if (eng::Text* t = textAdsRewardAmount.get())
    t->text = "<sprite name=gem> +" + std::to_string(AdsConfig::instance()->costumeFreeGemAmount);
}

// Clears what an earlier visit may have left behind, a selection, an open notice or a pending ad
// flag, before the costume tab selects the worn costume.
void UIPopupCostume::OpenPopup() {
  ui::Show(buttonBuy.get(), false);
  ui::Show(buyCostumeNotice.get(), false);
  getGem = false;
  currentSelectItemCostume = nullptr;
  currentSelectItemDeco = nullptr;
  // The selection made here arrives as messages, and ProcessMessage drops them while the popup is
  // not active in the hierarchy. The popup must therefore be showing for the frame and the preview
  // to follow.
  OnSelectCostumeTab();
  // From here on, three things change outside the popup: the camera view, the player's costume
  // mode and the stop on raid spawns. PopupClose has to reverse each of them; a new one added here
  // needs its counterpart there.
  if (CameraController* cam = CameraController::Find()) cam->ShowCostmeUI(true);
  if (Player* pl = MyPlayer()) pl->SetCostumeMode(true);
  Ports::raid().SetSpawnStop(true);
  eng::Ref<UIPopupCostume> self(this);
  // The popup may be gone when the delay ends, hence the Ref and the early return.
  GameManager::instance()->Delay(kScrollDelay, [self] {
    UIPopupCostume* p = self.get();
    if (!p) return;
    if (eng::ScrollRect* s = p->scrollRectCostume.get()) s->ScrollToTop();
    if (eng::ScrollRect* s = p->scrollRectDeco.get()) s->ScrollToTop();
  });
}

// Loads the recorded costume and decoration again, because the world may still show a preview. If
// costume 2 is worn and costume 5, not owned, was tapped, the farmer wears 5 on screen while the
// record still says 2; closing brings 2 back.
void UIPopupCostume::PopupClose() {
  UserDataManager* udm = UserDataManager::instance();
  Player* pl = MyPlayer();
  if (pl) pl->LoadCharacter(udm->CostumeNo());
  GamePlayManager::instance()->LoadDeco(udm->DecoNo());
  if (CameraController* cam = CameraController::Find()) cam->ShowCostmeUI(false);
  if (pl) pl->SetCostumeMode(false);
  Ports::raid().SetSpawnStop(false);
}

void UIPopupCostume::OnSelectCostumeTab() {
  // Both selections are cleared, not just the other tab's. OnBuy looks at the costume first and
  // then at the decoration, so a leftover costume would be bought from the decoration tab.
  currentSelectItemCostume = nullptr;
  currentSelectItemDeco = nullptr;
  ui::Show(buttonBuy.get(), false);
  ui::Show(tabCostumeSelect.get(), true);
  ui::Show(tabCostumeUnSelect.get(), false);
  ui::Show(tabDecoSelect.get(), false);
  ui::Show(tabDecoUnSelect.get(), true);
  ui::Show(costumePart.get(), true);
  ui::Show(decoPart.get(), false);
  const int equipped = UserDataManager::instance()->CostumeNo();
  for (const auto& r : itemListCostume)
    if (UIItemCostumeInfo* c = r.get()) {
      // Refreshed before OnSelect, because the handler of the select message reads isBuyComplete
      // to decide about the buy button.
      c->RefreshInfo();
      // The worn costume is selected as if tapped. If no row has that number, no cell is framed
      // and the buy button stays hidden as set above.
      if (c->GetItemIndex() == equipped)
        c->OnSelect();
      else
        c->UnSelect();
    }
  // Undo a decoration preview.
  GamePlayManager::instance()->LoadDeco(UserDataManager::instance()->DecoNo());
}

// Mirror of OnSelectCostumeTab: it clears both selections, swaps the looks and grids, selects the
// worn decoration, and takes back a previewed costume instead of a decoration.
void UIPopupCostume::OnSelectDecoTab() {
  currentSelectItemCostume = nullptr;
  currentSelectItemDeco = nullptr;
  ui::Show(buttonBuy.get(), false);
  ui::Show(tabCostumeSelect.get(), false);
  ui::Show(tabCostumeUnSelect.get(), true);
  ui::Show(tabDecoSelect.get(), true);
  ui::Show(tabDecoUnSelect.get(), false);
  ui::Show(costumePart.get(), false);
  ui::Show(decoPart.get(), true);
  const int equipped = UserDataManager::instance()->DecoNo();
  for (const auto& r : itemListDeco)
    if (UIItemDecoInfo* c = r.get()) {
      c->RefreshInfo();
      if (c->GetItemIndex() == equipped)
        c->OnSelect();
      else
        c->UnSelect();
    }
  // Undo a costume preview.
  if (Player* pl = MyPlayer()) pl->LoadCharacter(UserDataManager::instance()->CostumeNo());
}

// When hiding, the old price text is left in place; it is rewritten before it can be seen again,
// as showing always passes a price.
void UIPopupCostume::ShowBuy(bool show, int price) {
  ui::Show(buttonBuy.get(), show);
  if (show)
    if (eng::Text* t = textBuyPrice.get()) t->text = CommonFunc::GetResouceAmount(price);
}

void UIPopupCostume::ProcessMessage(const GameMessage& m) {
  // Messages are ignored while the popup is hidden, so a select message sent then changes neither
  // the farmer nor the decoration through this popup.
  if (!gameObject()->activeInHierarchy()) return;
  switch (m.messageID) {
    case MessageDefine::SelectCostume: {
      if (UIItemCostumeInfo* prev = currentSelectItemCostume.get()) prev->UnSelect();
      currentSelectItemCostume = nullptr;
      // The last cell with that id wins.
      for (const auto& r : itemListCostume)
        if (UIItemCostumeInfo* c = r.get(); c && c->GetItemIndex() == m.param1) currentSelectItemCostume = c;
      // One frame only, also when two rows share the id.
      for (const auto& r : itemListCostume)
        if (UIItemCostumeInfo* c = r.get(); c && c != currentSelectItemCostume.get()) c->UnSelect();
      if (UIItemCostumeInfo* c = currentSelectItemCostume.get()) {
        // A costume can be bought whenever it is not owned, so the cached flag is enough.
        ShowBuy(!c->isBuyComplete, c->GetPrice());
        // Needed when the current cell is tapped again. OnSelect turned its frame on, but as the
        // previous selection it was unselected at the start of this case, so the frame has to come
        // back.
        ui::Show(c->select.get(), true);
      }
      // The preview uses the id from the message, owned or not, and does not touch the record.
      if (Player* pl = MyPlayer()) pl->LoadCharacter(m.param1);
      break;
    }
    case MessageDefine::SelectDeco: {
      if (UIItemDecoInfo* prev = currentSelectItemDeco.get()) prev->UnSelect();
      currentSelectItemDeco = nullptr;
      for (const auto& r : itemListDeco)
        if (UIItemDecoInfo* c = r.get(); c && c->GetItemIndex() == m.param1) currentSelectItemDeco = c;
      for (const auto& r : itemListDeco)
        if (UIItemDecoInfo* c = r.get(); c && c != currentSelectItemDeco.get()) c->UnSelect();
      if (UIItemDecoInfo* c = currentSelectItemDeco.get()) {
        // Unlike costumes, a decoration that is not owned may still not be for sale, so this asks
        // CheckBuyEnable: an Included one gets no buy button.
        ShowBuy(c->CheckBuyEnable(), c->GetPrice());
        ui::Show(c->select.get(), true);
      }
      GamePlayManager::instance()->LoadDeco(m.param1);
      break;
    }
    // Both messages refresh the whole list, not just the cell named in the message, because
    // equipping one item also takes the mark off another.
    case MessageDefine::EquipCostume:
    case MessageDefine::RefreshCostume:
      for (const auto& r : itemListCostume)
        if (UIItemCostumeInfo* c = r.get()) c->RefreshInfo();
      break;
    case MessageDefine::EquipDeco:
    case MessageDefine::RefreshDeco:
      for (const auto& r : itemListDeco)
        if (UIItemDecoInfo* c = r.get()) c->RefreshInfo();
      break;
    default:
      break;
  }
}

void UIPopupCostume::OnBuy() {
  // At most one of the two selections is set, because switching tabs clears both. With none set a
  // tap does nothing. A failed purchase is handled inside Buy, and the callbacks below then do not
  // run.
  eng::Ref<UIPopupCostume> self(this);
  if (UIItemCostumeInfo* c = currentSelectItemCostume.get()) {
    // The callback keeps the id and looks the row up again, so it depends on neither the cell nor
    // its copy of the row. If the table has no such row, the notice opens with an empty picture
    // name.
    const int id = c->GetItemIndex();
    c->Buy([self, id] {
      const CostumeInfo* row = TableDataManager::instance()->GetCostumeInfo(id);
      if (UIPopupCostume* p = self.get()) p->ShowBuyNotice(true, row ? row->UIImage : std::string());
    });
  } else if (UIItemDecoInfo* d = currentSelectItemDeco.get()) {
    const int id = d->GetItemIndex();
    d->Buy([self, id] {
      const DecoInfo* row = TableDataManager::instance()->GetDecoInfo(id);
      if (UIPopupCostume* p = self.get()) p->ShowBuyNotice(false, row ? row->UIImage : std::string());
    });
  }
}

void UIPopupCostume::ShowBuyNotice(bool costume, const std::string& image) {
  // Title and picture are set before the notice is shown, so it does not appear with those of an
  // earlier purchase.
  ui::Show(noticeTitleCostume.get(), costume);
  ui::Show(noticeTitleDeco.get(), !costume);
  if (eng::Image* i = imageBuyCostume.get()) i->sprite = image;
  ui::Show(buyCostumeNotice.get(), true);
}

void UIPopupCostume::OnCloseBuyNotice() { ui::Show(buyCostumeNotice.get(), false); }

void UIPopupCostume::OnGetReward() {
  // Blocks further taps while an ad is requested or running. The flag is released by `ended`, by a
  // request that did not start, or by the next OpenPopup.
  if (getGem) return;
  getGem = true;
  eng::Ref<UIPopupCostume> self(this);
  auto ended = [self] {
    if (UIPopupCostume* p = self.get()) p->getGem = false;
  };
  const bool started = RequestRewardedAd(
      "CostumeGem",
      [self] {
        const int amount = AdsConfig::instance()->costumeFreeGemAmount;
        // The gems are booked as soon as the reward arrives, before the animation and without
        // needing the popup. Closing the popup meanwhile costs the player nothing but the right
        // starting point of the flight.
        UserDataManager::instance()->AddGem(amount);
        GameManager::instance()->Delay(0.5f, [self, amount] {
          UIPopupCostume* q = self.get();
          UIManager* m = Ui();
          if (!m) return;
          // Runs when the thrown gems have landed. It shows the record's total at that moment
          // instead of adding the amount, so gems spent or earned during the flight are counted.
          auto landed = [] {
            if (UIManager* mm = Ui()) mm->GetFrontUI()->SetGemAmount(UserDataManager::instance()->Gem());
          };
          // With the popup gone, or no gem icon in the front UI, the missing end of the flight
          // falls back to the point (0, 0).
          eng::RectTransform* from = q ? q->panel() : nullptr;
          eng::GameObject* to = m->GetFrontUI()->gemIcon.get();
          m->GetGoldGemThrow()->StartThrow(UIGoldGemThrow::ResIconType::gem, amount,
                                           from ? ui::ScreenCentre(from) : Vec2(0),
                                           to ? ui::ScreenCentre(ui::Rect(to)) : Vec2(0), landed);
        });
      },
      ended);
  // If no ad was started the flag is released here, so the button can be tried again.
  if (!started) getGem = false;
}

// Looks at the grid's own active flag, so it tells which tab is chosen even while the popup itself
// is hidden.
bool UIPopupCostume::costumeTabShown() const { return costumePart && costumePart->activeSelf(); }
bool UIPopupCostume::buyShown() const { return buttonBuy && buttonBuy->activeSelf(); }

}  // namespace farm
