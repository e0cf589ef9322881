#include <gtest/gtest.h>

#include <vector>

#include "platform/core/block_pool.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/random/random.h"
#include "platform/time/time.h"
#include "support/scene_loop_test.h"

using namespace eng;

namespace {

using RoutineFixture = farm::test::SceneLoopTest;

struct Host : Component {
  std::vector<int64_t> steps;
  Routine Ticker() {
    for (;;) {
      steps.push_back(Time::frameCount);
      co_await NextFrame{};
    }
  }
  Routine After(double s, bool* fired, bool real) {
    if (real) {
      co_await WaitRealtime{s};
    } else {
      co_await WaitSeconds{s};
    }
    *fired = true;
  }
  Routine Child(std::vector<int>* out) {
    out->push_back(1);
    co_await NextFrame{};
    out->push_back(2);
  }
  Routine Parent(std::vector<int>* out) {
    out->push_back(0);
    co_await Child(out);
    out->push_back(3);
  }
};

TEST_F(RoutineFixture, FirstStepRunsAtStartThenOncePerFrame) {
  auto* h = scene.Create("h")->AddComponent<Host>();
  h->StartRoutine(h->Ticker());
  EXPECT_EQ(h->steps.size(), 1u);
  Frame();
  Frame();
  EXPECT_EQ(h->steps, (std::vector<int64_t>{0, 1, 2}));
}

TEST_F(RoutineFixture, StartedDuringRoutinePhaseDoesNotStepTwice) {
  struct Starter : Host {
    bool started = false;
    Routine Kick() {
      co_await NextFrame{};
      StartRoutine(Ticker());
      started = true;
    }
  };
  auto* s = scene.Create("s")->AddComponent<Starter>();
  s->StartRoutine(s->Kick());
  Frame();  // Kick resumes, starts Ticker which steps once synchronously
  ASSERT_TRUE(s->started);
  EXPECT_EQ(s->steps, (std::vector<int64_t>{1}));
  Frame();
  EXPECT_EQ(s->steps, (std::vector<int64_t>{1, 2}));
}

TEST_F(RoutineFixture, DeactivationStopsRoutinesForGood) {
  GameObject* go = scene.Create("h");
  auto* h = go->AddComponent<Host>();
  RoutineHandle handle = h->StartRoutine(h->Ticker());
  EXPECT_TRUE(handle);
  go->SetActive(false);
  go->SetActive(true);
  Frame();
  EXPECT_EQ(h->steps.size(), 1u);
  EXPECT_TRUE(handle);  // a stored handle still looks set
  EXPECT_FALSE(scene.routines().IsRunning(handle));
}

TEST_F(RoutineFixture, StartOnInactiveObjectIsRefused) {
  GameObject* go = scene.Create("h");
  auto* h = go->AddComponent<Host>();
  go->SetActive(false);
  EXPECT_FALSE(h->StartRoutine(h->Ticker()));
  EXPECT_TRUE(h->steps.empty());
}

TEST_F(RoutineFixture, TimeScaleZeroFreezesScaledWaitsOnly) {
  auto* h = scene.Create("h")->AddComponent<Host>();
  bool scaled = false, real = false;
  h->StartRoutine(h->After(0.5, &scaled, false));
  h->StartRoutine(h->After(0.5, &real, true));
  Time::timeScale = 0;
  for (int i = 0; i < 60; ++i) Frame();
  EXPECT_FALSE(scaled);
  EXPECT_TRUE(real);
  Time::timeScale = 1;
  for (int i = 0; i < 31; ++i) Frame();
  EXPECT_TRUE(scaled);
}

TEST_F(RoutineFixture, SecondsWaitEndsOnFirstFrameWithEnoughElapsed) {
  auto* h = scene.Create("h")->AddComponent<Host>();
  bool fired = false;
  h->StartRoutine(h->After(0.1, &fired, false));
  int frames = 0;
  while (!fired && frames < 100) {
    Frame(0.03f);
    ++frames;
  }
  EXPECT_EQ(frames, 4);  // 0.09 < 0.1 <= 0.12
}

TEST_F(RoutineFixture, NestedRoutineRunsInline) {
  auto* h = scene.Create("h")->AddComponent<Host>();
  std::vector<int> out;
  h->StartRoutine(h->Parent(&out));
  EXPECT_EQ(out, (std::vector<int>{0, 1}));
  Frame();
  EXPECT_EQ(out, (std::vector<int>{0, 1, 2, 3}));
}

TEST_F(RoutineFixture, DestroyEndsRoutineAndDelayedCallOnDeadTargetIsHarmless) {
  struct Delayer : Component {
    Routine Later(Ref<Host> target, int* calls) {
      co_await WaitSeconds{0.2};
      if (target) ++*calls;
    }
  };
  auto* d = scene.Create("d")->AddComponent<Delayer>();
  GameObject* victim = scene.Create("v");
  auto* h = victim->AddComponent<Host>();
  h->StartRoutine(h->Ticker());
  int calls = 0;
  d->StartRoutine(d->Later(Ref<Host>(h), &calls));
  Destroy(victim);
  for (int i = 0; i < 30; ++i) Frame();
  EXPECT_EQ(calls, 0);
  EXPECT_EQ(scene.routines().count(), 0u);
}

TEST_F(RoutineFixture, StopFromInsideOwnStep) {
  struct SelfStop : Component {
    int n = 0;
    Routine Loop() {
      for (;;) {
        if (++n == 3) StopAllRoutines();
        co_await NextFrame{};
      }
    }
  };
  auto* s = scene.Create("s")->AddComponent<SelfStop>();
  s->StartRoutine(s->Loop());
  for (int i = 0; i < 10; ++i) Frame();
  EXPECT_EQ(s->n, 3);
}

TEST(RandomTest, RangesAndDeterminism) {
  Random::Seed(42);
  std::vector<int> a;
  for (int i = 0; i < 200; ++i) {
    int v = Random::Range(3, 7);
    ASSERT_GE(v, 3);
    ASSERT_LT(v, 7);
    a.push_back(v);
  }
  Random::Seed(42);
  for (int i = 0; i < 200; ++i) ASSERT_EQ(Random::Range(3, 7), a[static_cast<size_t>(i)]);
  EXPECT_EQ(Random::Range(5, 5), 5);
  EXPECT_EQ(Random::Range(5, 2), 5);
  for (int i = 0; i < 1000; ++i) {
    float f = Random::Range(-1.0f, 1.0f);
    ASSERT_GE(f, -1.0f);
    ASSERT_LE(f, 1.0f);
  }
}

TEST_F(RoutineFixture, PrefabInstantiateByPathWithEitherSlash) {
  struct Marker : Component {
    bool childSeen = false;
    void Awake() override { childSeen = transform()->childCount() == 1; }
  };
  PrefabRegistry::Register("Prefab\\Deco\\Hat", [](GameObject& root) {
    root.AddComponent<Marker>();
    root.scene()->Create("brim", &root);
  });
  GameObject* parent = scene.Create("player");
  GameObject* hat = PrefabRegistry::Instantiate(scene, "Prefab/Deco/Hat", parent->transform());
  ASSERT_NE(hat, nullptr);
  EXPECT_EQ(hat->name(), "Hat");
  EXPECT_TRUE(hat->GetComponent<Marker>()->childSeen);
  EXPECT_EQ(hat->transform()->parent(), parent->transform());
  GameObject* copy = PrefabRegistry::Clone(*hat, nullptr);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->transform()->childCount(), 1);
  EXPECT_EQ(PrefabRegistry::Instantiate(scene, "Prefab/None", nullptr), nullptr);
}

