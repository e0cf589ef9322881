#include "platform/device/app_info.h"

namespace eng {

namespace {

struct State {
  bool reachable = true;
  std::string productName;  // "" = the identity's name
};

State& state() {
  static State s;
  return s;
}

AppIdentity& identity() {
  static AppIdentity id;
  return id;
}

}  // namespace

void AppInfo::SetIdentity(const AppIdentity& in) {
  const AppIdentity defaults;
  AppIdentity& id = identity();
  id.name = in.name.empty() ? defaults.name : in.name;
  id.title = in.title.empty() ? defaults.title : in.title;
  id.version = in.version.empty() ? defaults.version : in.version;
  id.sourceAssetsDir = in.sourceAssetsDir;
}

const AppIdentity& AppInfo::Identity() { return identity(); }

bool AppInfo::InternetReachable() { return state().reachable; }
void AppInfo::SetInternetReachable(bool reachable) { state().reachable = reachable; }

namespace {
bool quitAsked = false;
}
void AppInfo::RequestQuit() { quitAsked = true; }
bool AppInfo::QuitRequested() { return quitAsked; }
void AppInfo::ClearQuitRequest() { quitAsked = false; }

std::string AppInfo::Version() { return identity().version; }

std::string AppInfo::ProductName() { return state().productName.empty() ? identity().name : state().productName; }
void AppInfo::SetProductName(const std::string& name) { state().productName = name; }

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
