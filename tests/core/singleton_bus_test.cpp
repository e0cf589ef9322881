#include <gtest/gtest.h>

#include "core/game_message_process.h"
#include "core/scene_singleton.h"
#include "platform/core/frame_loop.h"

using namespace farm;

namespace {

class TestManager : public SceneSingleton<TestManager> {};

struct CoreFixture : ::testing::Test {
  eng::Scene scene;
  void SetUp() override {
    eng::Scene::SetActive(&scene);
    TestManager::ResetForNewRun();
    GameMessageProcess::ResetForNewRun();
  }
};

TEST_F(CoreFixture, SecondInstanceDestroysItselfAndFirstStays) {
  auto* a = scene.Create("a")->AddComponent<TestManager>();
  eng::Ref<eng::GameObject> b(scene.Create("b"));
  b->AddComponent<TestManager>();
  EXPECT_FALSE(b);
  EXPECT_EQ(TestManager::instance(), a);
}

// Only Create makes a manager; a look-up never does.
TEST_F(CoreFixture, LookUpsNeverCreateAndCreateNamesTheObjectAfterTheType) {
  std::string seen;
  int tok = eng::Log::Subscribe([&](const std::string& m, const std::string&, eng::LogKind k) {
    if (k == eng::LogKind::Error) seen = m;
  });
  EXPECT_EQ(TestManager::Find(), nullptr);
  EXPECT_TRUE(seen.empty()) << "Find is silent";
  EXPECT_EQ(TestManager::instance(), nullptr);
  EXPECT_EQ(seen.rfind("SceneSingleton Instance Init ERROR - ", 0), 0u) << "a missing manager is an error";
  EXPECT_EQ(scene.FindObjectOfType<TestManager>(), nullptr);
  eng::Log::Unsubscribe(tok);

  TestManager* m = TestManager::Create();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject()->name(), "(anonymous namespace)::TestManager");
  EXPECT_EQ(TestManager::instance(), m);
  EXPECT_EQ(TestManager::Create(), m) << "a second Create finds the first";
}

TEST_F(CoreFixture, AfterQuitNoCreationAndErrorLine) {
  TestManager::Create();
  scene.Quit();
  std::string seen;
  int tok = eng::Log::Subscribe([&](const std::string& m, const std::string&, eng::LogKind k) {
    if (k == eng::LogKind::Error) seen = m;
  });
  EXPECT_EQ(TestManager::Create(), nullptr);
  eng::Log::Unsubscribe(tok);
  EXPECT_EQ(seen.rfind("SceneSingleton Instance Init ERROR - ", 0), 0u);
}

// A lasting manager made inside a build scope (as prefab builders do) is found
// at once, and its first-time work runs exactly once when the scope ends.
class CountingImmortal : public Immortal<CountingImmortal> {
 public:
  static inline int inits = 0;
  void OnInit() override { ++inits; }
};

TEST_F(CoreFixture, ImmortalMadeInsideABuildScopeInitialisesOnce) {
  CountingImmortal::ResetForNewRun();
  CountingImmortal::inits = 0;
  {
    eng::Scene::BuildScope build(scene);
    CountingImmortal* made = CountingImmortal::Create();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(CountingImmortal::Find(), made);
    EXPECT_EQ(CountingImmortal::inits, 1);
  }
  EXPECT_EQ(CountingImmortal::inits, 1) << "Awake at the scope's end does not run it again";
  // Placed by hand and reached first through a look-up: the same, once.
  CountingImmortal::ResetForNewRun();
  CountingImmortal::inits = 0;
  {
    eng::Scene::BuildScope build(scene);
    scene.Create("placed")->AddComponent<CountingImmortal>();
  }
  EXPECT_EQ(CountingImmortal::inits, 1);
  EXPECT_NE(CountingImmortal::instance(), nullptr);
  EXPECT_EQ(CountingImmortal::inits, 1);
  CountingImmortal::ResetForNewRun();
}

TEST_F(CoreFixture, BusReachesListenerAddedDuringBroadcastAndSkipsDeadOwners) {
  auto* bus = GameMessageProcess::Create();
  std::vector<std::string> calls;
  eng::GameObject* owner = scene.Create("owner");
  bus->AddListener([&](const GameMessage&) { calls.push_back("dead"); }, owner);
  bus->AddListener([&](const GameMessage& m) {
    calls.push_back("first");
    if (calls.size() < 3) bus->AddListener([&](const GameMessage&) { calls.push_back("late"); });
  });
  eng::DestroyImmediate(owner);
  GameMessage m;
  m.messageID = MessageDefine::UpdateGold;
  bus->ProcessMessage(m);
  EXPECT_EQ(calls, (std::vector<std::string>{"first", "late"}));
  EXPECT_EQ(bus->listenerCount(), 2u);
}

TEST_F(CoreFixture, NestedBroadcastCompletesBeforeOuterContinues) {
  auto* bus = GameMessageProcess::Create();
  std::vector<int> order;
  bus->AddListener([&](const GameMessage& m) {
    order.push_back(static_cast<int>(m.messageID) * 10 + 1);
    if (m.messageID == MessageDefine::AddAnimal) GameMessageProcess::Send(MessageDefine::UpdateGold);
  });
  bus->AddListener([&](const GameMessage& m) { order.push_back(static_cast<int>(m.messageID) * 10 + 2); });
  GameMessageProcess::Send(MessageDefine::AddAnimal);
  EXPECT_EQ(order, (std::vector<int>{11, 21, 22, 12}));
}

}  // namespace
