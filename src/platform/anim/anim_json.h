#pragma once
// JSON forms of curves, animator controllers and clips, for model data.
//
//   curve:      {"keys": [[t, v, in, out], [t, v], ...], "pre": "clamp", "post": "loop"}
//               ([t, v] is a flat key; infinite tangents are "inf" / "-inf")
//   controller: {"default": "Idle", "states": [{"name", "length", "loop", "clip", "speed"}],
//                "parameters": [{"name", "type": "bool"|"trigger", "default"}],
//                "transitions": [{"from": "*"|state, "to", "when": {"Param": true}, "exitTime"}]}
//   clip:       {"name", "length", "wrap": "once"|"loop"|"pingpong"|"clampforever" (or "loop": bool),
//                "tracks": [{"path", "property": "scale.x", "curve": {...}}]}
//
// Readers fill `out` only on success and name the offending field in `error`;
// unknown fields are errors, so a misspelt name does not pass unnoticed.
#include <nlohmann/json_fwd.hpp>
#include <string>

#include "platform/anim/animation_clip.h"
#include "platform/anim/animation_curve.h"
#include "platform/anim/animator_controller.h"

namespace eng {

bool CurveFromJson(const nlohmann::json& j, AnimationCurve& out, std::string* error = nullptr);
nlohmann::json CurveToJson(const AnimationCurve& c);

bool ControllerFromJson(const nlohmann::json& j, AnimatorController& out, std::string* error = nullptr);
bool ClipFromJson(const nlohmann::json& j, AnimationClip& out, std::string* error = nullptr);

// Text forms: parse errors are reported like field errors.
bool CurveFromJsonText(const std::string& text, AnimationCurve& out, std::string* error = nullptr);
std::string CurveToJsonText(const AnimationCurve& c);

}  // namespace eng
