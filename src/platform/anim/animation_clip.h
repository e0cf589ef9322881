#pragma once
// A clip of the legacy clip player: a name, a length, how it ends, and
// optional tracks that key parts of a transform with curves.
#include <string>
#include <vector>

#include "platform/anim/animation_curve.h"

namespace eng {

enum class ClipProperty : int {
  PositionX, PositionY, PositionZ,  // local position
  RotationX, RotationY, RotationZ,  // local Euler angles, degrees
  ScaleX, ScaleY, ScaleZ,           // local scale
};
const char* ClipPropertyName(ClipProperty p);  // "position.x", "rotation.y", "scale.z", ...
bool ParseClipProperty(const std::string& s, ClipProperty& out);

struct ClipTrack {
  std::string path;  // child object name searched below the player's object; empty = the object itself
  ClipProperty property = ClipProperty::ScaleX;
  AnimationCurve curve;
};

// How a clip ends: Once stops at the end (holding the last pose), Loop and
// PingPong go on, ClampForever holds the last pose and keeps "playing".
struct AnimationClip {
  std::string name;
  float length = 1.0f;
  WrapMode wrapMode = WrapMode::Once;
  std::vector<ClipTrack> tracks;
  bool loops() const { return wrapMode == WrapMode::Loop || wrapMode == WrapMode::PingPong; }
};

}  // namespace eng
