#pragma once
// What the game asks of the device: its language, the local clock, a haptic
// pulse, keeping the screen awake, the frame rate, and pause/resume notices.
#include <cstdint>
#include <functional>
#include <string>

namespace eng {

struct DateTime {
  int year = 1970;
  int month = 1;   // 1..12
  int day = 1;     // 1..31
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
  int dayOfWeek = 4;  // 0 = Sunday
  int utcOffsetMinutes = 0;  // 0 for UTC values
};

class Device {
 public:
  // ---- language ----
  // Lower-case language code of the system ("ko", "en", ...) from LANGUAGE,
  // LC_ALL, LC_MESSAGES, LANG, in that order; "en" when none names one (or "C").
  static std::string SystemLanguage();
  // Parses one locale value: "ko_KR.UTF-8" -> "ko"; "" for "C", "POSIX" or junk.
  static std::string LanguageOfLocale(const std::string& locale);
  // Non-empty overrides the system (the --lang option); "" clears.
  static void SetLanguageOverride(const std::string& lang);

  // ---- clock ----
  static double NowSeconds();       // seconds since 1970-01-01 UTC, with fractions
  static DateTime LocalNow();       // local calendar fields
  static DateTime UtcNow();         // UTC calendar fields with milliseconds
  static int LocalUtcOffsetMinutes();
  // Calendar fields of `unixSeconds` shifted by an offset.
  static DateTime ToDateTime(double unixSeconds, int utcOffsetMinutes);
  // Seconds since the epoch of calendar fields (taken as UTC shifted by their offset).
  static double ToUnixSeconds(const DateTime& t);
  // "yyyy-MM-dd HH:mm:ss", with ".fff" when withMillis.
  static std::string Format(const DateTime& t, bool withMillis = false);
  // Tests: a clock of their own and a fixed zone (no daylight saving). Pass an
  // empty function to go back to the system clock.
  static void SetClockOverride(std::function<double()> unixSeconds, int utcOffsetMinutes = 0);
  static void SetFixedClock(double unixSeconds, int utcOffsetMinutes = 0);

  // ---- haptics ----
  // A medium pulse: rumbles when the device has a haptic motor; always counted.
  static void HapticPulse();
  static int hapticCount();

  // ---- screen and frame rate ----
  static void SetKeepAwake(bool on);
  static bool keepAwake();
  // Frames per second the window loop paces to; 0 or less means the default 60.
  static void SetTargetFrameRate(int fps);
  static int targetFrameRate();

  // ---- pause and resume ----
  // The application calls this when it goes to the background (focus lost,
  // minimised) or comes back. Repeats of the same state are ignored. Subscribers
  // run first, then every component's OnApplicationPause in the active scene.
  static void NotifyPause(bool paused);
  static bool paused();
  static int SubscribePause(std::function<void(bool paused)> fn);
  static void UnsubscribePause(int token);

  // Back to the start state (tests).
  static void Reset();
};

}  // namespace eng
