#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "core/animation_curve_manager.h"
#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "core/gold_exp_rate_info.h"
#include "core/object_pool.h"
#include "core/prefab_manager.h"
#include "core/time_manager.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "platform/physics/physics_world.h"
#include "platform/time/time.h"

using namespace farm;

namespace {

// Captures log lines of one kind while alive.
struct LogCapture {
  std::vector<std::string> lines;
  int token;
  explicit LogCapture(eng::LogKind kind) {
    token = eng::Log::Subscribe([this, kind](const std::string& m, const std::string&, eng::LogKind k) {
      if (k == kind) lines.push_back(m);
    });
  }
  ~LogCapture() { eng::Log::Unsubscribe(token); }
};

// Sets the device's local clock to the given local calendar fields.
void SetLocalClock(int y, int mo, int d, int h, int mi, int s, int offsetMinutes = 540) {
  eng::DateTime t;
  t.year = y;
  t.month = mo;
  t.day = d;
  t.hour = h;
  t.minute = mi;
  t.second = s;
  t.utcOffsetMinutes = offsetMinutes;
  eng::Device::SetFixedClock(eng::Device::ToUnixSeconds(t), offsetMinutes);
}

struct SceneFixture : ::testing::Test {
  eng::Scene scene;
  eng::FrameLoop loop{scene};
  double now = 0;
  void SetUp() override {
    eng::Time::Reset();
    eng::Scene::SetActive(&scene);
    TimeManager::ResetForNewRun();
    GameConfigManager::ResetForNewRun();
    GoldExpRateInfo::ResetForNewRun();
    PrefabManager::ResetForNewRun();
    AnimationCurveManager::ResetForNewRun();
    CommonFunc::SetConfigDir("");
  }
  void TearDown() override {
    eng::Device::Reset();
    eng::Time::Reset();
    eng::Scene::SetActive(nullptr);
  }
  void Frame(float dt = 1.0f / 60.0f) {
    now += dt;
    loop.Frame(dt, now);
  }
};

// ---------------------------------------------------------------- short amounts

TEST(CommonFuncTest, ResourceAmountIsCutNotRounded) {
  struct Case {
    long long amount;
    const char* text;
  } cases[] = {
      {0, "0"},
      {999, "999"},
      {1000, "1.00K"},
      {1050, "1.05K"},
      {1099, "1.09K"},
      {12345, "12.34K"},
      {999999, "999.99K"},
      {1000000, "1.00M"},
      {12345678, "12.34M"},
      // Single-precision scaling: the float nearest 999999999 is 1e9.
      {999999999, "1000.00M"},
      {1000000000, "1.00T"},
      {2000000000, "2.00T"},
      {2147483647, "2.14T"},
      {-5, "-5"},
      {-123456, "-123456"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommonFunc::GetResouceAmount(c.amount), c.text) << c.amount;
}

TEST(CommonFuncTest, ResourceAmountBeyondIntStaysWellFormed) {
  // The cut value no longer fits an int; it must still print digits, not garbage.
  EXPECT_EQ(CommonFunc::GetResouceAmount(50000000000LL), "50.00T");
}

TEST(CommonFuncTest, DegreeAxisZFourDirectionsAndDiagonal) {
  EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAxisZ(eng::Vec3(0, 1, 0)), 0);
  EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAxisZ(eng::Vec3(1, 0, 0)), -90);
  EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAxisZ(eng::Vec3(-1, 0, 0)), 90);
  // Straight down is the top of the range, never -180 (also with x = -0).
  EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAxisZ(eng::Vec3(0, -1, 0)), 180);
  EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAxisZ(eng::Vec3(-0.0f, -1, 0)), 180);
  EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAxisZ(eng::Vec3(2, 2, 7)), -45);  // z ignored, length ignored
  EXPECT_FLOAT_EQ(CommonFunc::GetDegreeAxisZ(eng::Vec3(0, 0, 5)), 0);
}

TEST(CommonFuncTest, FixedDecimalsRoundHalvesAwayFromZero) {
  struct Case {
    double v;
    int decimals;
    const char* text;
  } cases[] = {
      {2.25, 1, "2.3"},     {1.45, 1, "1.5"},   {-1.25, 1, "-1.3"},  {0.05, 1, "0.1"},
      {9.96, 1, "10.0"},    {123.456, 1, "123.5"}, {0, 1, "0.0"},    {-0.04, 1, "0.0"},
      {59.6, 0, "60"},      {0.4, 0, "0"},      {16.6666, 1, "16.7"}, {1e-20, 1, "0.0"},
      {1234567.0, 2, "1234567.00"},
  };
  for (const Case& c : cases) EXPECT_EQ(CommonFunc::Fixed(c.v, c.decimals), c.text) << c.v;
}

