#pragma once
// The game's interval routines: elapsed game time gathers until it reaches the
// interval, then one step happens and the rest is dropped, so a routine steps
// at most once a frame however long the frame was.
namespace farm {

class IntervalTimer {
 public:
  explicit IntervalTimer(double now) : last_(now) {}
  // True when a step is due at `now`.
  bool Tick(double now, double interval) {
    acc_ += now - last_;
    last_ = now;
    if (acc_ < interval) return false;
    acc_ = 0;
    return true;
  }

 private:
  double acc_ = 0;
  double last_;
};

}  // namespace farm
