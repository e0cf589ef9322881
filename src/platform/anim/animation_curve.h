#pragma once
// A keyed float curve evaluated like the host engine's: cubic Hermite between
// keys from their tangents, and wrap modes for times before the first and
// after the last key.
#include <string>
#include <vector>

namespace eng {

// Values as in the host engine. Once and Clamp are the same mode: they, the
// default and ClampForever all hold the end value.
enum class WrapMode : int { Default = 0, Once = 1, Clamp = 1, Loop = 2, PingPong = 4, ClampForever = 8 };

const char* WrapModeName(WrapMode m);  // "default", "clamp", "loop", "pingpong", "clampforever"
// Accepts the names above, "once" too; false for anything else.
bool ParseWrapMode(const std::string& s, WrapMode& out);

struct Keyframe {
  float time = 0;
  float value = 0;
  float inTangent = 0;   // slope arriving at the key
  float outTangent = 0;  // slope leaving it; an infinite tangent makes a step
  bool operator==(const Keyframe&) const = default;
};

class AnimationCurve {
 public:
  AnimationCurve() = default;
  explicit AnimationCurve(std::vector<Keyframe> keys);

  static AnimationCurve Linear(float t0, float v0, float t1, float v1);
  static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
  static AnimationCurve Constant(float t0, float t1, float v);

  // 0 without keys; the only key's value with one.
  float Evaluate(float t) const;

  const std::vector<Keyframe>& keys() const { return keys_; }
  // Keys are kept sorted by time; returns the index of the new key.
  int AddKey(const Keyframe& k);
  int AddKey(float time, float value) { return AddKey(Keyframe{time, value, 0, 0}); }
  void SetKeys(std::vector<Keyframe> keys);
  // Number of keys, like the host's `length` (not a duration).
  int length() const { return static_cast<int>(keys_.size()); }
  float firstKeyTime() const { return keys_.empty() ? 0.0f : keys_.front().time; }
  float lastKeyTime() const { return keys_.empty() ? 0.0f : keys_.back().time; }

  WrapMode preWrapMode = WrapMode::Clamp;
  WrapMode postWrapMode = WrapMode::Clamp;
  // True when the curve goes on by itself after its last key (loop, ping-pong).
  bool RepeatsAfterEnd() const { return postWrapMode == WrapMode::Loop || postWrapMode == WrapMode::PingPong; }

  bool operator==(const AnimationCurve&) const = default;

 private:
  float EvaluateInside(float t) const;
  std::vector<Keyframe> keys_;
};

}  // namespace eng
