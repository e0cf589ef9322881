#include "platform/time/startup_timing.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <cstring>

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kMaxRows = 48;

struct State {
  Clock::time_point origin;
  double beforeEngine = 0;
  StartupTiming::Row rows[kMaxRows];
  int count = 0;
  int depth = 0;
  bool done = false;
  double firstFrame = -1;
};

double ProcessCpuSeconds() {
#ifdef __EMSCRIPTEN__
  return 0;  // the page's clock starts with the module
#else
  timespec ts{};
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts) != 0) return 0;
  return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
#endif
}

State& S() {
  static State s = [] {
    State st;
    st.beforeEngine = ProcessCpuSeconds();
    st.origin = Clock::now() - std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(st.beforeEngine));
    return st;
  }();
  return s;
}

// Takes the origin while static objects are built, before main.
[[maybe_unused]] const bool g_originTaken = (S(), true);

}  // namespace

double StartupTiming::SinceStart() { return std::chrono::duration<double>(Clock::now() - S().origin).count(); }

StartupTiming::Scope::Scope(const char* name) {
  State& s = S();
  if (s.done) return;
  for (int i = 0; i < s.count; ++i)
    if (s.rows[i].name == name || std::strcmp(s.rows[i].name, name) == 0) {
      row_ = i;
      break;
    }
  if (row_ < 0) {
    if (s.count == kMaxRows) return;  // full: the phase goes untimed rather than overwrite one
    row_ = s.count++;
    s.rows[row_] = Row{name, s.depth, 0, 0};
  }
  ++s.depth;
  start_ = SinceStart();
}

StartupTiming::Scope::~Scope() {
  if (row_ < 0) return;
  State& s = S();
  --s.depth;
  // A scope still open at the first frame counts up to it, not past it.
  if (s.done) return;
  Row& r = s.rows[row_];
  ++r.calls;
  r.seconds += SinceStart() - start_;
}

void StartupTiming::MarkFirstFrame() {
  State& s = S();
  if (s.done) return;
  s.firstFrame = SinceStart();
  s.done = true;
}

bool StartupTiming::firstFrameMarked() { return S().done; }
double StartupTiming::firstFrameSeconds() { return S().firstFrame; }
double StartupTiming::beforeEngineSeconds() { return S().beforeEngine; }
int StartupTiming::rowCount() { return S().count; }
const StartupTiming::Row& StartupTiming::row(int i) { return S().rows[i]; }

std::string StartupTiming::Report() {
  const State& s = S();
  std::string out;
  char line[160];
  if (s.done)
    std::snprintf(line, sizeof line, "first frame at %.1f ms after process start\n", s.firstFrame * 1000.0);
  else
    std::snprintf(line, sizeof line, "no frame yet, %.1f ms after process start\n", SinceStart() * 1000.0);
  out += line;
  std::snprintf(line, sizeof line, "  %-34s %8.1f ms\n", "before the engine (load, link)", s.beforeEngine * 1000.0);
  out += line;
  for (int i = 0; i < s.count; ++i) {
    const Row& r = s.rows[i];
    if (r.seconds < 1e-4) continue;
    const int indent = 2 + 2 * r.depth;
    const int width = 34 - 2 * r.depth > 8 ? 34 - 2 * r.depth : 8;
    if (r.calls > 1)
      std::snprintf(line, sizeof line, "%*s%-*s %8.1f ms (%d times)\n", indent, "", width, r.name, r.seconds * 1000.0,
                    r.calls);
    else
      std::snprintf(line, sizeof line, "%*s%-*s %8.1f ms\n", indent, "", width, r.name, r.seconds * 1000.0);
    out += line;
  }
  return out;
}

void StartupTiming::Reset() {
  State& s = S();
  s.count = 0;
  s.depth = 0;
  s.done = false;
  s.firstFrame = -1;
}

}  // namespace eng
