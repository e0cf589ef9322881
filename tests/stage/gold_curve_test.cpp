// The payment curve on its own: its shape, the rounding of due amounts, and
// the degenerate inputs a table edit can produce.
#include <gtest/gtest.h>

#include <cmath>

#include "stage/gold_use_process.h"

namespace farm {
namespace {

// Steps a curve at 60 frames a second and returns what was due after `seconds`.
long long PaidAfter(const GoldUseCurve& c, double seconds) {
  GoldUseStepper s;
  s.Reset(c);
  long long paid = 0;
  const int frames = static_cast<int>(std::lround(seconds * 60));
  for (int i = 0; i < frames; ++i) paid += s.Step(1.0 / 60);
  return paid;
}

TEST(GoldCurve, ThousandOverTwoSeconds) {
  GoldUseCurve c = GoldUseCurve::Make(1000, 2.0);
  EXPECT_EQ(c.w, 125);
  EXPECT_NEAR(c.b, 333.333, 0.001);
  EXPECT_NEAR(c.F(1), 375.0, 0.001);
  EXPECT_NEAR(c.F(2), 1000.0, 1e-9);
  // The rate rises from b to b + w T^2.
  EXPECT_NEAR((c.F(2) - c.F(2 - 1e-6)) / 1e-6, c.b + c.w * 4, 0.01);
  EXPECT_EQ(PaidAfter(c, 1.0), 375);
  EXPECT_EQ(PaidAfter(c, 2.0), 1000);
}

TEST(GoldCurve, PartlyPaidLockTakesItsShareOfTheTime) {
  // 375 paid of 1000 (2 s for the full price): 625 left over 1.25 s.
  EXPECT_DOUBLE_EQ(GoldUseProcess::DurationFor(1000, 625) / GoldUseProcess::DurationFor(1000, 1000), 0.625);
  GoldUseCurve c = GoldUseCurve::Make(625, 1.25);
  EXPECT_EQ(c.w, 200);
  EXPECT_NEAR(c.F(1.25), 625.0, 1e-9);
  EXPECT_EQ(PaidAfter(c, 1.25), 625);
}

TEST(GoldCurve, RoundsHalvesToEvenAndNeverOverpays) {
  // 3 gold over 2 s: w = 0, a straight 1.5 gold a second. At 1 s the running sum is
  // exactly 1.5, which rounds to 2 (even); at 1/3 s it is 0.5, which rounds to 0.
  GoldUseCurve c = GoldUseCurve::Make(3, 2.0);
  EXPECT_EQ(c.w, 0);
  GoldUseStepper s;
  s.Reset(c);
  EXPECT_EQ(s.Step(1.0 / 3.0), 0);
  EXPECT_EQ(s.Step(2.0 / 3.0), 2);
  EXPECT_EQ(s.Step(1.0), 1);
}

TEST(GoldCurve, DegenerateInputsStayFinite) {
  struct Case {
    double remaining, duration;
  } cases[] = {{0, 0}, {0, 2}, {-50, 1}, {100, 0}, {100, -1}, {100, NAN}, {2e9, 1e-9}, {1, 1e9}};
  for (const Case& k : cases) {
    GoldUseCurve c = GoldUseCurve::Make(k.remaining, k.duration);
    EXPECT_GT(c.duration, 0) << k.remaining << " " << k.duration;
    EXPECT_TRUE(std::isfinite(c.w) && std::isfinite(c.b)) << k.remaining << " " << k.duration;
    GoldUseStepper s;
    s.Reset(c);
    long long total = 0;
    for (int i = 0; i < 10; ++i) {
      const int d = s.Step(0.25);
      EXPECT_GE(d, 0);
      total += d;
    }
    EXPECT_GE(total, 0);
  }
}

}  // namespace
}  // namespace farm