TEST(CommonFuncTest, GeneralAndTwoDigitForms) {
  EXPECT_EQ(CommonFunc::General(1.5f), "1.5");
  EXPECT_EQ(CommonFunc::General(0.1f), "0.1");
  EXPECT_EQ(CommonFunc::General(2.0f), "2");
  EXPECT_EQ(CommonFunc::General(0.85f), "0.85");
  EXPECT_EQ(CommonFunc::General(-3.25f), "-3.25");
  EXPECT_EQ(CommonFunc::TwoDigits(5), "05");
  EXPECT_EQ(CommonFunc::TwoDigits(0), "00");
  EXPECT_EQ(CommonFunc::TwoDigits(123), "123");
  eng::DateTime t;
  t.year = 2024;
  t.month = 3;
  t.day = 7;
  t.hour = 9;
  t.minute = 5;
  t.second = 2;
  EXPECT_EQ(CommonFunc::DateTimeText(t), "2024-03-07 09:05:02");
}

// ---------------------------------------------------------------- pools

TEST(ObjectPoolTest, BatchOfFourFivePopsCreateEight) {
  int created = 0;
  ObjectPool<int> pool(4, [&] { return ++created; });
  EXPECT_EQ(created, 4);
  std::vector<int> got;
  for (int i = 0; i < 5; ++i) got.push_back(pool.pop());
  EXPECT_EQ(created, 8);
  EXPECT_EQ(got[0], 4);  // last in, first out
  EXPECT_EQ(pool.size(), 3u);
  pool.push(42);
  EXPECT_EQ(pool.pop(), 42);
}

TEST(ObjectPoolTest, BatchZeroOrNegativeCreatesOnePerEmptyPop) {
  for (int16_t batch : {int16_t(0), int16_t(-3)}) {
    int created = 0;
    ObjectPool<int> pool(batch, [&] { return ++created; });
    EXPECT_EQ(created, 0);
    EXPECT_EQ(pool.pop(), 1);
    EXPECT_EQ(pool.pop(), 2);
    EXPECT_EQ(created, 2);
    EXPECT_TRUE(pool.empty());
  }
}

TEST(ObjectPoolTest, NoFactoryGivesNoneInsteadOfCrashing) {
  ObjectPool<int*> pool(2, nullptr);
  EXPECT_EQ(pool.pop(), nullptr);
}

TEST_F(SceneFixture, PoolDictionaryFindReplaceAndRefineNull) {
  ObjectPoolDictionary<int, eng::Ref<eng::GameObject>> dict;
  eng::GameObject* a = scene.Create("a");
  eng::GameObject* b = scene.Create("b");
  eng::GameObject* c = scene.Create("c");
  dict.Add(1, a);
  dict.Add(2, b);
  dict.Add(3, c);
  EXPECT_FALSE(dict.Find(9));  // absent key: none
  dict.Add(2, c);              // replaces in place
  EXPECT_EQ(dict.Find(2).get(), c);
  EXPECT_FALSE(dict.ContainsObject(eng::Ref<eng::GameObject>(b)));
  eng::DestroyImmediate(a);
  EXPECT_TRUE(dict.Contains(1));
  dict.RefineNull();
  EXPECT_FALSE(dict.Contains(1));
  EXPECT_EQ(dict.Count(), 2);
  std::vector<eng::Ref<eng::GameObject>> values = dict.Values();
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].get(), c);  // insertion order kept
  dict.Remove(2);
  dict.Remove(7);  // absent: nothing
  EXPECT_EQ(dict.Count(), 1);
}

// ---------------------------------------------------------------- configuration

TEST_F(SceneFixture, GoldUseTimeTableAndEmptyList) {
  auto* cfg = scene.Create("cfg")->AddComponent<GameConfigManager>();
  cfg->goldUseTimeInfo.clear();
  EXPECT_FLOAT_EQ(cfg->GetGoldUseTime(0), 3.0f);
  EXPECT_FLOAT_EQ(cfg->GetGoldUseTime(1000000), 3.0f);
  cfg->goldUseTimeInfo = {{100, 1.0f}, {1000, 2.0f}};
  struct Case {
    int gold;
    float time;
  } cases[] = {{50, 1.0f}, {100, 1.0f}, {101, 2.0f}, {1000, 2.0f}, {5000, 3.0f}, {-10, 1.0f}};
  for (const Case& c : cases) EXPECT_FLOAT_EQ(cfg->GetGoldUseTime(c.gold), c.time) << c.gold;
}

