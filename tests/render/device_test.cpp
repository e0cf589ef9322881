/*
 * Checks the static Device services: language lookup, clock and calendar conversion, pause
 * notices, the haptic count and the target frame rate. That state is shared by the whole process,
 * so the fixture resets it before and after each test. The language test also clears the locale
 * variables and puts them back, and the clock tests replace the real time with known values to get
 * exact answers.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>

#include "platform/core/game_object.h"
#include "platform/device/device.h"

using namespace eng;

namespace {

// Sets locale variables for one test and puts the old values back.
class EnvGuard {
 public:
  EnvGuard() {
    for (const char* n : kNames) {
      const char* v = std::getenv(n);
      // Copies the text before unsetenv, which can invalidate the pointer from getenv. An unset
      // variable is stored as nullopt so that it can be told apart from one set to an empty
      // string.
      saved_[n] = v ? std::optional<std::string>(v) : std::nullopt;
      unsetenv(n);
    }
  }
  // Runs however the test ends, so a failed check does not leak changed variables into later
  // tests.
  ~EnvGuard() {
    for (const auto& [n, v] : saved_) {
      if (v) {
        setenv(n.c_str(), v->c_str(), 1);
      } else {
        unsetenv(n.c_str());
      }
    }
  }
  static constexpr const char* kNames[] = {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"};

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

struct DeviceFixture : ::testing::Test {
  void SetUp() override { Device::Reset(); }
  void TearDown() override { Device::Reset(); }
};

TEST_F(DeviceFixture, LanguageOfLocaleValues) {
  // The language is the part before the region, encoding or modifier, in lower case. "C", "POSIX"
  // and text that does not start with letters name no language and give an empty string.
  const std::pair<const char*, const char*> cases[] = {
      {"ko_KR.UTF-8", "ko"}, {"en_US", "en"}, {"de_DE@euro", "de"}, {"pt-BR", "pt"}, {"KO", "ko"},
      {"C", ""},             {"C.UTF-8", ""}, {"POSIX", ""},        {"", ""},        {"12_34", ""},
  };
  for (const auto& [in, want] : cases) EXPECT_EQ(Device::LanguageOfLocale(in), want) << in;
}

TEST_F(DeviceFixture, SystemLanguageReadsVariablesInOrder) {
  EnvGuard env;
  EXPECT_EQ(Device::SystemLanguage(), "en");  // nothing set
  // Each step sets a variable that outranks the ones before it, and the expected language changes
  // each time, so the answer shows which variable was used.
  setenv("LANG", "ko_KR.UTF-8", 1);
  EXPECT_EQ(Device::SystemLanguage(), "ko");
  setenv("LC_MESSAGES", "en_GB.UTF-8", 1);
  EXPECT_EQ(Device::SystemLanguage(), "en");
  setenv("LC_ALL", "ko_KR.UTF-8", 1);
  EXPECT_EQ(Device::SystemLanguage(), "ko");
  // This one holds a list, and its first entry is taken.
  setenv("LANGUAGE", "fr:ko", 1);
  EXPECT_EQ(Device::SystemLanguage(), "fr");
  setenv("LANGUAGE", "", 1);  // empty: skipped
  EXPECT_EQ(Device::SystemLanguage(), "ko");
  setenv("LC_ALL", "C", 1);  // a set "C" means English, whatever LANG says
  EXPECT_EQ(Device::SystemLanguage(), "en");
  // An override beats the variables and is lowered to "ko". An empty one removes it, and the
  // variables count again.
  Device::SetLanguageOverride("KO");
  EXPECT_EQ(Device::SystemLanguage(), "ko");
  Device::SetLanguageOverride("");
  EXPECT_EQ(Device::SystemLanguage(), "en");
}

TEST_F(DeviceFixture, ClockOverrideGivesLocalAndUtcFields) {
  // 2024-02-29 23:30:15.250 UTC; Seoul is UTC+9 and already in March.
  const double t = 1709249415.25;
  // The offset is in minutes, 540 here. Adding nine hours to 23:30:15 gives 08:30:15 on the next
  // day.
  Device::SetFixedClock(t, 9 * 60);
  DateTime u = Device::UtcNow();
  EXPECT_EQ(Device::Format(u, true), "2024-02-29 23:30:15.250");
  DateTime l = Device::LocalNow();
  EXPECT_EQ(Device::Format(l), "2024-03-01 08:30:15");
  EXPECT_EQ(l.dayOfWeek, 5);  // Friday
  EXPECT_DOUBLE_EQ(Device::NowSeconds(), t);
  // The local fields lead back to the same instant, so the offset has to be taken off again in the
  // conversion.
  EXPECT_NEAR(Device::ToUnixSeconds(l), t, 1e-3);

  double now = 100;
  // The callback reads now by reference, so assigning to the variable moves the clock.
  Device::SetClockOverride([&] { return now; });
  now = -1.5;  // before the epoch
  // Rounding goes down, not toward zero: -1.5 is second -2 plus 500 milliseconds.
  EXPECT_EQ(Device::Format(Device::UtcNow(), true), "1969-12-31 23:59:58.500");
  Device::SetClockOverride(nullptr);
  EXPECT_GT(Device::UtcNow().year, 2020);
}

TEST_F(DeviceFixture, CalendarRoundTrips) {
  // The offsets are minutes east of UTC. Whatever the offset, converting back has to give the same
  // instant.
  for (double t : {0.0, 951782400.0 /* 2000-02-29 */, 4102444799.0 /* 2099-12-31 23:59:59 */, -86400.0 * 365}) {
    for (int off : {0, 540, -300}) {
      DateTime d = Device::ToDateTime(t, off);
      EXPECT_DOUBLE_EQ(Device::ToUnixSeconds(d), t) << t << " " << off;
    }
  }
}

struct PauseProbe : Component {
  std::vector<bool> seen;
  void OnApplicationPause(bool p) override { seen.push_back(p); }
};

TEST_F(DeviceFixture, PauseNoticesReachSubscribersAndComponentsOnce) {
  Scene scene;
  Scene::SetActive(&scene);
  auto* probe = scene.Create("p")->AddComponent<PauseProbe>();
  std::vector<bool> got;
  int second = 0;
  // The callback captures second by reference because that id is only known after the next
  // subscription.
  int first = Device::SubscribePause([&](bool p) {
    got.push_back(p);
    Device::UnsubscribePause(second);  // leaving during a notice is safe
  });
  second = Device::SubscribePause([&](bool p) { got.push_back(!p); });
  Device::NotifyPause(true);
  Device::NotifyPause(true);  // same state: ignored
  Device::NotifyPause(false);
  // The second subscriber is removed before its turn in the first notice. Had it still been
  // called, the list would hold true, false, false.
  EXPECT_EQ(got, (std::vector<bool>{true, false}));
  EXPECT_EQ(probe->seen, (std::vector<bool>{true, false}));
  Device::UnsubscribePause(first);
  // The scene is a local object, so the active pointer is cleared before it goes.
  Scene::SetActive(nullptr);
}

TEST_F(DeviceFixture, HapticsAreCountedAndFrameRateDefaults) {
  Device::HapticPulse();
  Device::HapticPulse();
  EXPECT_EQ(Device::hapticCount(), 2);
  EXPECT_EQ(Device::targetFrameRate(), 60);
  Device::SetTargetFrameRate(30);
  EXPECT_EQ(Device::targetFrameRate(), 30);
  // A value of -1 brings back the default of 60.
  Device::SetTargetFrameRate(-1);
  EXPECT_EQ(Device::targetFrameRate(), 60);
}

}  // namespace
