#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "support/scene_loop_test.h"

using namespace eng;

namespace {

int g_alive = 0;  // Good components constructed and not yet destroyed

struct Good : Component {
  int hits = 0;
  int awakes = 0;
  std::string note;
  Ref<GameObject> part;
  Good() { ++g_alive; }
  ~Good() override { --g_alive; }
  void Awake() override { ++awakes; }
  void Update() override { ++hits; }
};
struct Extra : Component {};

// A good: a root with its component and two parts, the second with a child.
void BuildGood(GameObject& root) {
  Good* g = root.AddComponent<Good>();
  GameObject* a = root.scene()->Create("A", &root);
  a->transform()->setLocalPosition(Vec3(0, 1, 0));
  GameObject* b = root.scene()->Create("B", &root);
  root.scene()->Create("B1", b);
  g->part = a;
}

struct RecycleFixture : farm::test::SceneLoopTest {
  void SetUp() override {
    SceneLoopTest::SetUp();
    PrefabRegistry::Register("Prefab\\Test\\Good", BuildGood, true);
  }
  GameObject* Make(Transform* parent = nullptr) { return PrefabRegistry::Instantiate(scene, "Prefab/Test/Good", parent); }
};

TEST_F(RecycleFixture, ARecycledCopyIsTheOldStorageWithFreshHandlesAndNewState) {
  GameObject* parent = scene.Create("pen");
  GameObject* first = Make();
  Good* good = first->GetComponent<Good>();
  Frame();
  ASSERT_EQ(good->hits, 1);
  // Its life changes everything a builder sets or a new object has.
  good->note = "a long note that does not fit in a small string";
  first->set_tag("Loose");
  first->set_layer(5);
  first->transform()->setLocalScale(Vec3(3));
  first->transform()->setLocalPosition(Vec3(7, 0, 0));
  first->GetComponent<Good>()->part->transform()->setLocalPosition(Vec3(9));
  first->transform()->GetChild(1)->gameObject()->SetActive(false);
  const int oldId = first->GetInstanceID();
  Ref<GameObject> oldRoot(first), oldPart(first->transform()->GetChild(0)->gameObject());
  Ref<Good> oldGood(good);

  Destroy(first);
  Frame();
  EXPECT_EQ(scene.recycledCount(), 1u);
  const size_t countDead = scene.objectCount();

  GameObject* again = Make(parent->transform());
  ASSERT_EQ(again, first);  // the same storage
  EXPECT_EQ(scene.recycledCount(), 0u);
  EXPECT_EQ(scene.objectCount(), countDead + 4);
  EXPECT_FALSE(oldRoot);
  EXPECT_FALSE(oldPart);
  EXPECT_FALSE(oldGood);
  EXPECT_NE(again->GetInstanceID(), oldId);

  Good* fresh = again->GetComponent<Good>();
  ASSERT_NE(fresh, nullptr);
  EXPECT_EQ(fresh->hits, 0);
  EXPECT_EQ(fresh->awakes, 1);
  EXPECT_TRUE(fresh->note.empty());
  EXPECT_EQ(again->name(), "Good");
  EXPECT_EQ(again->prefabPath(), "Prefab/Test/Good");
  EXPECT_EQ(again->tag(), "");
  EXPECT_EQ(again->layer(), 0);
  EXPECT_EQ(again->transform()->parent(), parent->transform());
  EXPECT_EQ(again->transform()->localScale(), Vec3(1));
  EXPECT_EQ(again->transform()->localPosition(), Vec3(0));
  ASSERT_EQ(again->transform()->childCount(), 2);
  EXPECT_TRUE(again->transform()->GetChild(1)->gameObject()->activeInHierarchy());
  EXPECT_EQ(fresh->part.get(), again->transform()->GetChild(0)->gameObject());
  EXPECT_EQ(fresh->part->transform()->localPosition(), Vec3(0, 1, 0));
  EXPECT_EQ(again->transform()->GetChild(1)->childCount(), 1);
  // Live again: it updates, and dies and comes back as before.
  Frame();
  EXPECT_EQ(fresh->hits, 1);
  Ref<Good> freshRef(fresh);
  DestroyImmediate(again);
  EXPECT_FALSE(freshRef);
  Frame();
  EXPECT_EQ(Make(), first);
}

TEST_F(RecycleFixture, WhatItGainedOrLostInItsLifeIsUndoneOnReuse) {
  GameObject* go = Make();
  go->AddComponent<Extra>();
  scene.Create("Gained", go);
  DestroyImmediate(go->GetComponent<Good>());  // the builder's own component, gone
  scene.Create("Deep", go->transform()->GetChild(1)->GetChild(0)->gameObject());
  Destroy(go);
  Frame();

  GameObject* again = Make();
  ASSERT_EQ(again, go);
  EXPECT_EQ(again->components().size(), 1u);
  EXPECT_NE(again->GetComponent<Good>(), nullptr);
  EXPECT_EQ(again->GetComponent<Extra>(), nullptr);
  ASSERT_EQ(again->transform()->childCount(), 2);
  EXPECT_EQ(again->transform()->GetChild(1)->GetChild(0)->childCount(), 0);
  EXPECT_EQ(again->transform()->Find("Gained"), nullptr);
  Frame();
  EXPECT_EQ(again->GetComponent<Good>()->hits, 1);
}

TEST_F(RecycleFixture, OnlyRecycledPrefabsAreKeptAndTheSceneFreesWhatItKeeps) {
  PrefabRegistry::Register("Prefab\\Test\\Plain", BuildGood);
  {
    Scene other;
    GameObject* plain = PrefabRegistry::Instantiate(other, "Prefab/Test/Plain");
    GameObject* kept = PrefabRegistry::Instantiate(other, "Prefab/Test/Good");
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(kept, nullptr);
    EXPECT_EQ(g_alive, 2);
    other.DestroyImmediate(plain);
    other.DestroyImmediate(kept);
    other.RunEndOfFrame();
    EXPECT_EQ(other.recycledCount(), 1u);
    EXPECT_EQ(g_alive, 1);  // the kept one's component waits for reuse
    EXPECT_EQ(other.objectCount(), 0u);
  }
  EXPECT_EQ(g_alive, 0);
}

}  // namespace
