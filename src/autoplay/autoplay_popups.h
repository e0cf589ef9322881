#pragma once
// The bot and the popups: an open popup is read for a moment, then closed
// with a tap on its close button, as a person would (a popup holds the
// purchases and the camera events until it is closed).
#include "platform/core/math.h"

namespace eng {
class Scene;
}

namespace farm {

class BotPopupCloser {
 public:
  float readSeconds = 1.0f;  // how long a popup is looked at before the tap

  // One frame; true while a popup is open (the bot then stands still).
  bool Step(eng::Scene& scene, double now);
  int closed() const { return closed_; }

 private:
  bool seen_ = false;
  bool pressed_ = false;
  double seenAt_ = 0;
  eng::Vec2 at_{0};
  int closed_ = 0;
};

}  // namespace farm
