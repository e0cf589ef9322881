#pragma once
// What the application knows about itself and its connection: who it is (the
// identity the game registers at start-up), reachability, product name,
// platform kind and the installer of the package.
#include <string>

namespace eng {

struct AppIdentity {
  // The program's name: messages, and the folder of its data (DefaultDataDir).
  std::string name = "app";
  std::string title = "App";       // the window's title
  std::string version = "0.0.0";
  // The source tree's assets folder, tried when none is found beside the
  // program (development runs); "" for none.
  std::string sourceAssetsDir;
};

class AppInfo {
 public:
  // Registered by the game before anything reads it; empty fields keep the
  // defaults above.
  static void SetIdentity(const AppIdentity& identity);
  static const AppIdentity& Identity();

  // Whether the internet is reachable. There is no probe: the desktop build
  // takes the game's reachability setting (default reachable) and tests flip it.
  static bool InternetReachable();
  static void SetInternetReachable(bool reachable);

  // The program asked to end (an exit dialog confirmed); the run loop stops
  // after the frame.
  static void RequestQuit();
  static bool QuitRequested();
  static void ClearQuitRequest();

  // The identity's version ("0.1.0").
  static std::string Version();

  // The identity's name unless the game sets another (its product name setting).
  static std::string ProductName();
  static void SetProductName(const std::string& name);

  // Platform kind in the style of the engines the game's services expect:
  // "LinuxPlayer" here; "WindowsPlayer", "OSXPlayer", "Android" and
  // "WebGLPlayer" on those builds.
  static std::string PlatformKind();

  // Package name of the store app that installed the game (Android); empty
  // everywhere else, and so always empty in this build.
  static std::string InstallerPackageName();

  // Reachability and product name back to the start state (tests); the
  // identity stays.
  static void Reset();
};

}  // namespace eng