TEST_F(SceneFixture, ShippedGameplayFileLoadsCleanAndFeelsRight) {
  LogCapture errors(eng::LogKind::Error), warnings(eng::LogKind::Warning);
  auto* go = scene.Create("config");
  auto* cfg = go->AddComponent<GameConfigManager>();
  auto* rate = go->AddComponent<GoldExpRateInfo>();
  go->AddComponent<PrefabManager>();
  EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
  EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
  // Untouched defaults.
  EXPECT_EQ(cfg->InitialGemAmount, 50);
  EXPECT_FLOAT_EQ(cfg->productToCarDuration, 0.02f);
  EXPECT_EQ(cfg->customerSetting.customerMaxAmount, 15);
  // Paying feels quick for small sums and never drags past 3 s.
  EXPECT_NEAR(cfg->GetGoldUseTime(100), 1.0f, 0.25f);
  EXPECT_NEAR(cfg->GetGoldUseTime(1000), 2.0f, 0.25f);
  EXPECT_NEAR(cfg->GetGoldUseTime(10000), 3.0f, 0.01f);
  EXPECT_NEAR(cfg->GetGoldUseTime(250000), 3.0f, 0.01f);
  for (size_t i = 1; i < cfg->goldUseTimeInfo.size(); ++i) {
    EXPECT_GT(cfg->goldUseTimeInfo[i].gold, cfg->goldUseTimeInfo[i - 1].gold);
    EXPECT_GE(cfg->goldUseTimeInfo[i].time, cfg->goldUseTimeInfo[i - 1].time);
  }
  EXPECT_GT(rate->UpgradePlayer, 0);
  EXPECT_GT(rate->UpgradeWorker, 0);
  EXPECT_GT(cfg->customerSetting.buyWaitTime, 0);
  EXPECT_LT(cfg->priceTextDisableColor.g, 0.5f);  // a warning colour, not white
}

TEST_F(SceneFixture, BadConfigValuesAreReportedAndLoseNothing) {
  CommonFunc::SetConfigDir(std::string(FARM_BINARY_DIR) + "/no-such-dir");
  auto* cfg = scene.Create("cfg")->AddComponent<GameConfigManager>();
  CommonFunc::SetConfigDir("");
  LogCapture errors(eng::LogKind::Error), warnings(eng::LogKind::Warning);
  bool ok = cfg->LoadConfigText(R"({
    "gameConfig": {
      "defaultPlayerFeedAmount": "four",
      "feedPutInverval": 0.5,
      "maxAnimalProductAmount": 2.5,
      "priceTextDisableColor": "#12345",
      "amountTextDisableColor": [1, 0, 0],
      "feedPutInterval": 2,
      "goldUseTimeInfo": [ {"gold": 100, "time": 0}, {"gold": 500, "time": 1.5}, {"gold": 200, "time": 2} ]
    },
    "customerSetting": { "moveSpeedBuy": 5 }
  })", "test.json");
  EXPECT_FALSE(ok);
  EXPECT_EQ(cfg->defaultPlayerFeedAmount, 3);  // wrong type keeps the default
  EXPECT_EQ(cfg->maxAnimalProductAmount, 2);
  EXPECT_FLOAT_EQ(cfg->feedPutInverval, 0.5f);
  EXPECT_EQ(cfg->priceTextDisableColor, eng::Color::Hex(0xFF5A5A));
  EXPECT_EQ(cfg->amountTextDisableColor, eng::Color(1, 0, 0, 1));
  EXPECT_FLOAT_EQ(cfg->customerSetting.moveSpeedBuy, 5);
  EXPECT_FLOAT_EQ(cfg->customerSetting.moveSpeedWait, 2);
  // The zero-time entry is left out; the descending one is kept but reported.
  ASSERT_EQ(cfg->goldUseTimeInfo.size(), 2u);
  EXPECT_EQ(cfg->goldUseTimeInfo[0].gold, 500);
  EXPECT_EQ(errors.lines.size(), 5u);
  for (const std::string& l : errors.lines) EXPECT_NE(l.find("test.json"), std::string::npos) << l;
  ASSERT_EQ(warnings.lines.size(), 1u);  // the misspelt key
  EXPECT_NE(warnings.lines[0].find("feedPutInterval"), std::string::npos);
}

