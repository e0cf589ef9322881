#include <gtest/gtest.h>

#include "platform/core/game_object.h"
#include "platform/fx/particle_effect.h"
#include "support/scene_loop_test.h"

using namespace eng;

namespace {

struct FxFixture : farm::test::SceneLoopTest {
  ParticleEffect* Make(float duration, bool loop) {
    GameObject* go = scene.Create("flash");
    scene.BeginBuild();
    auto* fx = go->AddComponent<ParticleEffect>();
    fx->duration = duration;
    fx->loop = loop;
    scene.EndBuild();
    return fx;
  }
};

TEST_F(FxFixture, StopsItselfAfterItsDurationUnlessLooping) {
  ParticleEffect* once = Make(0.5f, false);
  ParticleEffect* looping = Make(0.5f, true);
  EXPECT_TRUE(once->IsPlaying());  // plays when shown
  Frames(29);
  EXPECT_TRUE(once->IsPlaying());
  EXPECT_GT(once->ParticleSize(), 0.0f);
  Frames(1);
  EXPECT_FALSE(once->IsPlaying());
  EXPECT_EQ(once->ParticleSize(), 0.0f);
  Frames(60);
  EXPECT_TRUE(looping->IsPlaying());
  EXPECT_LT(looping->elapsed(), 0.5f);

  once->Play();  // again on demand
  EXPECT_TRUE(once->IsPlaying());
  once->gameObject()->SetActive(false);
  EXPECT_FALSE(once->IsPlaying());
}

TEST_F(FxFixture, BurstPositionsAreAFunctionOfSeedPlayAndTime) {
  ParticleEffect* a = Make(1.0f, false);
  ParticleEffect* b = Make(1.0f, false);
  a->seed = b->seed = 7;
  a->gravity = b->gravity = 3.0f;
  Frames(30);
  for (int i = 0; i < a->count; ++i) EXPECT_EQ(a->ParticleOffset(i), b->ParticleOffset(i));
  EXPECT_NE(a->ParticleOffset(0), a->ParticleOffset(1));
  // Spreads out over time, at most at full speed.
  const Vec3 p = a->ParticleOffset(3);
  EXPECT_GT(glm::length(p), 0.0f);
  EXPECT_LE(glm::length(p + Vec3(0, 0.5f * 3.0f * 0.25f, 0)), a->speed * 0.5f + 1e-4f);
  // Another play scatters differently, deterministically.
  a->Play();
  b->Play();
  Frames(10);
  EXPECT_EQ(a->ParticleOffset(2), b->ParticleOffset(2));
  b->seed = 8;
  EXPECT_NE(a->ParticleOffset(2), b->ParticleOffset(2));
}

}  // namespace
