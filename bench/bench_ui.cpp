// The UI's frame cost: layout and batching of a 500-node screen holding 2,000
// glyphs (100 list rows of a panel, an icon, two labels and a button), steady
// and with a fifth of the labels changing every frame; and hit testing.
// Target: well under 1 ms of CPU per frame. "allocs" counts heap allocations
// per frame in steady state (should be 0).
#include <benchmark/benchmark.h>

#include <string>

#include "alloc_counter.h"
#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"


using namespace eng;

namespace {

// Times UI frames and hit tests on one large synthetic screen. Screen500 builds the canvas, a grid
// of rows and their children, and keeps pointers to the amount labels so a benchmark can change
// them later. The frame benchmarks call the UI system's AfterLateUpdate directly, once per pass,
// then hand their allocation count to Report, which adds the system's own statistics. The hit test
// only casts points at the finished screen.
struct Screen500 {
  Scene scene;
  UISystem* ui = nullptr;
  std::vector<Text*> amounts;
  int nodes = 0;

  Screen500() {
    Screen::width = 1080;
    Screen::height = 1920;
    Scene::SetActive(&scene);
    ui = scene.AddSystem(std::make_unique<UISystem>(scene));
    RectTransform* root = ui->CreateCanvas("Canvas")->GetComponent<RectTransform>();
    RectTransform* list = NewUINode(scene, "List", root);
    list->Stretch(20, 20, 20, 20);
    GridLayout* grid = list->gameObject()->AddComponent<GridLayout>();
    grid->cellSize = Vec2(340, 90);
    grid->spacing = Vec2(10, 4);
    grid->constraint = GridLayout::Constraint::FixedColumnCount;
    // Three cells and two gaps take 3 * 340 + 2 * 10 = 1040, which is the 1080 width less both
    // margins of 20.
    grid->constraintCount = 3;
    for (int i = 0; i < 100; ++i) {
      RectTransform* row = NewUINode(scene, "Row", list);
      Image* panel = row->gameObject()->AddComponent<Image>();
      panel->sprite = "panel";
      panel->type = Image::Type::Sliced;
      RectTransform* icon = NewUINode(scene, "Icon", row);
      icon->anchorMin = icon->anchorMax = Vec2(0, 0.5f);
      icon->anchoredPosition = Vec2(45, 0);
      icon->sizeDelta = Vec2(70, 70);
      icon->gameObject()->AddComponent<Image>()->sprite = i % 2 ? "star" : "heart";
      RectTransform* name = NewUINode(scene, "Name", row);
      name->Stretch(90, 40, 120, 0);
      Text* t = name->gameObject()->AddComponent<Text>();
      t->text = i % 3 ? "Egg basket x2" : "골드 상자 열기 보상";  // 11 or 8 glyphs
      t->fontSize = 30;
      RectTransform* amount = NewUINode(scene, "Amount", row);
      amount->Stretch(90, 0, 120, 45);
      Text* a = amount->gameObject()->AddComponent<Text>();
      // Ten glyphs without the space. With 66 names of 11 and 34 of 8, the 100 rows come to 1000 +
      // 726 + 272 = 1998 glyphs.
      a->text = "12.34K gold";
      a->fontSize = 30;
      amounts.push_back(a);
      RectTransform* btn = NewUINode(scene, "Buy", row);
      btn->anchorMin = btn->anchorMax = Vec2(1, 0.5f);
      btn->anchoredPosition = Vec2(-55, 0);
      btn->sizeDelta = Vec2(100, 70);
      btn->gameObject()->AddComponent<Image>()->color = Color::Hex(0x4caf50);
      btn->gameObject()->AddComponent<Button>();
    }
    // Two untimed passes keep the cost of the first frames out of the loops, and the node count is
    // read after them.
    ui->AfterLateUpdate();
    ui->AfterLateUpdate();
    nodes = ui->stats().nodes;
  }
  ~Screen500() { Scene::SetActive(nullptr); }
};

void Report(benchmark::State& st, const Screen500& s, long allocs) {
  st.counters["nodes"] = s.nodes;
  st.counters["glyphs"] = s.ui->stats().glyphs;
  st.counters["draw_calls"] = s.ui->stats().batches;
  st.counters["vertices"] = s.ui->stats().vertices;
  st.counters["allocs"] = benchmark::Counter(static_cast<double>(allocs), benchmark::Counter::kAvgIterations);
}

void BM_UILayoutAndBatchSteady(benchmark::State& st) {
  Screen500 s;
  // Read after the screen is built, so its set-up allocations are left out. The closing count is
  // taken before Report's body runs, which leaves out the counters' own.
  long before = farm::bench::Allocations();
  for (auto _ : st) {
    s.ui->AfterLateUpdate();
    benchmark::DoNotOptimize(s.ui->drawList().mesh.vertices.data());
  }
  Report(st, s, farm::bench::Allocations() - before);
}
BENCHMARK(BM_UILayoutAndBatchSteady)->Unit(benchmark::kMicrosecond);

void BM_UILayoutAndBatchCountersChanging(benchmark::State& st) {
  Screen500 s;
  const char* values[] = {"12.34K gold", "12.35K gold", "9.99M gold", "1,234 gold"};
  int frame = 0;
  long before = farm::bench::Allocations();
  for (auto _ : st) {
    ++frame;
    // Touches labels 0, 5, 10 up to 95, which is 20 of the 100. The index moves on by one each
    // frame, so a touched label never gets the same text twice running.
    for (size_t i = 0; i < s.amounts.size(); i += 5) s.amounts[i]->text = values[(frame + static_cast<int>(i)) % 4];
    s.ui->AfterLateUpdate();
    benchmark::DoNotOptimize(s.ui->drawList().mesh.vertices.data());
  }
  Report(st, s, farm::bench::Allocations() - before);
}
BENCHMARK(BM_UILayoutAndBatchCountersChanging)->Unit(benchmark::kMicrosecond);

void BM_UIHitTest(benchmark::State& st) {
  Screen500 s;
  float y = 0;
  for (auto _ : st) {
    // Walks down the middle of the screen in steps of 37, up to 1924, then starts again at 0.
    y = y > 1900 ? 0 : y + 37;
    benchmark::DoNotOptimize(s.ui->Raycast(Vec2(540, y)));
  }
  st.counters["targets"] = s.ui->stats().raycastTargets;
}
BENCHMARK(BM_UIHitTest)->Unit(benchmark::kNanosecond);

}  // namespace

BENCHMARK_MAIN();
