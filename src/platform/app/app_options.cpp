/*
 * Turns the command line into AppOptions and supplies the usage text. ParseAppOptions walks the
 * arguments once, splitting off an inline value, and its two lambdas then fetch a value or refuse
 * one. The number helpers accept a string only if it converts to its very end. The first bad
 * argument stops the walk with a message, while options read before it stay written in o. Checks
 * that involve two flags wait until the loop is over, so the order of flags does not matter.
 */
#include "platform/app/app_options.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace eng {

namespace {

// strtod stops quietly at the first character it can't use, so "5s" is caught by comparing end
// with the string's end. It also reads "inf" and "nan" without an error, hence the isfinite test.
bool ParseDouble(const std::string& s, double& out) {
  if (s.empty()) return false;
  char* end = nullptr;
  // strtod sets errno on a range error but does not clear it on success, so an old value would
  // look like a failure here.
  errno = 0;
  double v = std::strtod(s.c_str(), &end);
  if (errno != 0 || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

// strtoull would take "-1" and wrap it to the largest value, so a string that starts with a sign
// is refused before the call.
bool ParseU64(const std::string& s, uint64_t& out) {
  if (s.empty() || s[0] == '-' || s[0] == '+') return false;
  char* end = nullptr;
  errno = 0;
  unsigned long long v = std::strtoull(s.c_str(), &end, 10);
  if (errno != 0 || end != s.c_str() + s.size()) return false;
  out = v;
  return true;
}

// Splits at the first x. "540x" fails on its empty half and "540x960x2" fails because "960x2" does
// not convert to the end. w and h are written together or not at all.
bool ParseSize(const std::string& s, int& w, int& h) {
  size_t x = s.find('x');
  if (x == std::string::npos) return false;
  uint64_t a = 0, b = 0;
  if (!ParseU64(s.substr(0, x), a) || !ParseU64(s.substr(x + 1), b)) return false;
  // Checked while still 64 bits wide, so the casts below cannot lose anything.
  if (a < 16 || b < 16 || a > 8192 || b > 8192) return false;
  w = static_cast<int>(a);
  h = static_cast<int>(b);
  return true;
}

}  // namespace

bool ParseAppOptions(int argc, const char* const* argv, AppOptions& o, std::string& error) {
  bool atSet = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    std::string value;
    // Both "--flag value" and "--flag=value".
    bool inlineValue = false;
    // Only long options are split, so "-h=1" ends up as unknown. The first = counts:
    // "--report=a=b.json" gives the value "a=b.json".
    if (a.rfind("--", 0) == 0) {
      size_t eq = a.find('=');
      if (eq != std::string::npos) {
        value = a.substr(eq + 1);
        a = a.substr(0, eq);
        inlineValue = true;
      }
    }
    auto need = [&](const char* what) -> bool {
      // "--report=" passes here with an empty value, which is why the branches for text options
      // test for empty themselves.
      if (inlineValue) return true;
      if (i + 1 >= argc) {
        error = a + " needs " + what;
        return false;
      }
      // The next argument is taken whatever it looks like, so "--report --headless" names a file
      // "--headless". Moving i on keeps the loop from reading it again as an option.
      value = argv[++i];
      return true;
    };
    auto noValue = [&]() -> bool {
      if (inlineValue) {
        error = a + " takes no value";
        return false;
      }
      return true;
    };

    if (a == "--help" || a == "-h") {
      if (!noValue()) return false;
      o.help = true;
    } else if (a == "--headless") {
      if (!noValue()) return false;
      o.headless = true;
    } else if (a == "--realtime") {
      if (!noValue()) return false;
      o.realtime = true;
    } else if (a == "--startup-timing") {
      if (!noValue()) return false;
      o.startupTiming = true;
    } else if (a == "--autoplay") {
      if (!noValue()) return false;
      o.autoplay = true;
    } else if (a == "--seconds") {
      if (!need("a number of seconds")) return false;
      // Zero is refused because the run treats a value of 0 or less as no duration given.
      if (!ParseDouble(value, o.seconds) || o.seconds <= 0 || o.seconds > 1e7) {
        error = "--seconds wants a positive number of seconds, got '" + value + "'";
        return false;
      }
    } else if (a == "--seed") {
      if (!need("a number")) return false;
      if (!ParseU64(value, o.seed)) {
        error = "--seed wants a whole number (0 or more), got '" + value + "'";
        return false;
      }
      // Needed because 0 is both a valid seed and the field's default.
      o.seedSet = true;
    } else if (a == "--data-dir") {
      if (!need("a directory")) return false;
      if (value.empty()) {
        error = "--data-dir wants a directory";
        return false;
      }
      o.dataDir = value;
    } else if (a == "--assets") {
      if (!need("a directory")) return false;
      if (value.empty()) {
        error = "--assets wants a directory";
        return false;
      }
      o.assetsDir = value;
    } else if (a == "--popup") {
      if (!need("a popup name")) return false;
      if (value.empty()) {
        error = "--popup wants a popup name";
        return false;
      }
      o.popup = value;
    } else if (a == "--lang") {
      if (!need("ko or en")) return false;
      if (value != "ko" && value != "en") {
        error = "--lang wants ko or en, got '" + value + "'";
        return false;
      }
      o.lang = value;
    } else if (a == "--screenshot") {
      if (!need("a file name")) return false;
      if (value.empty()) {
        error = "--screenshot wants a file name";
        return false;
      }
      o.screenshotPath = value;
    } else if (a == "--at") {
      if (!need("a number of seconds")) return false;
      if (!ParseDouble(value, o.screenshotAt) || o.screenshotAt < 0 || o.screenshotAt > 1e7) {
        error = "--at wants a number of seconds (0 or more), got '" + value + "'";
        return false;
      }
      // The default time is 0, which is also a valid value, so the field alone can't tell whether
      // the flag was given.
      atSet = true;
    } else if (a == "--report") {
      if (!need("a file name")) return false;
      if (value.empty()) {
        error = "--report wants a file name";
        return false;
      }
      o.reportPath = value;
    } else if (a == "--size") {
      if (!need("WIDTHxHEIGHT")) return false;
      if (!ParseSize(value, o.width, o.height)) {
        error = "--size wants WIDTHxHEIGHT in pixels (16..8192), got '" + value + "'";
        return false;
      }
    } else {
      // Uses argv[i] instead of a, which has lost its inline value by now: "--foo=1" is reported
      // whole.
      error = "unknown option '" + std::string(argv[i]) + "'";
      return false;
    }
  }
  if (atSet && o.screenshotPath.empty()) {
    error = "--at needs --screenshot FILE";
    return false;
  }
  // --seconds 5 with --at 6 fails, equal times pass. Without --seconds the test is skipped, as a
  // headless run then takes its length from --at.
  if (!o.screenshotPath.empty() && o.seconds > 0 && o.screenshotAt > o.seconds) {
    error = "--at is later than --seconds: the run would end before the screenshot";
    return false;
  }
  return true;
}

// The defaults are plain text here: the 10 repeats kDefaultHeadlessSeconds and 540x960 the
// fallback in Application::OpenGl, so a change there has to be made here too.
std::string AppUsage(const std::string& program) {
  return "Usage: " + program +
         " [options]\n"
         "  --headless           run without a window: exact 1/60 s frames, as fast as possible\n"
         "  --seconds N          run N seconds of simulated time, then quit (headless default: 10)\n"
         "  --realtime           headless frames paced to the wall clock\n"
         "  --seed N             seed the random source\n"
         "  --data-dir DIR       where progress is stored\n"
         "  --assets DIR         the game's data files (default: found next to the program)\n"
         "  --lang ko|en         language instead of the system's\n"
         "  --popup NAME         open that popup once loading completes\n"
         "  --screenshot FILE    save a PNG of the frame at --at seconds, then quit\n"
         "                       (with --headless it renders off-screen)\n"
         "  --at SECONDS         time of the screenshot (default 0: the first frame)\n"
         "  --autoplay           the bot plays\n"
         "  --report FILE        write a JSON summary of the run at exit\n"
         "  --size WxH           window or screenshot size in pixels (default 540x960)\n"
         "  --startup-timing     print where the time to the first frame went\n"
         "  --help               this text\n";
}

}  // namespace eng
