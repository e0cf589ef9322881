#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "platform/core/math.h"
#include "platform/time/time.h"
#include "support/scene_loop_test.h"

using namespace eng;

namespace {

std::vector<std::string> g_calls;

class Hooked : public Component {
 public:
  std::string tag;
  explicit Hooked(std::string t) : tag(std::move(t)) {}
  void Awake() override { g_calls.push_back(tag + ":Awake"); }
  void OnEnable() override { g_calls.push_back(tag + ":OnEnable"); }
  void Start() override { g_calls.push_back(tag + ":Start"); }
  void Update() override { g_calls.push_back(tag + ":Update"); }
  void OnApplicationQuit() override { g_calls.push_back(tag + ":Quit"); }
  void OnDestroy() override { g_calls.push_back(tag + ":OnDestroy"); }
};

struct BehaviourFixture : farm::test::SceneLoopTest {
  void SetUp() override {
    SceneLoopTest::SetUp();
    g_calls.clear();
  }
};

// Set-up calls made right after adding (InitInfo-style) must land between Awake and Start.
TEST_F(BehaviourFixture, AddComponentAwakensInsideTheCallAndStartsAtTheNextFrame) {
  scene.Create("a")->AddComponent<Hooked>("a");
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Awake", "a:OnEnable"}));
  g_calls.push_back("init");
  Frame();
  EXPECT_EQ(g_calls, (std::vector<std::string>{"a:Awake", "a:OnEnable", "init", "a:Start", "a:Update"}));
}

// Order is when a component became live, not when it was created.
TEST_F(BehaviourFixture, UpdateOrderIsTheOrderComponentsBecameLive) {
  GameObject* hidden = scene.Create("hidden");
  hidden->SetActive(false);
  hidden->AddComponent<Hooked>("late");
  scene.Create("b")->AddComponent<Hooked>("b");
  hidden->SetActive(true);
  g_calls.clear();
  for (int i = 0; i < 3; ++i) Frame();
  std::vector<std::string> updates;
  for (const std::string& c : g_calls)
    if (c.find(":Update") != std::string::npos) updates.push_back(c);
  EXPECT_EQ(updates, (std::vector<std::string>{"b:Update", "late:Update", "b:Update", "late:Update", "b:Update",
                                               "late:Update"}));
}

// Destroyed at once inside its own Start, a component gets no update of any kind; a
// Destroy for the end of the frame leaves it that frame's updates and no more.
TEST_F(BehaviourFixture, ComponentDestroyedInItsOwnStartIsNotUpdated) {
  enum How { kItselfAtOnce, kObjectAtOnce, kObjectAtFrameEnd };
  struct Quitter : Component {
    How how;
    explicit Quitter(How h) : how(h) {}
    void Start() override {
      g_calls.push_back("Start");
      if (how == kItselfAtOnce) DestroyImmediate(this);
      if (how == kObjectAtOnce) DestroyImmediate(gameObject());
      if (how == kObjectAtFrameEnd) Destroy(gameObject());
    }
    void FixedUpdate() override { g_calls.push_back("FixedUpdate"); }
    void Update() override { g_calls.push_back("Update"); }
    void LateUpdate() override { g_calls.push_back("LateUpdate"); }
    void OnDestroy() override { g_calls.push_back("OnDestroy"); }
  };
  using Calls = std::vector<std::string>;
  const struct {
    const char* name;
    How how;
    Calls want;
  } cases[] = {
      {"itself at once", kItselfAtOnce, {"Start", "OnDestroy"}},
      {"its object at once", kObjectAtOnce, {"Start", "OnDestroy"}},
      {"its object at the end of the frame", kObjectAtFrameEnd,
       {"Start", "FixedUpdate", "Update", "LateUpdate", "OnDestroy"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    g_calls.clear();
    Ref<Quitter> q(scene.Create("q")->AddComponent<Quitter>(c.how));
    Frame();
    EXPECT_FALSE(q);
    Frame();
    EXPECT_EQ(g_calls, c.want);
  }
}

// Singletons stop creating in the quit notice, so every notice precedes every destroy hook.
TEST_F(BehaviourFixture, QuitNoticesAllComeBeforeAnyDestroyHook) {
  scene.Create("a")->AddComponent<Hooked>("a");
  GameObject* b = scene.Create("b");
  b->AddComponent<Hooked>("b");
  scene.Create("c")->transform()->SetParent(b->transform());
  Frame();
  g_calls.clear();
  scene.Quit();
  ASSERT_EQ(g_calls.size(), 4u);
  EXPECT_EQ(g_calls[0].substr(1), ":Quit");
  EXPECT_EQ(g_calls[1].substr(1), ":Quit");
  EXPECT_EQ(g_calls[2].substr(1), ":OnDestroy");
  EXPECT_EQ(g_calls[3].substr(1), ":OnDestroy");
}

class Phased : public Component {
 public:
  std::vector<char> seen;
  void Update() override { seen.push_back('U'); }
  void LateUpdate() override { seen.push_back('L'); }
  Routine Steps() {
    for (;;) {
      seen.push_back('R');
      co_await NextFrame{};
    }
  }
};

// Routine steps land between Update and LateUpdate, once a frame.
TEST_F(BehaviourFixture, RoutinesResumeAfterUpdateAndBeforeLateUpdate) {
  Phased* p = scene.Create("p")->AddComponent<Phased>();
  Frame();
  p->seen.clear();
  p->StartRoutine(p->Steps());
  Frame();
  Frame();
  EXPECT_EQ(std::string(p->seen.begin(), p->seen.end()), "RURLURL");
}

// A zero frame must not poison integer maths; a slow frame is not trimmed to 0.1 s.
TEST_F(BehaviourFixture, FrameTimeMayBeZeroOrLongAndOnlyStallsAreCapped) {
  Time::Advance(0.0f, 0.0);
  EXPECT_EQ(Time::deltaTime, 0.0f);
  EXPECT_EQ(math::FloorToInt(1.0 / Time::deltaTime), INT_MIN);
  Time::Advance(0.25f, 0.25);
  EXPECT_FLOAT_EQ(Time::deltaTime, 0.25f);
  Time::Advance(5.0f, 5.25);
  EXPECT_FLOAT_EQ(Time::deltaTime, Time::maximumDeltaTime);
  Time::timeScale = 0;
  Time::Advance(0.1f, 5.35);
  EXPECT_EQ(Time::deltaTime, 0.0f);
  EXPECT_FLOAT_EQ(Time::unscaledDeltaTime, 0.1f);
}

}  // namespace