TEST_F(SceneFixture, MissingConfigFileLogsAndKeepsDefaults) {
  CommonFunc::SetConfigDir(std::string(FARM_BINARY_DIR) + "/no-such-dir");
  LogCapture errors(eng::LogKind::Error);
  auto* cfg = scene.Create("cfg")->AddComponent<GameConfigManager>();
  CommonFunc::SetConfigDir("");
  ASSERT_EQ(errors.lines.size(), 1u);
  EXPECT_NE(errors.lines[0].find("gameplay.json"), std::string::npos);
  EXPECT_EQ(cfg->defaultPlayerProductAmount, 5);
  EXPECT_TRUE(cfg->goldUseTimeInfo.empty());
  EXPECT_FLOAT_EQ(cfg->GetGoldUseTime(100), 3.0f);
  EXPECT_FALSE(cfg->LoadConfigText("{ not json", "broken.json"));
}

TEST_F(SceneFixture, PrefabRefInstantiatesByPathOrFromTemplateObject) {
  eng::PrefabRegistry::Register("Prefab\\Test\\Coin", [](eng::GameObject& root) { root.set_tag("coin"); });
  PrefabRef byPath{"Prefab\\Test\\Coin", {}};
  eng::GameObject* a = byPath.Instantiate(scene);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->tag(), "coin");
  a->transform()->setLocalPosition(eng::Vec3(1, 2, 3));
  PrefabRef byObject{"", a};
  eng::GameObject* b = byObject.Instantiate(scene);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(b->transform()->localPosition(), eng::Vec3(1, 2, 3));
  LogCapture warnings(eng::LogKind::Warning);
  EXPECT_EQ(PrefabRef{}.Instantiate(scene), nullptr);
  EXPECT_EQ(warnings.lines.size(), 1u);
  eng::PrefabRegistry::Clear();
}

TEST_F(SceneFixture, ShippedFlightCurvesAreHumpsThatStayDownPastTheEnd) {
  LogCapture errors(eng::LogKind::Error), warnings(eng::LogKind::Warning);
  auto* m = scene.Create("curves")->AddComponent<AnimationCurveManager>();
  EXPECT_TRUE(errors.lines.empty()) << errors.lines.front();
  EXPECT_TRUE(warnings.lines.empty()) << warnings.lines.front();
  const eng::AnimationCurve* curves[] = {&m->storageToFactoryHeight, &m->factoryToInventoryHeight,
                                         &m->playerToFeedBucket, &m->playerToFactory, &m->goldToPlayer};
  for (const eng::AnimationCurve* c : curves) {
    ASSERT_GE(c->length(), 2);
    EXPECT_NEAR(c->Evaluate(0), 0, 1e-6);
    EXPECT_NEAR(c->Evaluate(1), 0, 1e-6);
    EXPECT_GT(c->Evaluate(0.5f), 0.2f);
    EXPECT_LE(c->Evaluate(0.5f), 1.0f);
    // Flights read the curve at the unclamped t/T: a frame past the end stays on the floor.
    EXPECT_NEAR(c->Evaluate(1.3f), 0, 1e-6);
    for (float t = 0.05f; t < 1; t += 0.05f) EXPECT_GT(c->Evaluate(t), 0) << t;
  }
}

TEST_F(SceneFixture, BrokenCurveKeepsItsKeysAndIsReported) {
  auto* m = scene.Create("curves")->AddComponent<AnimationCurveManager>();
  eng::AnimationCurve before = m->goldToPlayer;
  LogCapture errors(eng::LogKind::Error);
  bool ok = m->LoadCurvesText(R"({
    "goldToPlayer": { "keys": [[0, "high"]] },
    "playerToFactory": { "keys": [[0, 0], [1, 2]], "post": "bounce" },
    "storageToFactoryHeight": { "keys": [[0, 1], [1, 3]], "post": "loop" },
    "playerToFeedBucket": { "keys": [] }
  })", "curves-test.json");
  EXPECT_FALSE(ok);
  EXPECT_EQ(m->goldToPlayer, before);
  EXPECT_NEAR(m->storageToFactoryHeight.Evaluate(0.5f), 2, 1e-5);  // the sound one is taken
  EXPECT_EQ(m->storageToFactoryHeight.postWrapMode, eng::WrapMode::Loop);
  EXPECT_NE(m->playerToFactory.postWrapMode, eng::WrapMode::Loop);
  EXPECT_GT(m->playerToFeedBucket.length(), 0);
  // Bad value, bad mode, no keys, one curve missing; each names the file.
  ASSERT_EQ(errors.lines.size(), 4u);
  for (const std::string& l : errors.lines) EXPECT_NE(l.find("curves-test.json"), std::string::npos) << l;
}

