// The UI drawn by GL (desktop 3.3 core and ES 3.0) into the render system's
// overlay, checked by pixel regions. Runs under a display, Xvfb or SDL's
// offscreen driver; skipped when no GL context can be made. The desktop run
// writes the picture to <build>/ui_test_screen.png.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/png_writer.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/dev_overlay.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "ui/game_icons.h"
#include "support/gl_driver.h"

using namespace eng;

namespace {

constexpr int kW = 540, kH = 960;
const Color kBackground = Color::Hex(0x20303c);
const Color kDial = Color::Hex(0x101418);
const Color kFill = Color::Hex(0x40e070);

class UIScreenshot : public ::testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<FrameLoop> loop;
  RenderSystem* rs = nullptr;
  UISystem* ui = nullptr;
  std::vector<uint8_t> px;
  int w = 0, h = 0;
  double now = 0;

  void SetUp() override {
    if (!std::getenv("DISPLAY") && !std::getenv("SDL_VIDEODRIVER")) setenv("SDL_VIDEODRIVER", "offscreen", 1);
    GlWindow::Options o;
    o.width = kW;
    o.height = kH;
    o.hidden = true;
    o.resizable = false;
    o.vsync = false;
    o.es = GetParam();
    std::string err;
    window = GlWindow::Create(o, &err);
    if (!window) GTEST_SKIP() << "no GL context: " << err;
    farm::test::PinGlDriver();
    auto backend = GlBackend::Create(o.es, &err);
    ASSERT_TRUE(backend) << err;
    Screen::width = kW;
    Screen::height = kH;
    Time::Reset();
    Input::Reset();
    scene = std::make_unique<Scene>();
    Scene::SetActive(scene.get());
    loop = std::make_unique<FrameLoop>(*scene);
    rs = scene->AddSystem(std::make_unique<RenderSystem>(*scene, std::move(backend)));
    scene->AddSystem(std::make_unique<InputSystem>());
    ui = scene->AddSystem(std::make_unique<UISystem>(*scene));
    ui->AttachTo(*rs);
  }
  void TearDown() override {
    if (!window) return;
    DevOverlay::Get().Shutdown();
    scene.reset();  // GL objects go while the context is alive
    Scene::SetActive(nullptr);
    window.reset();
  }
  void Frame() {
    now += 1.0 / 60.0;
    loop->Frame(1.0f / 60.0f, now);
  }
  void Grab() { ASSERT_TRUE(rs->backend()->ReadPixels(px, w, h)); }
  Color At(Vec2 p) const {
    const int x = std::clamp(static_cast<int>(p.x), 0, w - 1), y = std::clamp(static_cast<int>(p.y), 0, h - 1);
    const uint8_t* q = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return Color(q[0] / 255.0f, q[1] / 255.0f, q[2] / 255.0f);
  }
  static float Diff(Color a, Color b) { return std::fabs(a.r - b.r) + std::fabs(a.g - b.g) + std::fabs(a.b - b.b); }
  // Pixels in a screen rectangle that are far from a colour.
  int CountUnlike(const UIRect& r, Color c) const {
    int n = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        if (Diff(At(Vec2(x, y)), c) > 0.5f) ++n;
    return n;
  }

