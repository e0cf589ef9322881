// Draws through the real GL backend in a hidden window (Xvfb, a display, or
// SDL's offscreen driver) and looks at the pixels. Skipped when no GL context
// can be made.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>

#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/render/camera.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"
#include "support/gl_driver.h"

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>

using namespace eng;

namespace {

using farm::test::PinGlDriver;

struct Rgb {
  int r, g, b;
  int lum() const { return (r * 3 + g * 6 + b) / 10; }
};
int Dist(Rgb a, Rgb b) { return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b); }

class GlRender : public ::testing::TestWithParam<bool> {
 protected:
  std::unique_ptr<GlWindow> window;
  std::unique_ptr<Scene> scene;
  std::unique_ptr<FrameLoop> loop;
  RenderSystem* rs = nullptr;
  std::vector<uint8_t> px;
  int w = 0, h = 0;

  void SetUp() override {
    GlWindow::Options o;
    o.width = 320;
    o.height = 480;
    o.hidden = true;
    o.resizable = false;
    o.vsync = false;
    o.es = GetParam();
    std::string err;
    window = GlWindow::Create(o, &err);
    if (!window) GTEST_SKIP() << "no GL context: " << err;
    PinGlDriver();
    auto backend = GlBackend::Create(o.es, &err);
    // The context exists, so the shaders must build in this profile.
    ASSERT_TRUE(backend) << err;
    Screen::width = 320;
    Screen::height = 480;
    Time::Reset();
    scene = std::make_unique<Scene>();
    Scene::SetActive(scene.get());
    loop = std::make_unique<FrameLoop>(*scene);
    rs = scene->AddSystem(std::make_unique<RenderSystem>(*scene, std::move(backend)));
  }
  void TearDown() override {
    loop.reset();
    scene.reset();  // GL objects go while the context lives
    window.reset();
  }
  MeshRenderer* Add(const MeshShape& s, unsigned rgb, const Vec3& pos) {
    GameObject* go = scene->Create("r");
    go->transform()->setPosition(pos);
    return go->AddComponent<MeshRenderer>(s, Color::Hex(rgb));
  }
  Camera* AddCamera(const Vec3& pos, const Vec3& look, const Vec3& up = Vec3(0, 1, 0)) {
    GameObject* go = scene->Create("cam");
    go->transform()->setPosition(pos);
    go->transform()->LookAt(look, up);
    return go->AddComponent<Camera>();
  }
  void Draw() {
    loop->Frame(1.0f / 60, 0);
    ASSERT_TRUE(rs->backend()->ReadPixels(px, w, h));
    ASSERT_EQ(w, 320);
    ASSERT_EQ(h, 480);
  }
  Rgb At(int x, int y) const {
    const uint8_t* p = &px[(static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)) * 4];
    return {p[0], p[1], p[2]};
  }
  Rgb AtWorld(Camera* cam, const Vec3& p) const {
    Vec3 s = cam->WorldToScreenPoint(p);
    int x = static_cast<int>(s.x), y = static_cast<int>(s.y);
    EXPECT_TRUE(s.z > 0 && x >= 0 && y >= 0 && x < w && y < h) << "off screen: " << s.x << "," << s.y;
    if (!(s.z > 0 && x >= 0 && y >= 0 && x < w && y < h)) return {-1000, -1000, -1000};
    return At(x, y);
  }
};

