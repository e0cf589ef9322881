#pragma once
// The bot's finger on the screen. It taps a button the way a person does: the
// button is found by its node name (under an open popup or any UI node), its
// centre on the screen is worked out from its last layout, and a press goes
// down there, then up again on the next frame, through the engine's pointer
// input. Whatever the button does then is the UI's own doing; the finger
// never calls game code.
//
//   UITap* finger = UITap::Of(scene);
//   eng::GameObject* b = UITap::FindButton(popup->gameObject(), "Hire/Buy");
//   if (b && finger->Tap(b)) ...  // the click lands two frames later
//
// A name path "A/B" means a node B somewhere under a node A. Only shown nodes
// count. Tap refuses a node that is hidden, has no size on the screen, or is
// covered by something else at its centre (a person could not press it).
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class Scene;
}  // namespace eng

namespace farm {

class UITap : public eng::Component {
 public:
  // The pointer the finger uses: a touch id no real finger of a test or a
  // phone is likely to hold at the same time.
  static constexpr int kPointerId = 9;

  // The scene's finger (made on first use, on its own object).
  static UITap* Of(eng::Scene& scene);

  // The first shown node under `root` (depth first, `root` included) that
  // matches `path` and carries a Button; null when there is none.
  static eng::GameObject* FindButton(eng::GameObject* root, const std::string& path);
  // The first shown node under `root` whose name is `name` (any component).
  static eng::GameObject* FindNode(eng::GameObject* root, const std::string& name);
  // Where a press on `node` goes, in screen pixels (a layout pass first);
  // false when it is hidden, has no size or something else is on top.
  static bool ScreenPoint(eng::GameObject* node, eng::Vec2& out);

  // Presses `node` now and lets go on the next frame; false (nothing pushed)
  // while a tap is still under way or when the node can't be pressed.
  bool Tap(eng::GameObject* node);
  bool busy() const { return down_; }
  int taps() const { return taps_; }

  void Update() override;
  void OnDisable() override;

 private:
  bool down_ = false;
  int64_t downFrame_ = 0;
  eng::Vec2 at_{0};
  int taps_ = 0;
};

}  // namespace farm
