#include "platform/device/device.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

#include "platform/core/scene.h"

namespace eng {

namespace {

struct PauseListener {
  int token;
  std::function<void(bool)> fn;
  bool removed;
};

struct DeviceState {
  std::string langOverride;
  std::function<double()> clock;
  int clockOffset = 0;
  int haptics = 0;
  bool keepAwake = false;
  int fps = 60;
  bool paused = false;
  std::vector<std::shared_ptr<PauseListener>> listeners;
  int nextToken = 1;
  int notifying = 0;
  SDL_Haptic* haptic = nullptr;
  bool hapticTried = false;
};

DeviceState& D() {
  static DeviceState d;
  return d;
}

// Days since 1970-01-01 of a civil date, and back (proleptic Gregorian).
int64_t DaysFromCivil(int64_t y, unsigned m, unsigned d) {
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<int64_t>(doe) - 719468;
}

void CivilFromDays(int64_t z, int& y, int& m, int& d) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const unsigned doe = static_cast<unsigned>(z - era * 146097);
  const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t yy = static_cast<int64_t>(yoe) + era * 400;
  const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const unsigned mp = (5 * doy + 2) / 153;
  d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  y = static_cast<int>(yy + (m <= 2));
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return s;
}

}  // namespace

// ---- language ----

std::string Device::LanguageOfLocale(const std::string& locale) {
  size_t end = locale.find_first_of("_.@-");
  std::string code = Lower(locale.substr(0, end));
  if (code.size() < 2 || code.size() > 3) return "";
  for (char c : code)
    if (c < 'a' || c > 'z') return "";
  if (code == "c") return "";
  return code;
}

std::string Device::SystemLanguage() {
  if (!D().langOverride.empty()) return D().langOverride;
  // LANGUAGE is a priority list ("ko:en"); the others hold one locale.
  if (const char* v = std::getenv("LANGUAGE")) {
    std::string list = v;
    size_t start = 0;
    while (start <= list.size()) {
      size_t colon = list.find(':', start);
      std::string item = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
      std::string code = LanguageOfLocale(item);
      if (!code.empty()) return code;
      if (colon == std::string::npos) break;
      start = colon + 1;
    }
  }
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(name);
    if (!v || !*v) continue;
    std::string code = LanguageOfLocale(v);
    if (!code.empty()) return code;
    // A set but unnamed locale ("C") decides: the later variables don't apply.
    return "en";
  }
  return "en";
}

void Device::SetLanguageOverride(const std::string& lang) { D().langOverride = Lower(lang); }

// ---- clock ----

double Device::NowSeconds() {
  if (D().clock) return D().clock();
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

int Device::LocalUtcOffsetMinutes() {
  if (D().clock) return D().clockOffset;
  std::time_t t = static_cast<std::time_t>(std::floor(NowSeconds()));
  std::tm tm{};
  localtime_r(&t, &tm);
  return static_cast<int>(tm.tm_gmtoff / 60);
}

DateTime Device::ToDateTime(double unixSeconds, int utcOffsetMinutes) {
  DateTime r;
  if (!std::isfinite(unixSeconds)) return r;
  double shifted = unixSeconds + utcOffsetMinutes * 60.0;
  double whole = std::floor(shifted);
  int ms = static_cast<int>(std::floor((shifted - whole) * 1000.0));
  if (ms > 999) ms = 999;
  int64_t secs = static_cast<int64_t>(whole);
  int64_t days = secs >= 0 ? secs / 86400 : -((-secs + 86399) / 86400);
  int64_t rem = secs - days * 86400;
  CivilFromDays(days, r.year, r.month, r.day);
  r.hour = static_cast<int>(rem / 3600);
  r.minute = static_cast<int>(rem % 3600 / 60);
  r.second = static_cast<int>(rem % 60);
  r.millisecond = ms;
  int64_t dow = (days + 4) % 7;  // 1970-01-01 was a Thursday
  r.dayOfWeek = static_cast<int>(dow < 0 ? dow + 7 : dow);
  r.utcOffsetMinutes = utcOffsetMinutes;
  return r;
}

double Device::ToUnixSeconds(const DateTime& t) {
  int64_t days = DaysFromCivil(t.year, static_cast<unsigned>(t.month), static_cast<unsigned>(t.day));
  double s = static_cast<double>(days) * 86400.0 + t.hour * 3600.0 + t.minute * 60.0 + t.second + t.millisecond / 1000.0;
  return s - t.utcOffsetMinutes * 60.0;
}

DateTime Device::LocalNow() { return ToDateTime(NowSeconds(), LocalUtcOffsetMinutes()); }
DateTime Device::UtcNow() { return ToDateTime(NowSeconds(), 0); }

std::string Device::Format(const DateTime& t, bool withMillis) {
  char buf[48];
  if (withMillis) {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", t.year, t.month, t.day, t.hour, t.minute, t.second,
                  t.millisecond);
  } else {
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", t.year, t.month, t.day, t.hour, t.minute, t.second);
  }
  return buf;
}