TEST_P(GlRender, LitSceneIsNotBlank) {
  MeshRenderer* ground = Add(MeshShape::Plane(40, 40), 0x86c25a, Vec3(0));
  ground->set_castShadows(false);
  Add(MeshShape::Box(Vec3(2)), 0xc9503f, Vec3(0, 1, 0));
  Add(MeshShape::Sphere(0.5f), 0xf2d36b, Vec3(-2.2f, 1.2f, -1.5f));
  Camera* cam = AddCamera(Vec3(-3, 5, -7), Vec3(0, 0.5f, 0));
  Draw();
  // Kept next to the build for a human look.
  rs->SaveScreenshot(std::string(FARM_BINARY_DIR) + "/gl_lit_scene_" + (GetParam() ? "es" : "core") + ".png");
  const Color& bg = cam->backgroundColor;
  Rgb sky{static_cast<int>(bg.r * 255 + 0.5f), static_cast<int>(bg.g * 255 + 0.5f), static_cast<int>(bg.b * 255 + 0.5f)};

  EXPECT_LE(Dist(At(160, 2), sky), 6) << "top of the frame should be sky";
  Rgb grass = AtWorld(cam, Vec3(-2, 0, 5));
  EXPECT_GT(Dist(grass, sky), 60);
  EXPECT_GT(grass.g, grass.r);
  EXPECT_GT(grass.g, grass.b);

  // The box's faces: the top faces the light more than the side facing us.
  Rgb top = AtWorld(cam, Vec3(0, 2, 0.3f));
  Rgb front = AtWorld(cam, Vec3(0.3f, 1, -1));
  Rgb left = AtWorld(cam, Vec3(-1, 1, 0.3f));
  EXPECT_GT(top.r, top.g + 40) << "box should read red";
  EXPECT_GT(Dist(top, sky), 100);
  EXPECT_GT(std::max(Dist(top, front), Dist(top, left)), 20) << "flat shading: faces differ";

  // The floating ball's blob shadow darkens the ground under it.
  const auto& blobs = rs->lastFrame().blobs;
  ASSERT_EQ(blobs.size(), 2u);
  const Vec4& ball = blobs[0].centre.x < -1 ? blobs[0].centre : blobs[1].centre;
  Rgb shadowed = AtWorld(cam, Vec3(ball.x, 0, ball.y));
  Rgb open = AtWorld(cam, Vec3(0.5f, 0, -3.0f));
  EXPECT_LE(Dist(open, grass), 12);
  EXPECT_LT(shadowed.lum(), open.lum() - 20);
  EXPECT_GT(shadowed.g, shadowed.r) << "the shadow darkens the grass, it does not paint over it";
  EXPECT_GE(rs->stats().drawCalls, 1);
}

TEST_P(GlRender, RingDrawsOnlyItsArc) {
  MeshRenderer* ring = Add(MeshShape::Ring(0.5f, 2.0f), 0xffb82e, Vec3(0));
  ring->material().SetFloat("_Arc2", 0.25f);
  // Straight down with +z at the top of the screen and +x at the right.
  Camera* cam = AddCamera(Vec3(0, 10, 0), Vec3(0), Vec3(0, 0, 1));
  Draw();
  Rgb drawn = AtWorld(cam, Vec3(1.06f, 0, 1.06f));   // between +z and +x: fraction 0.125
  Rgb empty1 = AtWorld(cam, Vec3(1.06f, 0, -1.06f)); // 0.375
  Rgb empty2 = AtWorld(cam, Vec3(-1.06f, 0, 1.06f)); // 0.875
  Rgb sky = At(5, 5);
  EXPECT_GT(Dist(drawn, sky), 80);
  EXPECT_LE(Dist(empty1, sky), 6);
  EXPECT_LE(Dist(empty2, sky), 6);
  EXPECT_GT(cam->WorldToScreenPoint(Vec3(1, 0, 0)).x, 160) << "+x is on the right";

  ring->material().SetFloat("_Arc2", 1.0f);
  Draw();
  EXPECT_GT(Dist(AtWorld(cam, Vec3(-1.06f, 0, 1.06f)), sky), 80);
  EXPECT_LE(Dist(AtWorld(cam, Vec3(0, 0, 0)), sky), 6) << "the hole stays open";
}

TEST_P(GlRender, OverlaysRunLiveAndScreenshotsAreReadable) {
  Add(MeshShape::Box(Vec3(1)), 0x3d78c9, Vec3(0, 0.5f, 0));
  AddCamera(Vec3(0, 4, -6), Vec3(0, 0.5f, 0));
  OverlayContext seen;
  int calls = 0;
  rs->AddOverlay([&](const OverlayContext& c) {
    seen = c;
    ++calls;
  });
  Draw();
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(seen.glLive);
  EXPECT_EQ(seen.width, 320);
  EXPECT_EQ(seen.height, 480);

  std::string path = std::string(FARM_BINARY_DIR) + "/gl_render_test_" + (GetParam() ? "es" : "core") + ".png";
  ASSERT_TRUE(rs->SaveScreenshot(path));
  int iw = 0, ih = 0, comps = 0;
  unsigned char* img = stbi_load(path.c_str(), &iw, &ih, &comps, 3);
  ASSERT_NE(img, nullptr);
  EXPECT_EQ(iw, 320);
  EXPECT_EQ(ih, 480);
  // Same pixels as the frame, top row first.
  Rgb centre{img[(240 * 320 + 160) * 3], img[(240 * 320 + 160) * 3 + 1], img[(240 * 320 + 160) * 3 + 2]};
  EXPECT_LE(Dist(centre, At(160, 240)), 0);
  stbi_image_free(img);
  std::remove(path.c_str());
}