// ---------------------------------------------------------------- calendar

TEST_F(SceneFixture, DayNumbersAndMidnightAroundTheEpoch) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  struct Case {
    int y, mo, d, h, mi, s;
    int seconds, day, remain;
  } cases[] = {
      {2019, 1, 1, 0, 0, 0, 0, 0, 86400},
      {2019, 1, 1, 23, 59, 59, 86399, 0, 1},
      {2019, 1, 2, 0, 0, 0, 86400, 1, 86400},
      {2019, 1, 2, 0, 0, 1, 86401, 1, 86399},
      // Before the epoch the day truncates towards zero: day 0 spans two days.
      {2018, 12, 31, 23, 59, 59, -1, 0, 1},
      {2018, 12, 31, 0, 0, 1, -86399, 0, 86399},
      {2018, 12, 31, 0, 0, 0, -86400, -1, 86400},
      {2024, 2, 29, 12, 0, 0, 1885 * 86400 + 43200, 1885, 43200},
  };
  for (const Case& c : cases) {
    SetLocalClock(c.y, c.mo, c.d, c.h, c.mi, c.s);
    EXPECT_EQ(tm->GetCurrentTime(), c.seconds) << c.y << "-" << c.mo << "-" << c.d << " " << c.h << ":" << c.mi;
    EXPECT_EQ(tm->GetCurrentDay(), c.day) << c.y << "-" << c.mo << "-" << c.d;
    EXPECT_EQ(tm->GetNextDayRemainTime(), c.remain) << c.y << "-" << c.mo << "-" << c.d;
  }
}

TEST_F(SceneFixture, CalendarIgnoresZoneAndDaylightSaving) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  // The same local wall time in two zones (e.g. before and after a DST switch)
  // is the same calendar second.
  SetLocalClock(2023, 3, 26, 10, 0, 0, 60);
  int winter = tm->GetCurrentTime();
  SetLocalClock(2023, 3, 26, 10, 0, 0, 120);
  EXPECT_EQ(tm->GetCurrentTime(), winter);
  // Moving the device clock a day forward is a new day at once.
  int day = tm->GetCurrentDay();
  SetLocalClock(2023, 3, 27, 10, 0, 0, 120);
  EXPECT_EQ(tm->GetCurrentDay(), day + 1);
}

TEST_F(SceneFixture, AbsurdClockGivesLowestIntSeconds) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  SetLocalClock(2100, 1, 1, 0, 0, 0);
  EXPECT_EQ(tm->GetCurrentTime(), INT_MIN);
  EXPECT_EQ(tm->GetCurrentDay(), 29585);  // the day itself is still representable
  EXPECT_EQ(tm->GetNextDayRemainTime(), 86400);
  SetLocalClock(1900, 6, 1, 12, 0, 0);
  EXPECT_EQ(tm->GetCurrentTime(), INT_MIN);
  EXPECT_EQ(tm->GetNextDayRemainTime(), 43200);
  // Still in range: 68 years after the epoch.
  SetLocalClock(2087, 1, 1, 0, 0, 0);
  EXPECT_EQ(tm->GetCurrentTime(), 24837 * 86400);
}

// ---------------------------------------------------------------- clocks

// Reads the game clock from its Update; created before the TimeManager so that
// it would see a stale value if the clock advanced in TimeManager's own Update.
class ClockReader : public eng::Component {
 public:
  std::vector<double> seen;
  void Update() override { seen.push_back(TimeManager::instance()->GetScaledGameTime()); }
};

TEST_F(SceneFixture, ClockAdvancesBeforeEveryUpdateOfTheFrame) {
  auto* reader = scene.Create("reader")->AddComponent<ClockReader>();
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  Frame(0.02f);
  Frame(0.03f);
  ASSERT_EQ(reader->seen.size(), 2u);
  EXPECT_NEAR(reader->seen[0], 0.02, 1e-6);
  EXPECT_NEAR(reader->seen[1], 0.05, 1e-6);
  EXPECT_NEAR(tm->GetGameTime(), 0.05, 1e-6);
}