  RectTransform* Node(const char* name, RectTransform* parent, Vec2 anchor, Vec2 pos, Vec2 size) {
    RectTransform* rt = NewUINode(*scene, name, parent);
    rt->anchorMin = rt->anchorMax = anchor;
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  Text* Label(const char* name, RectTransform* parent, Vec2 pos, const char* text, const char* font) {
    RectTransform* rt = Node(name, parent, Vec2(0.5f, 1), pos, Vec2(600, 110));
    Text* t = rt->gameObject()->AddComponent<Text>();
    t->text = text;
    t->font = font;
    t->fontSize = 84;
    t->alignment = TextAnchor::MiddleCenter;
    t->color = Color(1, 1, 1);
    return t;
  }
};

TEST_P(UIScreenshot, TextFillAndButtonAreWhereTheLayoutPutThem) {
  farm::RegisterGameIcons();
  RectTransform* root = ui->CreateCanvas("Canvas")->GetComponent<RectTransform>();
  RectTransform* bg = NewUINode(*scene, "Background", root);
  bg->Stretch();
  bg->gameObject()->AddComponent<Image>()->color = kBackground;

  Text* lv = Label("Level", root, Vec2(0, -120), "Lv.12", "sans");
  Text* gold = Label("Gold", root, Vec2(0, -260), "<color=#ffd23f>12.34K</color>", "sans");
  Text* ko = Label("Korean", root, Vec2(0, -400), "골드", "sans-ko");

  RectTransform* dial = Node("Dial", root, Vec2(0.5f, 0.5f), Vec2(0, 60), Vec2(400, 400));
  dial->gameObject()->AddComponent<Image>()->color = kDial;
  RectTransform* fillRt = Node("Fill", dial, Vec2(0.5f, 0.5f), Vec2(0), Vec2(400, 400));
  Image* fill = fillRt->gameObject()->AddComponent<Image>();
  fill->color = kFill;
  fill->type = Image::Type::Filled;
  fill->fillMethod = Image::FillMethod::Radial360;
  fill->fillOrigin = Image::FillOrigin::Top;
  fill->fillAmount = 0.25f;

  RectTransform* btnRt = Node("Button", root, Vec2(0.5f, 0), Vec2(0, 300), Vec2(520, 160));
  Image* btnImg = btnRt->gameObject()->AddComponent<Image>();
  btnImg->sprite = "panel";
  btnImg->type = Image::Type::Sliced;
  btnImg->color = Color::Hex(0xf0a020);
  btnRt->gameObject()->AddComponent<Button>();
  Text* btnLabel = Label("Label", btnRt, Vec2(0), "OK", "sans");
  btnLabel->rectTransform()->Stretch();
  RectTransform* coin = Node("Coin", btnRt, Vec2(0, 0.5f), Vec2(80, 0), Vec2(100, 100));
  coin->gameObject()->AddComponent<Image>()->sprite = "coin";

  // A shelf of the pictures, the game's beside the built-in ones (not checked;
  // it shows the atlas).
  const char* icons[] = {"coin", "gem", "feed", "lock", "arrow", "check", "star", "heart", "egg",
                         "milk", "wool", "bread", "cheese", "chicken", "cow", "pig", "sheep", "emoji_smile",
                         "emoji_laugh", "emoji_love", "emoji_sad", "emoji_angry", "emoji_surprise", "emoji_music"};
  for (int i = 0; i < 24; ++i) {
    const float x = -480 + 120 * static_cast<float>(i % 9) + (i >= 18 ? 180 : 0);
    const float y = 700 - 120 * static_cast<float>(i / 9);
    RectTransform* icon = Node(icons[i], root, Vec2(0.5f, 0), Vec2(x, y), Vec2(100, 100));
    icon->gameObject()->AddComponent<Image>()->sprite = icons[i];
  }

  bool devDrawn = false;
  const bool desktop = !GetParam();
  if (desktop) {
    ASSERT_TRUE(DevOverlay::Get().InitWindow(window->sdl(), nullptr));
    DevOverlay::Get().AttachTo(*rs);
    DevOverlay::Get().AddWindow("Developer", [&devDrawn] { devDrawn = true; });
  }

  Frame();
  Frame();
  Grab();
  ASSERT_EQ(w, kW);
  ASSERT_EQ(h, kH);
  // The whole UI went out in one draw call.
  ASSERT_NE(ui->renderer(), nullptr);
  EXPECT_EQ(ui->renderer()->drawCalls(), 1);

  // Glyph pixels inside each text box, and background around them.
  for (Text* t : {lv, gold, ko}) {
    const UIRect r = t->rectTransform()->screenBounds();
    const int ink = CountUnlike(r, kBackground);
    EXPECT_GT(ink, 300) << t->text;
    EXPECT_LT(ink, static_cast<int>(r.w * r.h * 0.6f)) << t->text;
  }
  // The gold amount is drawn in its tag's colour.
  {
    const UIRect r = gold->rectTransform()->screenBounds();
    int yellow = 0;
    for (int y = static_cast<int>(r.y); y < static_cast<int>(r.yMax()); ++y)
      for (int x = static_cast<int>(r.x); x < static_cast<int>(r.xMax()); ++x)
        if (Diff(At(Vec2(x, y)), Color::Hex(0xffd23f)) < 0.25f) ++yellow;
    EXPECT_GT(yellow, 200);
  }
  // The quarter from twelve to three o'clock is filled, the other three are not.
  const UIRect d = dial->screenBounds();
  const Vec2 c = d.center();
  const float q = d.w * 0.25f;
  EXPECT_LT(Diff(At(c + Vec2(q, -q)), kFill), 0.1f);   // upper right (screen y grows down)
  EXPECT_LT(Diff(At(c + Vec2(-q, -q)), kDial), 0.1f);  // upper left
  EXPECT_LT(Diff(At(c + Vec2(-q, q)), kDial), 0.1f);   // lower left
  EXPECT_LT(Diff(At(c + Vec2(q, q)), kDial), 0.1f);    // lower right
  // The button's panel is drawn, its rounded corner is not square.
  const UIRect b = btnRt->screenBounds();
  EXPECT_LT(Diff(At(b.center() + Vec2(b.w * 0.3f, 0)), Color::Hex(0xf0a020)), 0.1f);
  EXPECT_LT(Diff(At(Vec2(b.x + 1, b.y + 1)), kBackground), 0.15f);
  // The coin icon sits on the button.
  EXPECT_GT(CountUnlike(coin->screenBounds(), Color::Hex(0xf0a020)), 300);

  if (desktop) {
    WritePng(std::string(FARM_BINARY_DIR) + "/ui_test_screen.png", w, h, px);
    // The developer overlay is off until toggled, then runs its windows.
    EXPECT_FALSE(devDrawn);
    DevOverlay::Get().SetVisible(true);
    Frame();
    EXPECT_TRUE(devDrawn);
    DevOverlay::Get().SetVisible(false);
  }
}

INSTANTIATE_TEST_SUITE_P(Profiles, UIScreenshot, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "GLES3" : "GL33"; });

}  // namespace