TEST_P(GlRender, BatchesOutOfViewCostNoDrawCall) {
  Add(MeshShape::Box(Vec3(1)), 0x3d78c9, Vec3(0, 0.5f, 0));
  Add(MeshShape::Sphere(0.5f), 0xf2d36b, Vec3(0, 0.5f, -20));  // behind the camera
  AddCamera(Vec3(0, 4, -6), Vec3(0, 0.5f, 0));
  Draw();
  EXPECT_EQ(rs->lastFrame().batches.size(), 2u);
  EXPECT_EQ(DrawCallsOf(rs->lastFrame()), 4);
  EXPECT_EQ(rs->stats().drawCalls, 3);  // the box, the shadow mask, the darkening
}

// A ball a few pixels across is drawn with the coarse mesh (a draw of its
// own) and still shows in its colour where it stands.
TEST_P(GlRender, TinyRoundThingsDrawCoarseInTheirColour) {
  Add(MeshShape::Sphere(1.0f), 0xf2d36b, Vec3(-1.5f, 1.0f, 2.0f));
  Add(MeshShape::Sphere(0.08f), 0xc9503f, Vec3(3.0f, 1.0f, 14.0f));
  Camera* cam = AddCamera(Vec3(0, 2, -6), Vec3(0, 1, 4));
  Draw();
  EXPECT_EQ(rs->lastFrame().batches.size(), 1u);
  EXPECT_EQ(rs->stats().drawCalls, 4);  // full mesh, coarse mesh, the shadow mask, the darkening
  Rgb tiny = AtWorld(cam, Vec3(3.0f, 1.0f, 14.0f));
  EXPECT_GT(tiny.r, tiny.b + 60) << "the tiny ball reads red";
}

// More instances than one row of the instance data holds: every box still
// draws where it stands, and the shadows read the right rows.
TEST_P(GlRender, CrowdedFrameKeepsEveryInstanceAndShadow) {
  MeshRenderer* ground = Add(MeshShape::Plane(60, 60), 0x86c25a, Vec3(0));
  ground->set_castShadows(false);
  for (int i = 0; i < 40; ++i)
    for (int j = 0; j < 25; ++j) Add(MeshShape::Box(Vec3(0.2f)), 0x3d78c9, Vec3(2.0f + i * 0.22f, 0.1f, 1.0f + j * 0.22f));
  MeshRenderer* last = Add(MeshShape::Box(Vec3(0.6f)), 0xc9503f, Vec3(-1.0f, 0.3f, 3.0f));
  last->set_castShadows(false);
  Add(MeshShape::Sphere(0.5f), 0xf2d36b, Vec3(-2.2f, 1.2f, -1.5f));
  Camera* cam = AddCamera(Vec3(-3, 9, -8), Vec3(0, 0.5f, 1));
  Draw();
  ASSERT_EQ(rs->lastFrame().blobs.size(), 1001u);
  Rgb red = AtWorld(cam, Vec3(-1.0f, 0.6f, 3.0f));
  EXPECT_GT(red.r, red.g + 40) << "an instance after the crowd draws with its own data";
  const Vec4& ball = rs->lastFrame().blobs.back().centre;
  Rgb shadowed = AtWorld(cam, Vec3(ball.x, 0, ball.y));
  Rgb open = AtWorld(cam, Vec3(-4.0f, 0, 0.5f));
  EXPECT_LT(shadowed.lum(), open.lum() - 20) << "the last blob still darkens the ground";
}

INSTANTIATE_TEST_SUITE_P(Profiles, GlRender, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "GLES3" : "GL33"; });

}  // namespace
