/*
 * Runs a controller as a state machine over indices. SetController validates the description,
 * Compile turns its names into indices, and ResetToDefault fills the parameter values and enters
 * the first state to play. Play and the transitions in Update both change state through Enter,
 * which sets the time and bumps the serial. State, time and values last until the next reset,
 * which OnEnable normally triggers.
 */
#include "platform/anim/animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/log/log.h"
#include "platform/time/time.h"

namespace eng {

namespace {
// CurrentState returns a reference, so the answer for "no state" needs a string that outlives the
// call.
const std::string kNoState;
}

// Only the name is remembered, not the kind of problem. The list is mutable so that const queries
// can warn too.
void Animator::WarnOnce(const char* what, std::string_view name) const {
  for (const std::string& w : warned_)
    if (w == name) return;
  warned_.emplace_back(name);
  Log::Warning(std::string("Animator on '") + (gameObject() ? gameObject()->name() : std::string()) + "': " + what +
               " '" + std::string(name) + "'");
}

bool Animator::SetController(AnimatorController controller) {
  return SetController(std::make_shared<const AnimatorController>(std::move(controller)));
}

// Validation comes before any change, so a refused controller leaves the running one untouched. A
// null pointer is accepted and leaves the animator without a state.
bool Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  std::string why;
  if (controller && !controller->Validate(&why)) {
    Log::Error("Animator on '" + (gameObject() ? gameObject()->name() : std::string()) +
               "': controller refused: " + why);
    return false;
  }
  controller_ = std::move(controller);
  Compile();
  ResetToDefault();
  return true;
}

// Conditions of all transitions lie in one array, and each transition holds its start and count:
// two transitions with 2 and 1 conditions get (0, 2) and (2, 1). Parameter indices are used
// unchecked, so call this only with a validated controller.
void Animator::Compile() {
  transitions_.clear();
  conds_.clear();
  values_.clear();
  if (!controller_) return;
  const AnimatorController& c = *controller_;
  for (const AnimatorTransitionDesc& t : c.transitions) {
    Transition tr;
    tr.from = (t.from.empty() || t.from == "*") ? -1 : c.FindState(t.from);
    tr.to = c.FindState(t.to);
    tr.exitTime = t.exitTime;
    tr.firstCond = conds_.size();
    tr.condCount = t.conditions.size();
    for (const AnimatorCondition& cd : t.conditions) {
      const int p = c.FindParameter(cd.parameter);
      conds_.push_back({p, cd.value, c.parameters[static_cast<size_t>(p)].type == AnimatorParamType::Trigger});
    }
    transitions_.push_back(tr);
  }
}

void Animator::ResetToDefault() {
  playedWhileOff_ = false;
  state_ = -1;
  time_ = 0;
  values_.clear();
  if (!controller_) return;
  // One value per parameter, in the controller's order, because the compiled conditions index into
  // it. Triggers start unset whatever their default says.
  for (const AnimatorParamDesc& p : controller_->parameters)
    values_.push_back(p.type == AnimatorParamType::Bool && p.defaultValue ? 1 : 0);
  if (controller_->states.empty()) return;
  // No default name means the first state; the max below also sends an unknown name, -1, there.
  const int def = controller_->defaultState.empty() ? 0 : controller_->FindState(controller_->defaultState);
  Enter(std::max(def, 0), 0.0f);
}

void Animator::Enter(int state, float normalizedTime) {
  state_ = state;
  const float len = controller_->states[static_cast<size_t>(state)].length;
  // Converts the fraction to seconds: 0.5 in a state of length 2 starts at 1. Negative and
  // non-finite input starts at 0, while values above 1 are kept.
  time_ = std::isfinite(normalizedTime) ? static_cast<double>(std::max(0.0f, normalizedTime)) * len : 0.0;
  ++serial_;
}

void Animator::OnEnable() {
  if (playedWhileOff_) {
    playedWhileOff_ = false;  // the last explicit Play wins over the reset
    return;
  }
  // Without a state there is nothing to keep, so the reset runs even with keepStateOnDisable.
  if (!keepStateOnDisable || state_ < 0) ResetToDefault();
}

bool Animator::HasState(std::string_view state) const { return controller_ && controller_->FindState(state) >= 0; }

bool Animator::Play(std::string_view state, float normalizedTime) {
  const int s = controller_ ? controller_->FindState(state) : -1;
  if (s < 0) {
    WarnOnce("no state", state);
    return false;
  }
  Enter(s, normalizedTime);
  // Marked only while off, so that the next OnEnable skips its reset once. A Play on a running
  // animator does not protect its state from a later reset.
  if (!isActiveAndEnabled()) playedWhileOff_ = true;
  return true;
}

