/*
 * Looks up states and parameters by name and checks that a controller's tables agree with each
 * other. Both lookups are linear scans that return the first match or -1, and Validate leans on
 * that to find duplicates as well as unknown names. It goes through states, the default state,
 * parameters and then transitions, and stops at the first problem it meets.
 */
#include "platform/anim/animator_controller.h"

#include <cmath>

namespace eng {

namespace {
bool Fail(std::string* error, const std::string& msg) {
  if (error) *error = msg;
  return false;
}
// Both wildcard spellings are caught here, so neither is looked up as a state name.
bool AnyState(const std::string& s) { return s.empty() || s == "*"; }
}  // namespace

int AnimatorController::FindState(std::string_view name) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].name == name) return static_cast<int>(i);
  return -1;
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters.size(); ++i)
    if (parameters[i].name == name) return static_cast<int>(i);
  return -1;
}

bool AnimatorController::Validate(std::string* error) const {
  for (size_t i = 0; i < states.size(); ++i) {
    const AnimatorStateDesc& s = states[i];
    if (s.name.empty()) return Fail(error, "state " + std::to_string(i) + " has no name");
    // The lookup gives the first match: with "idle" at 0 and 2, the check at i = 2 gets 0 back and
    // refuses the second entry.
    if (FindState(s.name) != static_cast<int>(i)) return Fail(error, "state '" + s.name + "' is listed twice");
    if (!std::isfinite(s.length) || s.length < 0)
      return Fail(error, "state '" + s.name + "' has a length that is negative or not a number");
    if (!std::isfinite(s.speed)) return Fail(error, "state '" + s.name + "' has a speed that is not a number");
  }
  if (!defaultState.empty() && FindState(defaultState) < 0)
    return Fail(error, "default state '" + defaultState + "' is not a state");
  for (size_t i = 0; i < parameters.size(); ++i) {
    if (parameters[i].name.empty()) return Fail(error, "parameter " + std::to_string(i) + " has no name");
    if (FindParameter(parameters[i].name) != static_cast<int>(i))
      return Fail(error, "parameter '" + parameters[i].name + "' is listed twice");
  }
  for (const AnimatorTransitionDesc& t : transitions) {
    const std::string where = "transition " + (AnyState(t.from) ? std::string("*") : t.from) + " -> " + t.to;
    if (!AnyState(t.from) && FindState(t.from) < 0) return Fail(error, where + ": unknown source state");
    if (FindState(t.to) < 0) return Fail(error, where + ": unknown target state");
    // Written as !(>= 0) so that a NaN exit time counts as missing; a test for < 0 would let it
    // through.
    if (t.conditions.empty() && !(t.exitTime >= 0))
      return Fail(error, where + ": needs a condition or an exit time");
    for (const AnimatorCondition& c : t.conditions)
      if (FindParameter(c.parameter) < 0) return Fail(error, where + ": unknown parameter '" + c.parameter + "'");
  }
  return true;
}

}  // namespace eng