void Device::SetClockOverride(std::function<double()> unixSeconds, int utcOffsetMinutes) {
  D().clock = std::move(unixSeconds);
  D().clockOffset = utcOffsetMinutes;
}

void Device::SetFixedClock(double unixSeconds, int utcOffsetMinutes) {
  SetClockOverride([unixSeconds] { return unixSeconds; }, utcOffsetMinutes);
}

// ---- haptics ----

void Device::HapticPulse() {
  DeviceState& d = D();
  ++d.haptics;
  if (!(SDL_WasInit(SDL_INIT_HAPTIC) & SDL_INIT_HAPTIC)) return;
  if (!d.haptic && !d.hapticTried) {
    d.hapticTried = true;
    if (SDL_NumHaptics() > 0) {
      d.haptic = SDL_HapticOpen(0);
      if (d.haptic && SDL_HapticRumbleInit(d.haptic) != 0) {
        SDL_HapticClose(d.haptic);
        d.haptic = nullptr;
      }
    }
  }
  if (d.haptic) SDL_HapticRumblePlay(d.haptic, 0.5f, 40);
}

int Device::hapticCount() { return D().haptics; }

// ---- screen and frame rate ----

void Device::SetKeepAwake(bool on) {
  D().keepAwake = on;
  if (SDL_WasInit(SDL_INIT_VIDEO) & SDL_INIT_VIDEO) {
    if (on) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }
}

bool Device::keepAwake() { return D().keepAwake; }

void Device::SetTargetFrameRate(int fps) { D().fps = fps > 0 ? fps : 60; }
int Device::targetFrameRate() { return D().fps; }

// ---- pause ----

void Device::NotifyPause(bool paused) {
  DeviceState& d = D();
  if (d.paused == paused) return;
  d.paused = paused;
  // Index loop over held entries: a subscriber may subscribe or leave.
  ++d.notifying;
  for (size_t i = 0; i < d.listeners.size(); ++i) {
    std::shared_ptr<PauseListener> l = d.listeners[i];
    if (!l->removed && l->fn) l->fn(paused);
  }
  if (--d.notifying == 0) {
    auto& ls = d.listeners;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [](const auto& l) { return l->removed; }), ls.end());
  }
  if (Scene* s = Scene::active()) s->BroadcastPause(paused);
}

bool Device::paused() { return D().paused; }

int Device::SubscribePause(std::function<void(bool)> fn) {
  int t = D().nextToken++;
  D().listeners.push_back(std::make_shared<PauseListener>(PauseListener{t, std::move(fn), false}));
  return t;
}

void Device::UnsubscribePause(int token) {
  DeviceState& d = D();
  for (auto& l : d.listeners)
    if (l->token == token) l->removed = true;
  if (d.notifying == 0) {
    auto& ls = d.listeners;
    ls.erase(std::remove_if(ls.begin(), ls.end(), [](const auto& l) { return l->removed; }), ls.end());
  }
}

void Device::Reset() {
  DeviceState& d = D();
  if (d.haptic) SDL_HapticClose(d.haptic);
  d = DeviceState{};
}

}  // namespace eng
