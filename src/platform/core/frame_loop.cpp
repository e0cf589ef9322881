#include "platform/core/frame_loop.h"

#include "platform/time/time.h"

namespace eng {

void FrameLoop::Frame(float realDt, double realNow) {
  Time::Advance(realDt, realNow);
  scene_.RunFrameBegin();
  fixedAccum_ += Time::deltaTime;
  int steps = 0;
  // A hair of slack so exact 1/60 frames step once per frame despite rounding.
  while (fixedAccum_ + 1e-7 >= Time::fixedDeltaTime && steps < kMaxFixedSteps) {
    fixedAccum_ -= Time::fixedDeltaTime;
    scene_.RunFixedUpdate(Time::fixedDeltaTime);
    ++steps;
  }
  if (steps == kMaxFixedSteps && fixedAccum_ > Time::fixedDeltaTime) fixedAccum_ = 0;
  if (fixedAccum_ < 0) fixedAccum_ = 0;
  scene_.RunUpdate();
  scene_.RunRoutines();
  scene_.RunLateUpdate();
  scene_.RunRender();
  scene_.RunEndOfFrame();
}

}  // namespace eng
