#include "platform/device/app_info.h"

namespace eng {

namespace {

struct State {
  bool reachable = true;
  std::string productName = "farm";
};

State& state() {
  static State s;
  return s;
}

}  // namespace

bool AppInfo::InternetReachable() { return state().reachable; }
void AppInfo::SetInternetReachable(bool reachable) { state().reachable = reachable; }

std::string AppInfo::Version() {
#ifdef FARM_VERSION
  return FARM_VERSION;
#else
  return "0.0.0";
#endif
}

std::string AppInfo::ProductName() { return state().productName; }
void AppInfo::SetProductName(const std::string& name) { state().productName = name.empty() ? "farm" : name; }

std::string AppInfo::PlatformKind() {
#if defined(__EMSCRIPTEN__)
  return "WebGLPlayer";
#elif defined(__ANDROID__)
  return "Android";
#elif defined(__APPLE__)
  return "OSXPlayer";
#elif defined(_WIN32)
  return "WindowsPlayer";
#else
  return "LinuxPlayer";
#endif
}

std::string AppInfo::InstallerPackageName() { return ""; }

void AppInfo::Reset() { state() = State{}; }

}  // namespace eng
