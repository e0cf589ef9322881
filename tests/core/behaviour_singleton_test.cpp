#include <gtest/gtest.h>

#include "core/scene_singleton.h"
#include "platform/core/game_object.h"

namespace {

class HiddenManager : public farm::SceneSingleton<HiddenManager> {};

// A manager on a hidden object has not registered yet, so lookups skip it.
TEST(SingletonLookup, InstanceOnAHiddenObjectIsNotFound) {
  eng::Scene scene;
  eng::Scene::SetActive(&scene);
  HiddenManager::ResetForNewRun();
  eng::GameObject* hidden = scene.Create("hidden");
  hidden->SetActive(false);
  HiddenManager* parked = hidden->AddComponent<HiddenManager>();
  EXPECT_EQ(HiddenManager::Find(), nullptr);
  HiddenManager* found = HiddenManager::Create();
  ASSERT_NE(found, nullptr);
  EXPECT_NE(found, parked);
  // Shown later, the parked one is the duplicate and goes.
  eng::Ref<eng::GameObject> ref(hidden);
  hidden->SetActive(true);
  EXPECT_FALSE(ref);
  EXPECT_EQ(HiddenManager::instance(), found);
  HiddenManager::ResetForNewRun();
  eng::Scene::SetActive(nullptr);
}

}  // namespace
