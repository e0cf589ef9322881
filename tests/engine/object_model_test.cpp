#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "platform/core/game_object.h"
#include "support/scene_loop_test.h"

using namespace eng;

namespace {

std::vector<std::string> g_log;

class Probe : public Component {
 public:
  std::string tag;
  explicit Probe(std::string t = "p") : tag(std::move(t)) {}
  void Awake() override { g_log.push_back(tag + ":Awake"); }
  void OnEnable() override { g_log.push_back(tag + ":OnEnable"); }
  void Start() override { g_log.push_back(tag + ":Start"); }
  void Update() override { g_log.push_back(tag + ":Update"); }
  void LateUpdate() override { g_log.push_back(tag + ":LateUpdate"); }
  void OnDisable() override { g_log.push_back(tag + ":OnDisable"); }
  void OnDestroy() override { g_log.push_back(tag + ":OnDestroy"); }
};

class Plain : public Component {};

struct SceneFixture : farm::test::SceneLoopTest {
  void SetUp() override {
    SceneLoopTest::SetUp();
    g_log.clear();
  }
};

TEST_F(SceneFixture, HookOrderOverTwoFrames) {
  GameObject* go = scene.Create("a");
  go->AddComponent<Probe>("a");
  Frame();
  Frame();
  std::vector<std::string> want = {"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate", "a:Update", "a:LateUpdate"};
  EXPECT_EQ(g_log, want);
}

TEST_F(SceneFixture, InactiveObjectDefersAwakeUntilActivated) {
  GameObject* parent = scene.Create("parent");
  parent->SetActive(false);
  GameObject* child = scene.Create("child", parent);
  child->AddComponent<Probe>("c");
  EXPECT_TRUE(g_log.empty());
  EXPECT_FALSE(child->activeInHierarchy());
  EXPECT_TRUE(child->activeSelf());
  parent->SetActive(true);
  EXPECT_EQ(g_log, (std::vector<std::string>{"c:Awake", "c:OnEnable"}));
  parent->SetActive(false);
  EXPECT_EQ(g_log.back(), "c:OnDisable");
}

TEST_F(SceneFixture, DisabledComponentAwakesButDoesNotUpdate) {
  GameObject* go = scene.Create("a");
  scene.BeginBuild();
  auto* p = go->AddComponent<Probe>("a");
  p->set_enabled(false);
  scene.EndBuild();
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:Awake"}));
  p->set_enabled(true);
  Frame();
  EXPECT_EQ(g_log, (std::vector<std::string>{"a:Awake", "a:OnEnable", "a:Start", "a:Update", "a:LateUpdate"}));
}

TEST_F(SceneFixture, BuildScopeDefersAwakeUntilTreeIsComplete) {
  GameObject* root = nullptr;
  bool sawChild = false;
  struct Looker : Component {
    bool* saw;
    explicit Looker(bool* s) : saw(s) {}
    void Awake() override { *saw = gameObject()->GetComponentInChildren<Plain>() != nullptr; }
  };
  {
    Scene::BuildScope b(scene);
    root = scene.Create("root");
    root->AddComponent<Looker>(&sawChild);
    scene.Create("kid", root)->AddComponent<Plain>();
  }
  EXPECT_TRUE(sawChild);
}

TEST_F(SceneFixture, RefReadsNullAfterEndOfFrameDestroy) {
  GameObject* go = scene.Create("a");
  auto* p = go->AddComponent<Probe>("a");
  Ref<Probe> ref(p);
  Ref<GameObject> goRef(go);
  Destroy(go);
  EXPECT_TRUE(ref);  // alive until the end of the frame
  Frame();
  EXPECT_FALSE(ref);
  EXPECT_FALSE(goRef);
  EXPECT_EQ(g_log.back(), "a:OnDestroy");
}

// The slot table hands a freed slot to the next object; the generation keeps the old handles dead.
TEST_F(SceneFixture, ReusedSlotLeavesTheOldRefNull) {
  GameObject* old = scene.Create("old");
  auto* oldProbe = old->AddComponent<Probe>("old");
  Ref<GameObject> oldRef(old);
  Ref<Probe> oldProbeRef(oldProbe);
  const uint32_t slots[] = {old->refSlot(), oldProbe->refSlot()};
  DestroyImmediate(old);
  Frame();  // the memory goes too, so the new object may even sit at the old address
  GameObject* fresh = scene.Create("fresh");
  auto* freshProbe = fresh->AddComponent<Probe>("fresh");
  const uint32_t reused[] = {fresh->refSlot(), freshProbe->refSlot()};
  ASSERT_TRUE(std::is_permutation(std::begin(reused), std::end(reused), std::begin(slots)))
      << "the new objects did not take the freed slots";
  EXPECT_FALSE(oldRef);
  EXPECT_FALSE(oldProbeRef);
  EXPECT_EQ(oldRef.get(), nullptr);
  EXPECT_EQ(oldProbeRef.get(), nullptr);
  EXPECT_FALSE(oldRef == fresh);
  Ref<Probe> freshRef(freshProbe);
  EXPECT_EQ(freshRef.get(), freshProbe);
  EXPECT_EQ(freshRef->tag, "fresh");
}

// -> and * on a handle that reads null stop the program with the handle's type, in
// every build but Release; get() and the bool test are the questions that may fail.
TEST_F(SceneFixture, CallingThroughADeadOrEmptyRefStopsWithItsType) {
#if ENG_CHECKS
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  GameObject* go = scene.Create("a");
  Ref<Probe> dead(go->AddComponent<Probe>("a"));
  DestroyImmediate(go);
  Ref<Probe> empty;
  ASSERT_EQ(dead.get(), nullptr);
  EXPECT_DEATH((void)dead->tag, "Ref<.*Probe> whose object is gone");
  EXPECT_DEATH((void)(*dead).tag, "Ref<.*Probe> whose object is gone");
  EXPECT_DEATH((void)empty->tag, "empty Ref<.*Probe>");
#else
  GTEST_SKIP() << "engine checks are compiled out of this build";
#endif
}

TEST_F(SceneFixture, DestroyImmediateInsideOwnAwakeIsSafe) {
  struct SelfKiller : Component {
    void Awake() override { DestroyImmediate(gameObject()); }
    void Update() override { ADD_FAILURE() << "updated after destroy"; }
  };
  GameObject* go = scene.Create("k");
  Ref<GameObject> r(go);
  go->AddComponent<SelfKiller>();
  EXPECT_FALSE(r);
  Frame();
  EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(SceneFixture, DestroyDuringUpdateSkipsLaterVictim) {
  struct Killer : Component {
    Ref<GameObject> victim;
    void Update() override {
      if (victim) DestroyImmediate(victim.get());
    }
  };
  GameObject* a = scene.Create("a");
  GameObject* b = scene.Create("b");
  auto* k = a->AddComponent<Killer>();
  b->AddComponent<Probe>("b");
  k->victim = b;
  Frame();
  // b was destroyed before its Update in the same pass.
  for (auto& l : g_log) EXPECT_NE(l, "b:Update");
}

TEST_F(SceneFixture, FindInSceneOrderAndChildren) {
  GameObject* a = scene.Create("a");
  GameObject* a1 = scene.Create("a1", a);
  GameObject* b = scene.Create("b");
  auto* pa1 = a1->AddComponent<Probe>("a1");
  auto* pb = b->AddComponent<Probe>("b");
  EXPECT_EQ(scene.FindObjectOfType<Probe>(), pa1);
  a1->SetActive(false);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(), pb);
  EXPECT_EQ(scene.FindObjectOfType<Probe>(true), pa1);
  EXPECT_EQ(a->GetComponentInChildren<Probe>(), nullptr);
  EXPECT_EQ(a->GetComponentInChildren<Probe>(true), pa1);
  EXPECT_EQ(scene.FindObjectsOfType<Probe>(true).size(), 2u);
}

TEST_F(SceneFixture, ReparentKeepsWorldPose) {
  GameObject* p = scene.Create("p");
  p->transform()->setPosition({10, 0, 0});
  p->transform()->setRotation(math::Euler(0, 90, 0));
  p->transform()->setLocalScale({2, 2, 2});
  GameObject* c = scene.Create("c");
  c->transform()->setPosition({10, 0, 5});
  c->transform()->SetParent(p->transform(), true);
  Vec3 w = c->transform()->position();
  EXPECT_NEAR(w.x, 10, 1e-4);
  EXPECT_NEAR(w.z, 5, 1e-4);
  EXPECT_NEAR(c->transform()->lossyScale().x, 1, 1e-5);
  // forward of the parent (yaw 90) is +x
  EXPECT_NEAR(p->transform()->forward().x, 1, 1e-5);
  c->transform()->SetParent(p->transform(), true);
  GameObject* d = scene.Create("d");
  d->transform()->setLocalPosition({1, 0, 0});
  d->transform()->SetParent(p->transform(), false);
  EXPECT_NEAR(glm::length(d->transform()->localPosition() - Vec3(1, 0, 0)), 0, 1e-6);
}

TEST_F(SceneFixture, EulerRoundTripAndYaw) {
  for (Vec3 e : {Vec3(10, 20, 30), Vec3(0, 270, 0), Vec3(45, 0, 0), Vec3(350, 100, 5)}) {
    Quat q = math::Euler(e);
    Quat q2 = math::Euler(math::EulerAngles(q));
    EXPECT_LT(math::Angle(q, q2), 0.01f) << e.x << "," << e.y << "," << e.z;
  }
  EXPECT_NEAR(math::Yaw(math::Euler(0, 270, 0)), 270, 1e-3);
  EXPECT_NEAR(math::Yaw(math::LookRotation({-1, 0, 0})), 270, 1e-3);
}

// The world rotation is kept with the world matrix: it must follow every change
// above it, however the change was made, as the walk up the parents did.
TEST_F(SceneFixture, WorldRotationFollowsEveryChangeAboveIt) {
  GameObject* a = scene.Create("a");
  GameObject* b = scene.Create("b", a);
  GameObject* c = scene.Create("c", b);
  GameObject* other = scene.Create("other");
  other->transform()->setRotation(math::Euler(0, 0, 40));
  auto walk = [](const Transform* t) {
    Quat r = t->localRotation();
    for (const Transform* p = t->parent(); p; p = p->parent()) r = p->localRotation() * r;
    return r;
  };
  const std::vector<std::pair<const char*, std::function<void()>>> changes = {
      {"child's own turn", [&] { c->transform()->setLocalRotation(math::Euler(10, 0, 0)); }},
      {"grandparent turned", [&] { a->transform()->setRotation(math::Euler(0, 90, 0)); }},
      {"parent turned by euler", [&] { b->transform()->setLocalEulerAngles(Vec3(0, 0, 30)); }},
      {"parent rotated", [&] { b->transform()->Rotate(Vec3(0, 15, 0)); }},
      {"grandparent looks away", [&] { a->transform()->LookAt(Vec3(-3, 2, 1)); }},
      {"world rotation set under parents", [&] { c->transform()->setRotation(math::Euler(5, 60, 0)); }},
      {"re-parented keeping the world", [&] { b->transform()->SetParent(other->transform(), true); }},
      {"re-parented keeping the local", [&] { b->transform()->SetParent(a->transform(), false); }},
      {"detached", [&] { c->transform()->SetParent(nullptr, false); }},
  };
  for (const auto& [what, change] : changes) {
    c->transform()->rotation();  // the cache is warm before each change
    change();
    EXPECT_LT(math::Angle(c->transform()->rotation(), walk(c->transform())), 0.01f) << what;
    EXPECT_LT(math::Angle(b->transform()->rotation(), walk(b->transform())), 0.01f) << what;
  }
  // Setting a world rotation under a turned parent reads back as set.
  c->transform()->SetParent(b->transform(), false);
  const Quat want = math::Euler(20, 200, 10);
  c->transform()->setRotation(want);
  EXPECT_LT(math::Angle(c->transform()->rotation(), want), 0.01f);
}

}  // namespace

