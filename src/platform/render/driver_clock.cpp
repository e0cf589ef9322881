/*
 * Reads the calling thread's CPU clock, so time spent blocked isn't counted.
 */
#include "platform/render/driver_clock.h"

#include <time.h>

namespace eng {

int64_t DriverClock::Now() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
}

}  // namespace eng
