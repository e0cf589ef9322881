#include "platform/app/frame_stats.h"

#include <algorithm>
#include <cmath>

namespace eng {

double FrameStats::Percentile(double q) const {
  if (samples_.empty()) return 0;
  std::vector<float> s(samples_);
  q = std::clamp(q, 0.0, 1.0);
  size_t rank = static_cast<size_t>(std::ceil(q * static_cast<double>(s.size())));
  size_t k = rank == 0 ? 0 : rank - 1;
  std::nth_element(s.begin(), s.begin() + static_cast<long>(k), s.end());
  return s[k];
}

}  // namespace eng