// A component can take itself off its per-frame lists and be woken; waking in
// the middle of a pass never runs a hook twice in that pass, and enabling again
// runs every hook.
TEST_F(SceneFixture, SleepingHooksSkipUntilWokenOrEnabledAgain) {
  struct Sleeper : Component {
    int updates = 0, lates = 0;
    void Update() override {
      ++updates;
      SetHookRunning(kHookUpdate, false);
    }
    void LateUpdate() override {
      ++lates;
      SetHookRunning(kHookLateUpdate, false);
    }
  };
  struct Waker : Component {
    Ref<Sleeper> target;
    bool wake = false;
    void Update() override {
      if (wake && target) target->SetHooksRunning(kHookUpdate | kHookLateUpdate);
      wake = false;
    }
  };
  auto frame = [&] { Frame(); };
  GameObject* go = scene.Create("a");
  auto* s = go->AddComponent<Sleeper>();
  auto* w = go->AddComponent<Waker>();  // after the sleeper: wakes it once its Update ran
  w->target = s;
  const size_t busy = scene.updateCount();
  frame();
  EXPECT_EQ(s->updates, 1);
  EXPECT_EQ(s->lates, 1);
  EXPECT_EQ(scene.updateCount(), busy - 1);
  frame();
  EXPECT_EQ(s->updates, 1);
  EXPECT_EQ(s->lates, 1);
  w->wake = true;
  frame();  // woken after its turn in this Update pass: only its LateUpdate runs here
  EXPECT_EQ(s->updates, 1);
  EXPECT_EQ(s->lates, 2);
  frame();
  EXPECT_EQ(s->updates, 2);
  EXPECT_EQ(s->lates, 2);
  s->set_enabled(false);
  s->set_enabled(true);
  frame();
  EXPECT_EQ(s->updates, 3);
  EXPECT_EQ(s->lates, 3);
  go->SetActive(false);
  s->SetHooksRunning(kHookUpdate);  // not live: noted for nothing, enabling again runs all
  go->SetActive(true);
  frame();
  EXPECT_EQ(s->updates, 4);
  EXPECT_EQ(s->lates, 4);
}
