#pragma once
// What the application knows about itself and its connection: reachability,
// version, product name, platform kind and the installer of the package.
#include <string>

namespace eng {

class AppInfo {
 public:
  // Whether the internet is reachable. There is no probe: the desktop build
  // takes the `internetReachable` setting (default reachable) and tests flip it.
  static bool InternetReachable();
  static void SetInternetReachable(bool reachable);

  // The project's version ("0.1.0").
  static std::string Version();

  // "farm" unless the `productName` setting says otherwise.
  static std::string ProductName();
  static void SetProductName(const std::string& name);

  // Platform kind in the style of the engines the game's services expect:
  // "LinuxPlayer" here; "WindowsPlayer", "OSXPlayer", "Android" and
  // "WebGLPlayer" on those builds.
  static std::string PlatformKind();

  // Package name of the store app that installed the game (Android); empty
  // everywhere else, and so always empty in this build.
  static std::string InstallerPackageName();

  // Back to the start state (tests).
  static void Reset();
};

}  // namespace eng
