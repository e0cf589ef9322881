// Per-frame engine overhead: the Update pass over many components, a whole
// frame, and the render collection of a farm's worth of primitives (null backend).
#include <benchmark/benchmark.h>

#include <memory>

#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"

using namespace eng;

namespace {

struct Tick : Component {
  int n = 0;
  void Update() override { ++n; }
};

void BuildTickers(Scene& s, int count, int perObject) {
  for (int i = 0; i < count / perObject; ++i) {
    GameObject* go = s.Create("t");
    for (int k = 0; k < perObject; ++k) go->AddComponent<Tick>();
  }
}

// The scene's Update pass alone; the rate counter reads as time per Update call.
void BM_UpdatePass(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Scene s;
  Scene::SetActive(&s);
  BuildTickers(s, count, 1);
  s.RunUpdate();  // Start hooks out of the way
  for (auto _ : state) s.RunUpdate();
  state.counters["per_update"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Scene::SetActive(nullptr);
}
BENCHMARK(BM_UpdatePass)->Arg(10000);

// A whole frame (all phases, no systems) with 10,000 updating components.
void BM_FrameWithUpdates(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  Scene s;
  Scene::SetActive(&s);
  Time::Reset();
  FrameLoop loop(s);
  BuildTickers(s, count, 1);
  double now = 0;
  for (auto _ : state) {
    now += 1.0 / 60;
    loop.Frame(1.0f / 60, now);
  }
  state.counters["per_update"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Scene::SetActive(nullptr);
}
BENCHMARK(BM_FrameWithUpdates)->Arg(10000);

// Collecting and batching 2,000 renderers; static ones reuse their matrices,
// `moving` of them get a new pose every frame.
void BM_RenderCollect(benchmark::State& state) {
  const int count = 2000;
  const int moving = static_cast<int>(state.range(0));
  Scene s;
  Scene::SetActive(&s);
  Screen::width = 1080;
  Screen::height = 1920;
  auto* rs = s.AddSystem(std::make_unique<RenderSystem>(s, std::make_unique<NullBackend>()));
  GameObject* cam = s.Create("cam");
  cam->AddComponent<Camera>();
  cam->transform()->setPosition(Vec3(0, 20, -20));
  cam->transform()->LookAt(Vec3(0));
  std::vector<Transform*> movers;
  for (int i = 0; i < count; ++i) {
    GameObject* go = s.Create("r");
    go->transform()->setPosition(Vec3(static_cast<float>(i % 50), 0.5f, static_cast<float>(i / 50)));
    MeshShape shape = (i % 3 == 0) ? MeshShape::Box(Vec3(0.8f)) : (i % 3 == 1) ? MeshShape::Sphere(0.4f) : MeshShape::Capsule(0.3f, 1.2f);
    go->AddComponent<MeshRenderer>(shape, Color::Hex(0x88aa55));
    if (static_cast<int>(movers.size()) < moving) movers.push_back(go->transform());
  }
  float t = 0;
  for (auto _ : state) {
    t += 0.01f;
    for (Transform* m : movers) m->setLocalPosition(m->localPosition() + Vec3(0, std::sin(t) * 0.001f, 0));
    rs->Render();
  }
  state.counters["renderers"] = rs->stats().renderers;
  state.counters["draw_calls"] = rs->stats().drawCalls;
  state.counters["per_renderer"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  Scene::SetActive(nullptr);
}
BENCHMARK(BM_RenderCollect)->Arg(0)->Arg(200)->Arg(2000);

}  // namespace

BENCHMARK_MAIN();