TEST_F(SceneFixture, ScaledClockFreezesAtTimeScaleZero) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  Frame();
  eng::Time::timeScale = 0;
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_NEAR(tm->GetScaledGameTime(), 1.0 / 60.0, 1e-6);
  EXPECT_NEAR(tm->GetGameTime(), 31.0 / 60.0, 1e-6);
  EXPECT_FLOAT_EQ(tm->GetMyTime(), 0);
  eng::Time::timeScale = 2;
  tm->SetTimeScale(0.5f);
  Frame(0.1f);
  EXPECT_FLOAT_EQ(tm->GetMyTime(), 0.1f * 2 * 0.5f);  // scaled frame time x the game's own scale
  EXPECT_NEAR(tm->GetScaledGameTime(), 1.0 / 60.0 + 0.2, 1e-6);
}

TEST_F(SceneFixture, LongSessionKeepsFrameSizedDifferences) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  tm->scaledGameTime = 3 * 86400.0;  // three days in
  double before = tm->GetScaledGameTime();
  Frame();
  EXPECT_NEAR(tm->GetScaledGameTime() - before, 1.0 / 60.0, 1e-9);
}

TEST_F(SceneFixture, TimeControlsRunAfterTheClocksAndByToken) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  std::vector<std::string> calls;
  int selfRemoving = 0;
  int a = tm->AddTimeControlAction([&] { calls.push_back("a@" + CommonFunc::Fixed(tm->GetGameTime() * 60, 0)); });
  selfRemoving = tm->AddTimeControlAction([&] {
    calls.push_back("once");
    tm->RemoveTimeControlAction(selfRemoving);
    tm->AddTimeControlAction([&] { calls.push_back("late"); });
  });
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a@1", "once"}));  // the new one waits for the next frame
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"a@2", "late"}));
  tm->RemoveTimeControlAction(a);
  tm->RemoveTimeControlAction(a);     // twice: nothing
  tm->RemoveTimeControlAction(9999);  // unknown: nothing
  calls.clear();
  Frame();
  EXPECT_EQ(calls, (std::vector<std::string>{"late"}));
  EXPECT_EQ(tm->timeControlCount(), 1u);
}

TEST_F(SceneFixture, DisabledManagerStopsTheClock) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  Frame();
  tm->set_enabled(false);
  Frame();
  EXPECT_NEAR(tm->GetGameTime(), 1.0 / 60.0, 1e-9);
  eng::DestroyImmediate(tm->gameObject());
  Frame();  // the clock system outlives the manager harmlessly
  auto* again = TimeManager::Create();
  Frame();
  EXPECT_NEAR(again->GetGameTime(), 1.0 / 60.0, 1e-9);
}

TEST_F(SceneFixture, TimeScaleScalesTheGravityReadAtStart) {
  auto* world = scene.AddSystem(std::make_unique<eng::PhysicsWorld>());
  world->gravity = eng::Vec3(0, -20, 0);
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  // Scaled before the manager's first frame: gravity is recorded first, so
  // scale 1 later restores it instead of keeping 0.
  tm->SetTimeScale(0);
  EXPECT_EQ(world->gravity, eng::Vec3(0, 0, 0));
  Frame();
  tm->SetTimeScale(0.5f);
  EXPECT_EQ(world->gravity, eng::Vec3(0, -10, 0));
  tm->SetTimeScale(1);
  EXPECT_EQ(world->gravity, eng::Vec3(0, -20, 0));
  EXPECT_FLOAT_EQ(tm->GetTimeScale(), 1);
}

TEST_F(SceneFixture, PauseAndResumeMeasureTheBackgroundTime) {
  auto* tm = scene.Create("time")->AddComponent<TimeManager>();
  SetLocalClock(2024, 5, 1, 8, 0, 0);
  // A resume with no pause before it measures nothing.
  scene.BroadcastPause(false);
  EXPECT_EQ(tm->GetPausedTime(), 0);
  scene.BroadcastPause(true);
  EXPECT_EQ(tm->pauseTime, tm->GetCurrentTime());
  SetLocalClock(2024, 5, 1, 8, 2, 5);
  scene.BroadcastPause(false);
  EXPECT_EQ(tm->GetPausedTime(), 125);
  SetLocalClock(2024, 5, 1, 9, 0, 0);
  scene.BroadcastPause(false);  // a repeated resume keeps the last measurement
  EXPECT_EQ(tm->GetPausedTime(), 125);
}

}  // namespace
