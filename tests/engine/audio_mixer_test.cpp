#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/audio/audio_mixer.h"

namespace {

float Peak(eng::AudioMixer& mixer) {
  std::vector<float> out(512, 0.0f);
  mixer.Mix(out.data(), 512);
  float peak = 0;
  for (float v : out) peak = std::max(peak, std::fabs(v));
  return peak;
}

TEST(AudioMixerLazyClip, MadeOnceOnFirstPlayThenMixedLikeAnyOther) {
  eng::AudioMixer mixer;
  int made = 0;
  const int clip = mixer.AddClip("tone", [&made] {
    ++made;
    return std::vector<float>(1000, 0.5f);
  });
  EXPECT_EQ(made, 0);
  EXPECT_EQ(mixer.clipLength(clip), 0u);
  EXPECT_EQ(mixer.FindClip("tone"), clip);
  EXPECT_GE(mixer.Play(clip), 0);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(mixer.clipLength(clip), 1000u);
  EXPECT_GT(Peak(mixer), 0.3f);
  EXPECT_GE(mixer.Play("tone"), 0);
  EXPECT_EQ(made, 1);
}

TEST(AudioMixerLazyClip, ReplacingAClipSwapsItsMakerAndSamples) {
  eng::AudioMixer mixer;
  int made = 0;
  auto maker = [&made] {
    ++made;
    return std::vector<float>(100, 0.25f);
  };
  // Samples first, then a maker under the same name: the old samples go.
  const int clip = mixer.AddClip("x", std::vector<float>(50, 1.0f));
  ASSERT_GE(mixer.Play(clip), 0);
  EXPECT_EQ(mixer.AddClip("x", maker), clip);
  EXPECT_EQ(mixer.activeVoices(), 0);  // a voice on the old samples would read past their end
  EXPECT_EQ(mixer.clipLength(clip), 0u);
  ASSERT_GE(mixer.Play(clip), 0);
  EXPECT_EQ(mixer.clipLength(clip), 100u);
  // Samples over a maker that never ran: it never runs.
  mixer.AddClip("y", maker);
  mixer.AddClip("y", std::vector<float>(10, 0.5f));
  ASSERT_GE(mixer.Play("y"), 0);
  EXPECT_EQ(made, 1);
  EXPECT_EQ(mixer.clipLength(mixer.FindClip("y")), 10u);
}

TEST(AudioMixerLazyClip, TheDummyDriverMakesAndPlaysNothing) {
  eng::AudioMixer mixer;
  ASSERT_TRUE(mixer.OpenDevice(true));
  ASSERT_TRUE(mixer.playsIntoNothing());
  int made = 0;
  const int clip = mixer.AddClip("tone", [&made] {
    ++made;
    return std::vector<float>(1000, 0.5f);
  });
  EXPECT_EQ(mixer.Play(clip, 1, true), -1);
  EXPECT_EQ(made, 0);
  EXPECT_EQ(mixer.activeVoices(), 0);
  // Clips given their samples still play there.
  EXPECT_GE(mixer.Play(mixer.AddClip("given", std::vector<float>(10, 0.5f))), 0);
  mixer.CloseDevice();
  EXPECT_FALSE(mixer.playsIntoNothing());
  EXPECT_GE(mixer.Play(clip), 0);
  EXPECT_EQ(made, 1);
}

}  // namespace
