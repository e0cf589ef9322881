#pragma once
// The bot and the daily missions, as a person meets them: with a reward waiting
// it taps the HUD's mission button; in the list it taps Claim (or Claim all),
// then the close button. Only taps; it reads the screen to choose them.
#include "platform/core/component.h"
#include "platform/core/math.h"

namespace farm {

class AutoplayMissions : public eng::Component {
 public:
  float tapGap = 0.3f;        // seconds between two taps
  float settleTime = 0.6f;    // the list's intro plays before the first tap
  float buttonPause = 30.0f;  // the HUD button is tapped at most this often
  float giveUpTime = 20.0f;   // a list still open after this long is left to walking away

  void Update() override;
  // Busy with the list: the farmer stands still meanwhile.
  bool Busy() const { return busy_; }
  int taps() const { return taps_; }

 private:
  void Tap(const eng::Vec2& at);
  bool busy_ = false;
  bool down_ = false;
  bool stopping_ = false;  // the farmer stops before the HUD button is tapped
  eng::Vec2 at_{0};
  double next_ = 0;
  double openedAt_ = -1;
  double lastButton_ = -1e9;
  double holdUntil_ = -1;
  int taps_ = 0;
};

}  // namespace farm
