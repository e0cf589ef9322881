/*
 * Stores keys sorted by time and evaluates the curve through them. Evaluate first maps a time
 * outside the keys back into their range by the wrap mode, or settles on an end value;
 * EvaluateInside then finds the segment and interpolates. Its binary search depends on the order
 * that SetKeys and AddKey keep.
 */
#include "platform/anim/animation_curve.h"

#include <algorithm>
#include <cmath>

namespace eng {

namespace {

// Rounding down also wraps negative times: with len 1, -0.25 gives 0.75. The clamp catches
// rounding errors that would leave the range.
float Repeat(float t, float len) {
  float r = t - std::floor(t / len) * len;
  return std::clamp(r, 0.0f, len);
}

// A triangle wave with period 2 * len: with len 1, 1.25 gives 1 - |1.25 - 1| = 0.75, on the way
// back.
float PingPong(float t, float len) { return len - std::fabs(Repeat(t, len * 2.0f) - len); }

bool ByTime(const Keyframe& a, const Keyframe& b) { return a.time < b.time; }

}  // namespace

const char* WrapModeName(WrapMode m) {
  switch (m) {
    case WrapMode::Default: return "default";
    case WrapMode::Clamp: return "clamp";
    case WrapMode::Loop: return "loop";
    case WrapMode::PingPong: return "pingpong";
    case WrapMode::ClampForever: return "clampforever";
  }
  return "clamp";
}

bool ParseWrapMode(const std::string& s, WrapMode& out) {
  if (s == "default") out = WrapMode::Default;
  else if (s == "clamp" || s == "once") out = WrapMode::Clamp;
  else if (s == "loop") out = WrapMode::Loop;
  else if (s == "pingpong") out = WrapMode::PingPong;
  else if (s == "clampforever") out = WrapMode::ClampForever;
  else return false;
  return true;
}

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) { SetKeys(std::move(keys)); }

void AnimationCurve::SetKeys(std::vector<Keyframe> keys) {
  keys_ = std::move(keys);
  // A stable sort leaves keys of equal time in the order given.
  std::stable_sort(keys_.begin(), keys_.end(), ByTime);
}

int AnimationCurve::AddKey(const Keyframe& k) {
  // The new key goes after existing ones of the same time.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), k, ByTime);
  it = keys_.insert(it, k);
  return static_cast<int>(it - keys_.begin());
}

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
  // With both tangents equal to the slope the cubic is a straight line. Equal times would divide
  // by zero, so they get slope 0.
  const float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
  return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
  return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float v) {
  return AnimationCurve({{t0, v, 0, 0}, {t1, v, 0, 0}});
}

float AnimationCurve::EvaluateInside(float t) const {
  // First key strictly after t; the segment is the one before it.
  auto it = std::upper_bound(keys_.begin(), keys_.end(), t, [](float x, const Keyframe& k) { return x < k.time; });
  if (it == keys_.begin()) return keys_.front().value;
  if (it == keys_.end()) return keys_.back().value;
  const Keyframe& a = *(it - 1);
  const Keyframe& b = *it;
  const float dt = b.time - a.time;
  if (!(dt > 0)) return b.value;
  // Holds a's value up to b; at b.time itself the search has moved on to the next segment.
  if (std::isinf(a.outTangent) || std::isinf(b.inTangent)) return a.value;  // stepped
  const float s = (t - a.time) / dt;
  const float s2 = s * s, s3 = s2 * s;
  const float h00 = 2 * s3 - 3 * s2 + 1;
  const float h10 = s3 - 2 * s2 + s;
  const float h01 = -2 * s3 + 3 * s2;
  const float h11 = s3 - s2;
  // Tangents are slopes per unit of time while s runs from 0 to 1, so dt scales them.
  return h00 * a.value + h10 * dt * a.outTangent + h01 * b.value + h11 * dt * b.inTangent;
}

float AnimationCurve::Evaluate(float t) const {
  if (keys_.empty()) return 0.0f;
  const float first = keys_.front().time, last = keys_.back().time;
  const float len = last - first;
  // Must precede the wrapping, which divides by len.
  if (keys_.size() == 1 || !(len > 0) || std::isnan(t)) return keys_.front().value;
  if (t >= first && t <= last) return EvaluateInside(t);
  const WrapMode mode = t < first ? preWrapMode : postWrapMode;
  // An infinite time has no place within a loop, so it takes the end value.
  if (std::isfinite(t)) {
    if (mode == WrapMode::Loop) return EvaluateInside(first + Repeat(t - first, len));
    if (mode == WrapMode::PingPong) return EvaluateInside(first + PingPong(t - first, len));
  }
  return t < first ? keys_.front().value : keys_.back().value;
}

}  // namespace eng
