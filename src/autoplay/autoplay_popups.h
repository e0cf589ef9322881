#pragma once
// The bot and the popups: a popup the bot did not come for is read for a
// moment, then closed with a tap on its close button, as a person would (a
// popup holds the purchases and the camera events until it is closed). A
// popup the current goal came for is left to that goal.

namespace eng {
class Scene;
}

namespace farm {

class BotPopupCloser {
 public:
  float readSeconds = 1.0f;  // how long a popup is looked at before the tap

  // One frame; true while a popup is open that the bot is closing (it then
  // stands still). With `goalOwnsPopup` nothing is closed.
  bool Step(eng::Scene& scene, double now, bool goalOwnsPopup);
  int closed() const { return closed_; }

 private:
  bool seen_ = false;
  double seenAt_ = 0;
  int closed_ = 0;
};

}  // namespace farm
