#pragma once
// The bot takes the rewards the HUD offers, as a person would: when the
// mission button shows its reward badge it taps the button, taps Claim all
// (or the rows' Claim) in the list and closes it; when the free-gold bubble
// shows it taps the bubble and then the offer's button. Only taps on the UI,
// never calls into the game. While it is at it, the popup is its own: the
// popup closer leaves it alone.

namespace eng {
class Scene;
}

namespace farm {

class BotRewardTaker {
 public:
  float readSeconds = 0.6f;   // a look at the popup before each tap
  float giveUpSeconds = 12.0f;  // a popup that does not behave is left to the closer
  float retrySeconds = 30.0f;   // after giving up, the same offer waits this long

  // One frame; true while the bot is busy taking a reward (it then stands
  // still and the popup on top is this step's). `allowed` false (a guide or
  // a camera flight has the screen) starts nothing new.
  bool Step(eng::Scene& scene, double now, bool allowed);
  bool active() const { return state_ != State::Idle; }
  int missionsClaimed() const { return claims_; }
  int freeGoldTaken() const { return freeGold_; }

 private:
  enum class State { Idle, MissionOpen, MissionClaim, MissionClose, GoldOpen, GoldTake, GoldWait };
  void Enter(State s, double now);
  void Quit(double now);

  State state_ = State::Idle;
  double since_ = 0;   // the state began
  double lastTap_ = -1e9;
  double nextTry_ = 0;  // no new offer is started before this
  int claims_ = 0;
  int freeGold_ = 0;
};

}  // namespace farm
