#pragma once
// The description an Animator plays: named states with their clip lengths,
// bool and trigger parameters, and optional transitions. A model's data fills
// it (by hand or from JSON, see anim_json.h); many animators can share one.
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct AnimatorStateDesc {
  std::string name;
  std::string clip;     // clip played by the state; empty = same as the state's name
  float length = 1.0f;  // seconds of the clip at speed 1
  bool loop = true;
  float speed = 1.0f;
  const std::string& clipName() const { return clip.empty() ? name : clip; }
};

enum class AnimatorParamType { Bool, Trigger };

struct AnimatorParamDesc {
  std::string name;
  AnimatorParamType type = AnimatorParamType::Bool;
  bool defaultValue = false;
};

struct AnimatorCondition {
  std::string parameter;
  bool value = true;  // bools must equal it; triggers must be set
};

struct AnimatorTransitionDesc {
  std::string from;  // empty or "*": from any other state
  std::string to;
  std::vector<AnimatorCondition> conditions;  // all must hold
  // Normalized time of the source state after which the transition may fire;
  // negative = no exit time. A transition without conditions needs one.
  float exitTime = -1.0f;
};

struct AnimatorController {
  std::string defaultState;  // empty = the first state
  std::vector<AnimatorStateDesc> states;
  std::vector<AnimatorParamDesc> parameters;
  std::vector<AnimatorTransitionDesc> transitions;

  int FindState(std::string_view name) const;
  int FindParameter(std::string_view name) const;
  // Unique names, known references, sane lengths; the first problem in `error`.
  bool Validate(std::string* error = nullptr) const;
};

}  // namespace eng
