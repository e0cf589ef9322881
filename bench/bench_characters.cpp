// The farmer's share of a frame: walking by the stick through the mover, and a
// whole headless frame of the shipped farm while the bot plays it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "autoplay/autoplay.h"
#include "bench_farm.h"
#include "characters/player.h"
#include "characters/player_look.h"
#include "core/game_manager.h"
#include "game/game_startup.h"
#include "core/scene_singleton.h"
#include "data/table_data_manager.h"
#include "game/farm_game.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/physics/collider.h"
#include "platform/physics/physics_world.h"
#include "platform/time/time.h"
#include "presentation/camera_controller.h"
#include "stage/scene_loader.h"

namespace {


// One farmer circling among a field of solid boxes, the camera following.
void BM_FarmerWalkFrame(benchmark::State& state) {
  const int boxes = static_cast<int>(state.range(0));
  eng::Time::Reset();
  eng::Input::Reset();
  eng::Scene scene;
  eng::Scene::SetActive(&scene);
  scene.AddSystem(std::make_unique<eng::PhysicsWorld>());
  for (int i = 0; i < boxes; ++i) {
    eng::GameObject* b = scene.Create("Box");
    b->transform()->setPosition(eng::Vec3((i % 20) * 3.0f - 30, 1, (i / 20) * 3.0f - 30));
    b->AddComponent<eng::BoxCollider>()->set_size(eng::Vec3(1, 2, 1));
  }
  farm::Player* p = farm::CreatePlayer(scene);
  farm::CreateGameCamera(scene, p);
  eng::FrameLoop loop(scene);
  double now = 0;
  int frame = 0;
  for (auto _ : state) {
    const float a = static_cast<float>(frame++) * 0.01f;
    eng::Input::SetJoystickOverride(true, eng::Vec2(std::sin(a), std::cos(a)));
    now += 1.0 / 60.0;
    loop.Frame(1.0f / 60.0f, now);
  }
  eng::Input::Reset();
  scene.Quit();
  eng::Scene::SetActive(nullptr);
  farm::ResetAllSingletonsForNewRun();
}
BENCHMARK(BM_FarmerWalkFrame)->Arg(0)->Arg(400)->Unit(benchmark::kMicrosecond);

// The shipped farm after start-up with the bot playing: a whole frame.
void BM_ShippedFarmBotFrame(benchmark::State& state) {
  farm::bench::BenchFarmOptions o;
  o.autoplay = true;
  farm::bench::BenchFarm f("bot", std::move(o));
  if (!f.ok()) {
    state.SkipWithError(f.error.c_str());
    return;
  }
  farm::GameStartup::OnGameStart();
  f.Run(30);  // past the start-up and the first purchases
  for (auto _ : state) f.Frame();
}
BENCHMARK(BM_ShippedFarmBotFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
