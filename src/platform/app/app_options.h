#pragma once
// Command line of the program: how it runs (window or headless, how long, what
// to capture) and the few start settings passed on to the game.
#include <cstdint>
#include <string>

namespace eng {

struct AppOptions {
  bool headless = false;
  double seconds = -1;          // simulated seconds to run; < 0: until quit (window) or the default (headless)
  bool realtime = false;        // headless frames paced to the wall clock
  bool seedSet = false;
  uint64_t seed = 0;
  std::string dataDir;
  std::string assetsDir;        // "" = found next to the program
  std::string lang;             // "ko", "en" or empty (system)
  std::string popup;            // opened once loading completes (the program checks the name)
  std::string screenshotPath;
  double screenshotAt = 0;      // seconds of simulated time
  bool autoplay = false;
  std::string reportPath;
  int width = 0;                // 0: the mode's default size
  int height = 0;
  bool help = false;
  bool startupTiming = false;   // where the time to the first frame went, printed after it

  static constexpr double kDefaultHeadlessSeconds = 10.0;
};

// False with a one-line reason in `error` for an unknown flag or a bad value.
bool ParseAppOptions(int argc, const char* const* argv, AppOptions& out, std::string& error);
std::string AppUsage(const std::string& program);

}  // namespace eng
