#pragma once
// CPU time per frame (the frame's work, without pacing sleeps or buffer swaps).
#include <cstddef>
#include <vector>

namespace eng {

class FrameStats {
 public:
  FrameStats() { samples_.reserve(1 << 16); }
  void Add(double ms) {
    float v = static_cast<float>(ms);
    samples_.push_back(v);
    if (v > max_) max_ = v;
  }
  size_t count() const { return samples_.size(); }
  double max() const { return max_; }
  double median() const { return Percentile(0.5); }
  double p99() const { return Percentile(0.99); }
  // Nearest-rank percentile, q in [0, 1]; 0 with no samples.
  double Percentile(double q) const;
  void Clear() {
    samples_.clear();
    max_ = 0;
  }

 private:
  std::vector<float> samples_;
  double max_ = 0;
};

}  // namespace eng
