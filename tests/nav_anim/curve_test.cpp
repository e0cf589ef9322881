/*
 * Checks animation curve evaluation against values worked out by hand, then the curve's JSON form.
 * The evaluation tests go from a single segment through helper-built and degenerate curves to
 * times outside the key range, where the pre and post wrap modes decide the result. The JSON tests
 * write a curve to text, read it back and compare, then feed in malformed text and expect an error
 * that names the culprit and an output left alone. In code a key is time, value, in tangent, out
 * tangent.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/anim/anim_json.h"
#include "platform/anim/animation_curve.h"

using namespace eng;

namespace {

TEST(AnimationCurve, HermiteUsesKeyTangentsScaledBySegmentLength) {
  // (0, 0) leaving with slope 1, (2, 1) arriving flat. By hand:
  // t = 1:   s = 1/2, value = h10*2*1 + h01*1 = 0.125*2 + 0.5          = 0.75
  // t = 0.5: s = 1/4, value = 0.140625*2 + 0.15625                     = 0.4375
  AnimationCurve c({{0, 0, 0, 1}, {2, 1, 0, 0}});
  EXPECT_FLOAT_EQ(c.Evaluate(1.0f), 0.75f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.5f), 0.4375f);
  EXPECT_FLOAT_EQ(c.Evaluate(0.0f), 0.0f);
  EXPECT_FLOAT_EQ(c.Evaluate(2.0f), 1.0f);
  // A middle key: segments use their own keys.
  c.AddKey(Keyframe{3, 5, 4, 0});
  EXPECT_EQ(c.length(), 3);
  EXPECT_FLOAT_EQ(c.lastKeyTime(), 3.0f);
  // Segment (2,1,out 0) -> (3,5,in 4), s = 1/2: 0.5*1 + 0.5*5 + (-0.125)*1*4 = 2.5
  EXPECT_FLOAT_EQ(c.Evaluate(2.5f), 2.5f);
}

TEST(AnimationCurve, HelpersAndDegenerateCurves) {
  EXPECT_FLOAT_EQ(AnimationCurve::Linear(0, 0, 1, 2).Evaluate(0.3f), 0.6f);
  AnimationCurve ease = AnimationCurve::EaseInOut(0, 0, 1, 1);
  EXPECT_FLOAT_EQ(ease.Evaluate(0.5f), 0.5f);
  // Flat tangents at both ends reduce the cubic to 3s^2 - 2s^3, so s = 0.25 gives 0.1875 - 0.03125
  // = 0.15625, under the 0.25 of a straight line.
  EXPECT_FLOAT_EQ(ease.Evaluate(0.25f), 0.15625f);
  EXPECT_FLOAT_EQ(AnimationCurve::Constant(0, 4, 7).Evaluate(2.2f), 7.0f);
  EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(1.0f), 0.0f);
  AnimationCurve one({{1, 3, 0, 0}});
  one.postWrapMode = WrapMode::Loop;
  // One key has no segment to evaluate and no length to wrap by, so its value holds on both sides,
  // even with Loop set.
  EXPECT_FLOAT_EQ(one.Evaluate(-5.0f), 3.0f);
  EXPECT_FLOAT_EQ(one.Evaluate(9.0f), 3.0f);
  // An infinite tangent holds the left key's value over the segment.
  AnimationCurve step({{0, 1, 0, INFINITY}, {1, 4, 0, 0}});
  EXPECT_FLOAT_EQ(step.Evaluate(0.99f), 1.0f);
  EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 4.0f);
  // Keys given out of order are sorted.
  AnimationCurve unsorted({{1, 2, 2, 2}, {0, 0, 2, 2}});
  EXPECT_FLOAT_EQ(unsorted.Evaluate(0.5f), 1.0f);
}

struct WrapCase {
  WrapMode pre, post;
  float t;
  float want;
};

TEST(AnimationCurve, WrapModesOutsideTheKeyRange) {
  // Straight line from (1, 10) to (3, 14): value = 10 + 2 (t - 1) inside.
  const AnimationCurve base = AnimationCurve::Linear(1, 10, 3, 14);
  // The span is 2 long, so a PingPong cycle is 4. For the last row, -1.5 lies 2.5 before the
  // start: 2 reaches the far end and 0.5 comes back, giving time 2.5 and value 10 + 2 * 1.5 = 13.
  const WrapCase cases[] = {
      {WrapMode::Clamp, WrapMode::Clamp, 0.0f, 10.0f},
      {WrapMode::Clamp, WrapMode::Clamp, 7.0f, 14.0f},
      {WrapMode::Default, WrapMode::ClampForever, 7.0f, 14.0f},
      {WrapMode::Clamp, WrapMode::Loop, 3.5f, 11.0f},      // 0.5 past the end -> 0.5 into it
      {WrapMode::Clamp, WrapMode::Loop, 3.0f, 14.0f},      // the last key itself does not wrap
      {WrapMode::Clamp, WrapMode::Loop, 8.25f, 12.5f},     // 7.25 = 3 * 2 + 1.25 into it
      {WrapMode::Loop, WrapMode::Clamp, 0.5f, 13.0f},      // 0.5 before the start -> 1.5 into it
      {WrapMode::Loop, WrapMode::Clamp, 7.0f, 14.0f},      // pre and post are independent
      {WrapMode::Clamp, WrapMode::PingPong, 3.5f, 13.0f},  // bounces back from the end
      {WrapMode::Clamp, WrapMode::PingPong, 5.5f, 11.0f},  // 4.5 = 4 (there and back) + 0.5
      {WrapMode::PingPong, WrapMode::Clamp, 0.5f, 11.0f},  // mirrored before the start
      {WrapMode::PingPong, WrapMode::Clamp, -1.5f, 13.0f},
  };
  for (const WrapCase& c : cases) {
    AnimationCurve curve = base;
    curve.preWrapMode = c.pre;
    curve.postWrapMode = c.post;
    EXPECT_NEAR(curve.Evaluate(c.t), c.want, 1e-5f)
        << "pre " << WrapModeName(c.pre) << " post " << WrapModeName(c.post) << " t " << c.t;
  }
  AnimationCurve loop = base;
  EXPECT_FALSE(loop.RepeatsAfterEnd());
  loop.postWrapMode = WrapMode::PingPong;
  EXPECT_TRUE(loop.RepeatsAfterEnd());
  EXPECT_FLOAT_EQ(loop.Evaluate(INFINITY), 14.0f);  // no NaN from wrapping infinity
}

TEST(AnimationCurveJson, RoundTripKeepsValuesAndWritesShortFloats) {
  AnimationCurve c({{0, 0.1f, 0, 0.3f}, {0.7f, 1, -INFINITY, 2}});
  c.preWrapMode = WrapMode::PingPong;
  c.postWrapMode = WrapMode::Loop;
  const std::string text = CurveToJsonText(c);
  // The comma right after 0.1 shows that the number stops there; the float widened to double would
  // print as 0.10000000149 and more, which the next check rules out.
  EXPECT_NE(text.find("0.1,"), std::string::npos) << text;
  EXPECT_EQ(text.find("0.100000"), std::string::npos) << text;
  // JSON has no literal for infinity, so the tangent has to travel as a string.
  EXPECT_NE(text.find("\"-inf\""), std::string::npos) << text;
  AnimationCurve back;
  std::string err;
  ASSERT_TRUE(CurveFromJsonText(text, back, &err)) << err;
  EXPECT_EQ(back, c);

  // The curve read into still holds PingPong from the round trip, so Clamp here shows that a
  // missing wrap mode is reset to the default and not left over. A key of two numbers gets zero
  // tangents.
  ASSERT_TRUE(CurveFromJson(nlohmann::json::parse(R"({"keys":[[0,0],[1,2,2,2]],"post":"loop"})"), back, &err));
  EXPECT_EQ(back.keys()[0], (Keyframe{0, 0, 0, 0}));
  EXPECT_EQ(back.preWrapMode, WrapMode::Clamp);
  EXPECT_EQ(back.postWrapMode, WrapMode::Loop);
}

TEST(AnimationCurveJson, BadInputIsRefusedWithTheFieldNamed) {
  struct Bad {
    const char* text;
    const char* mentions;
  };
  const Bad cases[] = {
      {R"({"keys":[[0,0],[1]]})", "keys[1]"},
      {R"({"keys":[[0,0],[0,1]]})", "increase"},
      {R"({"keys":[[0,"a"]]})", "keys[0][1]"},
      {R"({"keys":[[0,0,"up",0]]})", "keys[0][2]"},
      {R"({"keys":[],"post":"bounce"})", "bounce"},
      {R"({"keys":[],"poast":"loop"})", "poast"},
      {R"({"kees":[]})", "kees"},
      {R"([1,2])", "object"},
      {R"({"keys":)", "JSON"},
  };
  for (const Bad& b : cases) {
    // Starts from a curve unlike the default, so a reader that cleared or half filled the output
    // before failing would be noticed.
    AnimationCurve out = AnimationCurve::Constant(0, 1, 5);
    std::string err;
    EXPECT_FALSE(CurveFromJsonText(b.text, out, &err)) << b.text;
    EXPECT_NE(err.find(b.mentions), std::string::npos) << b.text << " -> " << err;
    EXPECT_EQ(out, AnimationCurve::Constant(0, 1, 5)) << "a failed read must not touch the output";
  }
}

}  // namespace
