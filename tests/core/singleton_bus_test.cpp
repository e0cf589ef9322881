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

TEST_F(CoreFixture, InstanceCreatesObjectNamedAfterType) {
  TestManager* m = TestManager::instance();
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->gameObject()->name(), "(anonymous namespace)::TestManager");
  EXPECT_TRUE(TestManager::IsInstance());
}

TEST_F(CoreFixture, AfterQuitNoCreationAndErrorLine) {
  TestManager::instance();
  scene.Quit();
  std::string seen;
  int tok = eng::Log::Subscribe([&](const std::string& m, const std::string&, eng::LogKind k) {
    if (k == eng::LogKind::Error) seen = m;
  });
  EXPECT_EQ(TestManager::instance(), nullptr);
  eng::Log::Unsubscribe(tok);
  EXPECT_EQ(seen.rfind("SceneSingleton Instance Init ERROR - ", 0), 0u);
}

TEST_F(CoreFixture, BusReachesListenerAddedDuringBroadcastAndSkipsDeadOwners) {
  auto* bus = GameMessageProcess::instance();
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
  auto* bus = GameMessageProcess::instance();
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
