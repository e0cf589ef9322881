/*
 * Keeps a badge at the edge of the screen for each listed counter whose selling place is out of
 * view, with an arrow turned towards it. Badges move between two lists: arrowList holds the spare
 * ones, readyArrowList those tied to a counter. Add takes a spare or builds one, Remove hands it
 * back, and UpdateArrowPos also takes back those whose counter has been destroyed. LateUpdate
 * places all of them anew, and placed_ holds the spots taken so far in that pass so that later
 * badges can step aside. InitUI has to come first, as it sets the parent that the badges are built
 * under.
 */
#include "ui/ui_sale_ready_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/table_data_manager.h"
#include "factory/facility_factory.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "stage/stage.h"
#include "ui/ui_manager.h"
#include "ui/ui_play.h"
#include "ui/ui_popup_factory.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {
constexpr int kTextFarm = 17302;
constexpr int kPrewarm = 5;
constexpr float kStepBack = 90;  // canvas units
constexpr float kBadgeGap = 8;   // canvas units between badges side by side

// Two boxes of the same size overlap when their centres are closer than that size on both axes;
// boxes that just touch do not count.
bool Covers(Vec2 a, Vec2 b, Vec2 size) {
  return std::abs(a.x - b.x) < size.x && std::abs(a.y - b.y) < size.y;
}
}  // namespace

void UISaleInfo::SetInfo(FacilityFactory* factory) {
  if (!factory) return;
  const Stage* stage = factory->GetStage();
  if (eng::Text* t = textName.get())
    t->text = ui::Tr(kTextFarm, "Farm") + " " + std::to_string(stage ? stage->GetStageNo() : 1);
  const TableDataManager* tdm = TableDataManager::instance();
  // The factory's products come from its object index; the icons use rows 0, 2 and 4 of that list,
  // and a slot is skipped when the list is shorter or an item is unknown.
  const auto& rows = tdm->GetFactoryProduceList(factory->GetObjectIndex());
  eng::Image* images[3] = {image01.get(), image02.get(), image03.get()};
  for (size_t k = 0; k < 3; ++k) {
    const size_t row = k * 2;  // the 1st, 3rd and 5th products
    if (row >= rows.size() || !images[k]) continue;
    const TableAssemlyInfo* info = tdm->GetAssemblyInfo(rows[row]->AssemblyIndex);
    if (!info || !tdm->GetItemInfo(info->ProductIndex)) continue;
    images[k]->sprite = ItemIconSprite(info->ProductIndex);
  }
}

// Builds one hidden badge and puts it on neither list; that is up to the caller. Null until InitUI
// has set the parent. No part of it takes taps, so the game beneath stays playable.
UISaleInfo* UISaleReadyList::MakePointer() {
  eng::RectTransform* root = parent.get();
  if (!root) return nullptr;
  eng::Image* badge = ui::Img(root, "SaleReady", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(190, 150), "panel", Color::Hex(0xfff3c4));
  badge->raycastTarget = false;
  eng::RectTransform* b = ui::Rect(badge->gameObject());
  auto* info = badge->gameObject()->AddComponent<UISaleInfo>();
  // The arrow turns around the badge towards the counter.
  eng::RectTransform* pivot = ui::Node(b, "Direction", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(10, 10));
  eng::Image* arrow = ui::Img(pivot, "Arrow", Vec2(0.5f, 0.5f), Vec2(0, 115), Vec2(80, 80), "arrow", Color::Hex(0x6cbf4b));
  arrow->raycastTarget = false;
  // The ref is to the pivot, not the arrow image: turning the pivot swings the arrow, 115 units
  // out, around the badge.
  info->arrow = pivot->gameObject();
  eng::Text* name = ui::Label(b, "Name", Vec2(0.5f, 1), Vec2(0, -32), Vec2(180, 50), 34, eng::TextAnchor::MiddleCenter,
                              Color::Hex(0x5b4a3a));
  name->bold = true;
  info->textName = name;
  eng::Image* icons[3];
  for (int i = 0; i < 3; ++i) {
    icons[i] = ui::Img(b, ("Image0" + std::to_string(i + 1)).c_str(), Vec2(0.5f, 0), Vec2(-56 + 56.0f * i, 48), Vec2(52, 52), "");
    icons[i]->raycastTarget = false;
    icons[i]->preserveAspect = true;
  }
  info->image01 = icons[0];
  info->image02 = icons[1];
  info->image03 = icons[2];
  badge->gameObject()->SetActive(false);
  ++made_;
  return info;
}