TEST(MathTest, RoundingAndSaturatingConversions) {
  EXPECT_EQ(math::RoundToInt(2.5), 2);
  EXPECT_EQ(math::RoundToInt(3.5), 4);
  EXPECT_EQ(math::RoundToInt(-2.5), -2);
  EXPECT_EQ(math::FloorToInt(1.0 / 0.0), INT_MIN);
  EXPECT_EQ(math::FloorToInt(std::nan("")), INT_MIN);
  EXPECT_EQ(math::FloorToInt(3e10), INT_MIN);
}

}  // namespace

// Routine frames come from BlockPool: a freed block serves the next request of
// its size class, and nothing is handed out twice.
TEST(BlockPool, AFreedBlockServesTheNextRequestOfItsSizeOnly) {
  void* a = BlockPool::Allocate(100);
  void* b = BlockPool::Allocate(100);
  ASSERT_NE(a, b);
  BlockPool::Free(a, 100);
  void* small = BlockPool::Allocate(40);  // another class
  void* again = BlockPool::Allocate(128);  // same class as 100
#if !defined(__SANITIZE_ADDRESS__)
  EXPECT_EQ(again, a);
#endif
  EXPECT_NE(small, a);
  EXPECT_NE(again, b);
  void* large = BlockPool::Allocate(BlockPool::kLargest + 1);  // the heap's
  BlockPool::Free(large, BlockPool::kLargest + 1);
  BlockPool::Free(small, 40);
  BlockPool::Free(again, 128);
  BlockPool::Free(b, 100);
}
