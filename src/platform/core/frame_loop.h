#pragma once
// One frame of the engine, in the fixed order every component relies on:
// input -> fixed steps (physics, contacts) -> Update -> routines -> LateUpdate
// -> layout -> render -> end-of-frame destruction.
#include "platform/core/scene.h"

namespace eng {

class FrameLoop {
 public:
  explicit FrameLoop(Scene& s) : scene_(s) {}
  // Advances the clocks by realDt and runs one frame.
  void Frame(float realDt, double realNow);
  // Fixed steps per frame are capped so a slow frame cannot spiral.
  static constexpr int kMaxFixedSteps = 5;

 private:
  Scene& scene_;
  double fixedAccum_ = 0;
};

}  // namespace eng