void UISaleReadyList::InitUI(eng::RectTransform* root) {
  parent = root;
  // Room for ten spots, so the placing pass need not allocate until more badges than that are on
  // screen.
  placed_.reserve(kPrewarm * 2);
  for (int i = 0; i < kPrewarm; ++i)
    if (UISaleInfo* p = MakePointer()) arrowList.push_back(p);
}

bool UISaleReadyList::Has(const eng::GameObject* counter) const { return PointerOf(counter) != nullptr; }

UISaleInfo* UISaleReadyList::PointerOf(const eng::GameObject* counter) const {
  // The test for a null counter matters: a destroyed counter's ref also yields null, and a null
  // argument would otherwise match its entry.
  for (const SalerReadyInfo& e : readyArrowList)
    if (e.inven.get() == counter && counter) return e.arrow.get();
  return nullptr;
}

// Ignores null and counters already listed, so a counter has one badge at most and Remove can stop
// at its first match. The new badge is placed at once instead of waiting for LateUpdate.
void UISaleReadyList::Add(eng::GameObject* counter) {
  if (!counter || Has(counter)) return;
  FactoryInventory* inv = counter->GetComponent<FactoryInventory>();
  UISaleInfo* pointer = nullptr;
  // Spare badges may have been destroyed along with their parent; such empty refs are thrown away
  // until a live one turns up or the list runs out.
  while (!arrowList.empty() && !pointer) {
    pointer = arrowList.front().get();
    arrowList.erase(arrowList.begin());
  }
  if (!pointer) pointer = MakePointer();
  if (!pointer) return;
  pointer->SetInfo(inv ? inv->factory.get() : nullptr);
  // Without an inventory or a selling point the entry keeps an empty ref, and UpdateArrowPos then
  // points at the counter itself.
  readyArrowList.push_back({counter, inv ? inv->sellPoint : eng::Ref<eng::GameObject>(), pointer});
  UpdateArrowPos();
}

