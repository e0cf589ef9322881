#pragma once
// Plays the named states of an AnimatorController on a model. There is no
// skeleton: the renderer turns the current state and its time into procedural
// motion, and the game reads states and clip lengths. A model may carry
// several animators (one per part); each runs on its own.
//
// Rules worth knowing:
// - Play takes effect at once (CurrentState() is the new state right away) and
//   restarts the state when it is already current.
// - Unknown state or parameter names are harmless: ignored, logged once per
//   animator and name; GetBool gives false, GetClipLength 0.
// - Time advances in Update with the scaled frame time x speed x state speed;
//   transitions are checked right after, at most one per frame, in list order.
// - Enabling the animator again (or showing its object) starts over from the
//   default state with default parameters, unless keepStateOnDisable is set
//   or Play was called while it was off (the last explicit Play wins).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/animator_controller.h"
#include "platform/core/component.h"

namespace eng {

class Animator : public Component {
 public:
  float speed = 1.0f;
  bool keepStateOnDisable = false;

  // Checks the description; an invalid one is refused (logged) and the old stays.
  bool SetController(std::shared_ptr<const AnimatorController> controller);
  bool SetController(AnimatorController controller);
  const AnimatorController* controller() const { return controller_.get(); }

  bool Play(std::string_view state, float normalizedTime = 0.0f);
  bool HasState(std::string_view state) const;

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);

  // Empty before any state was entered.
  const std::string& CurrentState() const;
  bool IsInState(std::string_view state) const;
  // Elapsed time over the state's length; it keeps growing past 1 (the whole
  // part counts loops), as in the host engine.
  float NormalizedTime() const;
  // Where the clip is: the fraction of the current loop, or 0..1 held at 1
  // for a state that does not loop. What the renderer draws.
  float Phase() const;
  float StateTime() const { return static_cast<float>(time_); }
  float CurrentStateLength() const;
  bool CurrentStateLoops() const;
  // Bumps on every state entry (Play, restart, transition), so a renderer can
  // tell a restart of the same state from its continuation.
  uint32_t stateSerial() const { return serial_; }

  // By clip name, then by state name; 0 (logged once) when unknown.
  float GetClipLength(std::string_view name) const;

  void OnEnable() override;
  void Update() override;

 private:
  struct Transition {
    int from;  // -1 = any state
    int to;
    float exitTime;
    size_t firstCond, condCount;
  };
  struct Cond {
    int param;
    bool value;
    bool trigger;
  };
  void Compile();
  void ResetToDefault();
  void Enter(int state, float normalizedTime);
  int Param(std::string_view name, AnimatorParamType type) const;
  void WarnOnce(const char* what, std::string_view name) const;

  std::shared_ptr<const AnimatorController> controller_;
  std::vector<Transition> transitions_;
  std::vector<Cond> conds_;
  std::vector<uint8_t> values_;  // one per parameter
  int state_ = -1;
  double time_ = 0;  // summed like the game clock, so waits of a clip's length line up
  uint32_t serial_ = 0;
  bool playedWhileOff_ = false;
  mutable std::vector<std::string> warned_;
};

}  // namespace eng
