/*
 * Finds buttons by node name and presses them through the engine's pointer input. Tap turns a node
 * into a screen point, pushes Down there and records the frame; Update pushes the matching Up at
 * the same point on a later frame. The flag down_ ties the two halves together, so one press at
 * most is under way and OnDisable can end it early.
 */
#include "autoplay/autoplay_ui.h"

#include "autoplay/kept_lookup.h"
#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/input/input.h"
#include "platform/time/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_system.h"

namespace farm {

namespace {

bool IsUnder(const eng::GameObject* node, const eng::GameObject* root) {
  for (const eng::Transform* t = node ? node->transform() : nullptr; t; t = t->parent())
    if (t->gameObject() == root) return true;
  return false;
}

eng::GameObject* FindShown(eng::GameObject* root, const std::string& name, bool needButton) {
  // A hidden node cuts off its whole subtree, so nothing below it is searched.
  if (!root || !root->activeInHierarchy()) return nullptr;
  if (root->name() == name && (!needButton || root->GetComponent<eng::Button>())) return root;
  for (eng::Transform* c : root->transform()->children())
    if (eng::GameObject* hit = FindShown(c->gameObject(), name, needButton)) return hit;
  return nullptr;
}

}  // namespace

UITap* UITap::Of(eng::Scene& scene) {
  static eng::Ref<UITap> kept;
  if (UITap* t = bot::FindKept(scene, kept)) return t;
  UITap* t = scene.Create("UITap")->AddComponent<UITap>();
  kept = t;
  return t;
}

eng::GameObject* UITap::FindNode(eng::GameObject* root, const std::string& name) { return FindShown(root, name, false); }

// Each path part is searched from the node the part before it found, and only the last must carry
// a Button. "Hire/Buy" takes the first shown Hire, then a Buy button inside it; a second Hire is
// not tried if the first has none.
eng::GameObject* UITap::FindButton(eng::GameObject* root, const std::string& path) {
  eng::GameObject* at = root;
  size_t from = 0;
  while (at) {
    const size_t slash = path.find('/', from);
    const std::string part = path.substr(from, slash == std::string::npos ? std::string::npos : slash - from);
    if (slash == std::string::npos) return FindShown(at, part, true);
    at = FindShown(at, part, false);
    from = slash + 1;
  }
  return nullptr;
}

bool UITap::ScreenPoint(eng::GameObject* node, eng::Vec2& out) {
  if (!node || !node->activeInHierarchy()) return false;
  eng::RectTransform* rt = node->GetComponent<eng::RectTransform>();
  eng::UISystem* ui = node->scene() ? node->scene()->GetSystem<eng::UISystem>() : nullptr;
  if (!rt || !ui) return false;
  // The bounds read next depend on the layout, which may be out of date if the UI changed this
  // frame.
  ui->ForceLayout();
  const eng::UIRect r = rt->screenBounds();
  if (r.w <= 0 || r.h <= 0) return false;
  out = r.center();
  // What a finger there would press: the node itself or a part of it.
  eng::Graphic* top = ui->Raycast(out);
  return top && IsUnder(top->gameObject(), node);
}

bool UITap::Tap(eng::GameObject* node) {
  if (down_) return false;
  eng::Vec2 at;
  if (!ScreenPoint(node, at)) return false;
  eng::Input::PushPointer({eng::PointerEvent::Type::Down, kPointerId, at});
  down_ = true;
  downFrame_ = eng::Time::frameCount;
  at_ = at;
  ++taps_;
  return true;
}

void UITap::Update() {
  // Up on a later frame than the press, where the press went down.
  if (!down_ || eng::Time::frameCount <= downFrame_) return;
  eng::Input::PushPointer({eng::PointerEvent::Type::Up, kPointerId, at_});
  down_ = false;
}

// Update does not run while disabled, so a held press is released here or the pointer would stay
// down.
void UITap::OnDisable() {
  if (!down_) return;
  eng::Input::PushPointer({eng::PointerEvent::Type::Up, kPointerId, at_});
  down_ = false;
}

}  // namespace farm