void UISaleReadyList::Remove(eng::GameObject* counter) {
  for (size_t i = 0; i < readyArrowList.size(); ++i) {
    if (readyArrowList[i].inven.get() != counter) continue;
    if (UISaleInfo* p = readyArrowList[i].arrow.get()) {
      ui::Show(p->gameObject(), false);
      arrowList.push_back(p);
    }
    readyArrowList.erase(readyArrowList.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

// The first loop runs from the back, so erasing an entry does not shift those still to be checked.
// The second goes in the order the counters were added, so older badges keep their spots and newer
// ones move.
void UISaleReadyList::UpdateArrowPos() {
  // A counter that is gone (a stage torn down) gives its pointer back.
  for (size_t i = readyArrowList.size(); i-- > 0;)
    if (!readyArrowList[i].inven) {
      if (UISaleInfo* p = readyArrowList[i].arrow.get()) {
        ui::Show(p->gameObject(), false);
        arrowList.push_back(p);
      }
      readyArrowList.erase(readyArrowList.begin() + static_cast<std::ptrdiff_t>(i));
    }
  eng::Camera* cam = eng::Camera::main();
  const eng::RectTransform* root = parent.get();
  const Vec2 canvas = root ? root->rect().size() : Vec2(0);
  placed_.clear();
  for (const SalerReadyInfo& e : readyArrowList) {
    UISaleInfo* p = e.arrow.get();
    if (!p) continue;
    eng::GameObject* at = e.sellPoint ? e.sellPoint.get() : e.inven.get();
    // The entry stays listed while its badge is hidden, so the badge comes back by itself once
    // hideUI is cleared.
    if (hideUI || !cam || !at) {
      ui::Show(p->gameObject(), false);
      continue;
    }
    const OffScreenPointer place = PlaceOffScreenPointer(cam->WorldToViewportPoint(at->transform()->position()));
    ui::Show(p->gameObject(), place.shown);
    if (!place.shown) continue;
    eng::RectTransform* rt = ui::Rect(p->gameObject());
    // Both anchors meet at one point. The pointer's y runs down from the top while anchors run up
    // from the bottom, hence 1 - y: 0.05 becomes 0.95.
    rt->SetAnchors(Vec2(place.viewport.x, 1 - place.viewport.y), Vec2(place.viewport.x, 1 - place.viewport.y));
    // The badge steps back from the edge along the pointing line, so its arrow stays on screen.
    const float rad = place.degrees * eng::kDeg2Rad;
    // This is the direction opposite to the arrow: at 0 degrees the arrow points up and the offset
    // is (0, -90); at 90 it points left and the offset is (90, 0).
    rt->anchoredPosition = Vec2(std::sin(rad), -std::cos(rad)) * kStepBack;
    // Counters in about the same direction would stack their badges on one
    // spot; later ones step aside along the edge they sit on.
    if (canvas.x > 0 && canvas.y > 0) {
      const Vec2 anchor(place.viewport.x, 1 - place.viewport.y);
      // The centre in canvas units from the bottom left, so that badges with different anchors can
      // be compared. On a 1080 by 1920 canvas, anchor (0.5, 0.95) with offset (0, -90) gives (540,
      // 1734).
      const Vec2 centre = anchor * canvas + rt->anchoredPosition;
      // Badges at the top or bottom slide sideways, the others up or down; a corner counts as top
      // or bottom.
      const bool onTopOrBottom = place.viewport.y <= 0.05f || place.viewport.y >= 0.95f;
      const Vec2 moved = StepPastPlaced(centre, rt->sizeDelta, onTopOrBottom ? 0 : 1, canvas);
      rt->anchoredPosition += moved - centre;
      placed_.push_back(moved);
    }
    if (eng::GameObject* a = p->arrow.get()) a->transform()->setLocalEulerAngles(Vec3(0, 0, place.degrees));
  }
}

// Returns the nearest free spot found along one axis, or the given centre when it is already free.
// Example: width 190, canvas 1080, centre at x 300 and a placed badge at 250 on the same height.
// They overlap, 300 is left of the middle, so the step goes right to 250 + 190 + 8 = 448, which is
// within 95 to 985.
Vec2 UISaleReadyList::StepPastPlaced(Vec2 centre, Vec2 size, int axis, Vec2 canvas) const {
  const float lo = size[axis] * 0.5f, hi = canvas[axis] - size[axis] * 0.5f;
  auto hit = [&](Vec2 p) -> const Vec2* {
    for (const Vec2& q : placed_)
      if (Covers(p, q, size)) return &q;
    return nullptr;
  };
  if (!hit(centre)) return centre;
  // Towards the middle of the edge first, where there is room; each step
  // clears the badge it hit, so it ends within as many steps as badges.
  const float first = centre[axis] < canvas[axis] * 0.5f ? 1.0f : -1.0f;
  for (const float dir : {first, -first}) {
    Vec2 p = centre;
    for (size_t step = 0; step <= placed_.size(); ++step) {
      const Vec2* q = hit(p);
      if (!q) break;
      p[axis] = (*q)[axis] + dir * (size[axis] + kBadgeGap);
    }
    // A spot counts only if the whole badge stays on the canvas; otherwise the other direction is
    // tried, again from the original centre.
    if (!hit(p) && p[axis] >= lo && p[axis] <= hi) return p;
  }
  return centre;  // no room on that edge: it stays where it points
}

void UISaleReadyList::LateUpdate() {
  // The raid's own pointer takes the edge of the screen while it runs.
  UIManager* ui = UIManager::Find();
  UIPlay* play = ui ? ui->GetPlayUI() : nullptr;
  SetHide(play && play->wildAlertInUse());
  UpdateArrowPos();
}

UISaleReadyList* BuildSaleReadyList(eng::RectTransform* playRoot) {
  eng::RectTransform* node = eng::NewUINode(*playRoot->gameObject()->scene(), "SaleReadyList", playRoot);
  // Stretched over the play UI, so that anchors from 0 to 1 span it and the node's own size can
  // serve as the canvas size.
  node->Stretch();
  auto* list = node->gameObject()->AddComponent<UISaleReadyList>();
  list->InitUI(node);
  return list;
}

UISaleReadyList* FindSaleReadyList() {
  UIManager* ui = UIManager::Find();
  UIPlay* play = ui ? ui->GetPlayUI() : nullptr;
  return play ? play->gameObject()->GetComponentInChildren<UISaleReadyList>(true) : nullptr;
}

}  // namespace farm
