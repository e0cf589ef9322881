#pragma once
// The calling thread's CPU time spent inside the graphics driver (draws,
// buffer uploads, the resolve and copy), so a measurement can tell the
// driver's share of a frame from ours. Off unless a tool turns it on; off, a
// scope costs one load and a branch.
#include <cstdint>

namespace eng {

class DriverClock {
 public:
  static void SetEnabled(bool on) { enabled_ = on; }
  static bool enabled() { return enabled_; }
  // Nanoseconds summed over every scope closed while enabled.
  static int64_t totalNs() { return totalNs_; }

  // Wraps a run of driver calls (one per batch of calls, not one per call:
  // the clock read costs about as much as a cheap call).
  class Scope {
   public:
    Scope() : start_(enabled_ ? Now() : -1) {}
    ~Scope() {
      if (start_ >= 0) totalNs_ += Now() - start_;
    }
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    int64_t start_;
  };

  // Thread CPU time in nanoseconds.
  static int64_t Now();

 private:
  static inline bool enabled_ = false;
  static inline int64_t totalNs_ = 0;
};

}  // namespace eng