// Gives -1 for an unknown name and for a parameter of the other type, so SetBool cannot set a
// trigger.
int Animator::Param(std::string_view name, AnimatorParamType type) const {
  const int p = controller_ ? controller_->FindParameter(name) : -1;
  if (p < 0) {
    WarnOnce("no parameter", name);
    return -1;
  }
  if (controller_->parameters[static_cast<size_t>(p)].type != type) {
    WarnOnce(type == AnimatorParamType::Bool ? "not a bool parameter" : "not a trigger parameter", name);
    return -1;
  }
  return p;
}

void Animator::SetBool(std::string_view name, bool value) {
  const int p = Param(name, AnimatorParamType::Bool);
  if (p >= 0) values_[static_cast<size_t>(p)] = value ? 1 : 0;
}

bool Animator::GetBool(std::string_view name) const {
  const int p = Param(name, AnimatorParamType::Bool);
  return p >= 0 && values_[static_cast<size_t>(p)] != 0;
}

// The trigger stays set until a transition uses it, ResetTrigger clears it or the animator resets.
void Animator::SetTrigger(std::string_view name) {
  const int p = Param(name, AnimatorParamType::Trigger);
  if (p >= 0) values_[static_cast<size_t>(p)] = 1;
}

void Animator::ResetTrigger(std::string_view name) {
  const int p = Param(name, AnimatorParamType::Trigger);
  if (p >= 0) values_[static_cast<size_t>(p)] = 0;
}

const std::string& Animator::CurrentState() const {
  return state_ >= 0 ? controller_->states[static_cast<size_t>(state_)].name : kNoState;
}

bool Animator::IsInState(std::string_view state) const { return state_ >= 0 && CurrentState() == state; }

float Animator::CurrentStateLength() const {
  return state_ >= 0 ? controller_->states[static_cast<size_t>(state_)].length : 0.0f;
}

bool Animator::CurrentStateLoops() const {
  return state_ >= 0 && controller_->states[static_cast<size_t>(state_)].loop;
}

float Animator::NormalizedTime() const {
  if (state_ < 0) return 0.0f;
  const float len = CurrentStateLength();
  return len > 0 ? static_cast<float>(time_ / len) : 1.0f;  // a clip of no length is over at once
}

float Animator::Phase() const {
  const float n = NormalizedTime();
  if (!CurrentStateLoops()) return std::min(n, 1.0f);
  // Drops the finished loops: 2.25 becomes 0.25.
  return n - std::floor(n);
}

float Animator::GetClipLength(std::string_view name) const {
  if (controller_) {
    // Clip names of all states are tried before any state name; the first match wins.
    for (const AnimatorStateDesc& s : controller_->states)
      if (s.clipName() == name) return s.length;
    const int s = controller_->FindState(name);
    if (s >= 0) return controller_->states[static_cast<size_t>(s)].length;
  }
  WarnOnce("no clip", name);
  return 0.0f;
}

void Animator::Update() {
  if (state_ < 0) return;
  const AnimatorStateDesc& st = controller_->states[static_cast<size_t>(state_)];
  // A negative speed runs time backwards, but not below the start of the state.
  time_ = std::max(0.0, time_ + static_cast<double>(Time::deltaTime) * speed * st.speed);
  const float n = NormalizedTime();
  for (const Transition& t : transitions_) {
    // An any-state transition skips its own target, or it would restart that state every frame
    // while its conditions hold. A transition with a named source may lead back to itself.
    if (t.from >= 0 ? t.from != state_ : t.to == state_) continue;
    // A negative exitTime means no waiting. With 0.9 and a state of length 2 the transition opens
    // at 1.8 seconds and stays open, since n keeps growing past 1.
    if (t.exitTime >= 0 && n < t.exitTime) continue;
    bool ok = true;
    for (size_t i = t.firstCond; ok && i < t.firstCond + t.condCount; ++i) {
      const Cond& c = conds_[i];
      const bool v = values_[static_cast<size_t>(c.param)] != 0;
      // A trigger condition asks only whether the trigger is set; c.value counts for bools alone.
      ok = c.trigger ? v : v == c.value;
    }
    if (!ok) continue;
    // Triggers are cleared only once the whole transition is taken, so one that fails on another
    // condition leaves them for later.
    for (size_t i = t.firstCond; i < t.firstCond + t.condCount; ++i)
      if (conds_[i].trigger) values_[static_cast<size_t>(conds_[i].param)] = 0;  // used up
    Enter(t.to, 0.0f);
    // Stops at the first match, so list order is priority. Continuing would test the rest against
    // the new state with the old n.
    break;
  }
}

}  // namespace eng
