#pragma once
// Frame clock, written by the engine loop once per frame and read by everything.
#include <cstdint>

namespace eng {

struct Time {
  static inline float deltaTime = 0;          // scaled
  static inline float unscaledDeltaTime = 0;
  static inline double time = 0;              // scaled seconds since start
  static inline double unscaledTime = 0;
  static inline double realtimeSinceStartup = 0;  // wall clock in window mode; simulated headless
  static inline float timeScale = 1;
  static inline float fixedDeltaTime = 1.0f / 60.0f;
  static inline int64_t frameCount = 0;
  // Upper bound of one frame's real delta (window mode), so a long stall does not fling bodies.
  static inline float maximumDeltaTime = 0.3333f;

  static void Reset() {
    deltaTime = unscaledDeltaTime = 0;
    time = unscaledTime = realtimeSinceStartup = 0;
    timeScale = 1;
    frameCount = 0;
  }
  // Advances the clocks by one frame of `realDt` seconds.
  static void Advance(float realDt, double realNow) {
    if (realDt > maximumDeltaTime) realDt = maximumDeltaTime;
    unscaledDeltaTime = realDt;
    deltaTime = realDt * timeScale;
    unscaledTime += realDt;
    time += deltaTime;
    realtimeSinceStartup = realNow;
    ++frameCount;
  }
};

}  // namespace eng
