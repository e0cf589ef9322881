#pragma once
// A small headless world for the services: a scene, the store on a temp
// directory, the settings the services read, frames of 1/60 s, and restarts.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "../../tools/event_collector_server.h"
#include "core/game_manager.h"
#include "support/scratch_dir.h"
#include "core/game_message_process.h"
#include "core/game_settings.h"
#include "core/scene_singleton.h"
#include "core/time_manager.h"
#include "game/game_identity.h"
#include "services/ads_config.h"
#include "services/analytics.h"
#include "services/quillmoor_ad_mediation.h"
#include "services/quillmoor_event.h"
#include "services/quillmoor_timer.h"
#include "services/quillmoor_util_ui.h"
#include "platform/core/frame_loop.h"
#include "platform/core/scene.h"
#include "platform/device/app_info.h"
#include "platform/store/key_value_store.h"
#include "platform/time/time.h"

namespace services_test {

inline constexpr const char* kEventKey = "TestEventKey-0123456789abcdefABC";

inline std::string TempDir(const std::string& tag) {
  return farm::test::TempScratchDir("farm-services-" + tag);
}

struct World {
  std::string dir;
  std::unique_ptr<eng::Scene> scene;
  std::unique_ptr<eng::FrameLoop> loop;
  double now = 0;

  explicit World(const std::string& tag) : dir(TempDir(tag)) {
    farm::RegisterGameIdentity();
    farm::GameSettings& s = farm::GameSettings::Main();
    s = farm::GameSettings{};
    s.eventKey = eng::SecretKey(kEventKey);
    eng::AppInfo::Reset();
  }
  ~World() {
    if (scene) Quit();
    farm::GameSettings::Main() = farm::GameSettings{};
    std::filesystem::remove_all(dir);
  }

  // One launch of the game on this data directory.
  void Launch() {
    eng::Time::Reset();
    now = 0;
    scene = std::make_unique<eng::Scene>();
    eng::Scene::SetActive(scene.get());
    std::string err;
    ASSERT_TRUE(eng::KeyValueStore::Main().Open(dir, &err)) << err;
    loop = std::make_unique<eng::FrameLoop>(*scene);
    // The managers the services use, as the game's root makes them.
    farm::GameMessageProcess::Create();
    farm::TimeManager::Create();
    farm::GameManager::Create();
    farm::AdsConfig::Create();
    farm::QuillmoorAdMediation::Create();
    farm::Analytics::Create();
    farm::QuillmoorTimer::Create();
    farm::QuillmoorEvent::Create();
    farm::QuillmoorUtilUI::Create();
  }
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60;
      loop->Frame(1.0f / 60, now);
    }
  }
  void Seconds(double s) { Frames(static_cast<int>(s * 60 + 0.5)); }
  // Orderly exit, as the program does it.
  void Quit() {
    scene->Quit();
    loop.reset();
    eng::KeyValueStore::Main().Close();
    eng::Scene::SetActive(nullptr);
    scene.reset();
    farm::ResetAllSingletonsForNewRun();
  }
};

// The collector on 127.0.0.1 with the test key; Url() is the base URL.
struct Server {
  std::unique_ptr<farm::tools::EventCollector> c;
  int port = 0;

  explicit Server(int fixedPort = 0) { Start(fixedPort); }
  void Start(int fixedPort) {
    c = std::make_unique<farm::tools::EventCollector>(eng::SecretKey(kEventKey));
    std::string err;
    EXPECT_TRUE(c->Start("127.0.0.1", fixedPort, &err)) << err;
    port = c->port();
  }
  // Down: nothing listens on the port any more (connections are refused).
  void Down() {
    c->Stop();
  }
  void Up() { Start(port); }
  std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/"; }
};

}  // namespace services_test
