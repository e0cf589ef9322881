// Labels over world points, and the developer overlay's window list.
#include <functional>

#include "platform/render/camera.h"
#include "platform/ui/dev_overlay.h"
#include "platform/ui/world_label.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

// A stand-in camera: looks down +z from the origin, 100 px per unit at depth 1.
Vec3 Project(const Vec3& w) {
  if (w.z <= 0) return Vec3(0, 0, w.z);
  return Vec3(270 + 100 * w.x / w.z, 480 - 100 * w.y / w.z, w.z);
}

TEST_F(UIFixture, WorldLabelFollowsItsTargetHidesBehindTheCameraAndScalesWithDistance) {
  GameObject* house = scene.Create("house");
  house->transform()->setPosition(Vec3(1, 0, 10));
  WorldLabel* label = WorldLabel::Create(canvas->GetComponent<RectTransform>(), "1.2K", 40, Project);
  label->target = house;
  label->worldOffset = Vec3(0, 2, 0);
  label->referenceDepth = 10;
  Frame();
  ASSERT_TRUE(label->onScreen());
  Vec2 c = label->rectTransform()->screenBounds().center();
  EXPECT_NEAR(c.x, 270 + 10, 0.05f);
  EXPECT_NEAR(c.y, 480 - 20, 0.05f);
  EXPECT_NEAR(label->appliedScale(), 1, 1e-4f);
  EXPECT_TRUE(label->GetComponent<Text>()->drawnLastFrame());

  house->transform()->setPosition(Vec3(1, 0, 20));  // twice as far: half the size
  Frame();
  EXPECT_NEAR(label->appliedScale(), 0.5f, 1e-4f);
  const float w = label->rectTransform()->canvasBounds().w;
  EXPECT_NEAR(w, label->rectTransform()->rect().w * 0.5f, 0.01f);

  house->transform()->setPosition(Vec3(1, 0, -5));  // behind
  Frame();
  EXPECT_FALSE(label->onScreen());
  EXPECT_FALSE(label->GetComponent<Text>()->drawnLastFrame());
  EXPECT_TRUE(label->gameObject()->activeSelf());  // hidden without touching activation

  // A destroyed target leaves the label at its own world point.
  label->worldPoint = Vec3(0, 0, 5);
  Destroy(house);
  Frame();
  Frame();
  EXPECT_EQ(label->target.get(), nullptr);
  ASSERT_TRUE(label->onScreen());
  c = label->rectTransform()->screenBounds().center();
  EXPECT_NEAR(c.x, 270, 0.05f);
  EXPECT_NEAR(c.y, 480 - 40, 0.05f);
}

// A label kept inside its parent steps in from every edge by just as much as
// it would stick out, and stays where it is when it fits.
TEST_F(UIFixture, WorldLabelKeptInsideItsParentStepsInFromTheEdges) {
  WorldLabel* label = WorldLabel::Create(canvas->GetComponent<RectTransform>(), "Is it my turn?", 40, Project);
  label->scaleWithDistance = false;
  label->keepInsideParent = true;
  Frame();
  const UIRect screen = canvas->GetComponent<RectTransform>()->screenBounds();
  ASSERT_GT(screen.w, 0);
  struct Case {
    Vec3 point;
    const char* where;
  };
  for (const Case& c : {Case{Vec3(2.6f, 0, 1), "right"}, Case{Vec3(-2.6f, 0, 1), "left"},
                        Case{Vec3(0, 4.75f, 1), "top"}, Case{Vec3(0, -4.75f, 1), "bottom"}}) {
    label->worldPoint = c.point;
    Frame();
    const UIRect r = label->rectTransform()->screenBounds();
    EXPECT_GE(r.xMin(), screen.xMin() - 0.05f) << c.where;
    EXPECT_LE(r.xMax(), screen.xMax() + 0.05f) << c.where;
    EXPECT_GE(r.yMin(), screen.yMin() - 0.05f) << c.where;
    EXPECT_LE(r.yMax(), screen.yMax() + 0.05f) << c.where;
    // Only the axis it stuck out on moves.
    const bool sideways = c.point.x != 0;
    const Vec2 centre = r.center();
    if (sideways) EXPECT_NEAR(centre.y, 480, 0.05f) << c.where;
    else EXPECT_NEAR(centre.x, 270, 0.05f) << c.where;
  }
  label->worldPoint = Vec3(0.5f, 0.5f, 1);  // fits: at its point
  Frame();
  EXPECT_NEAR(label->rectTransform()->screenBounds().center().x, 320, 0.05f);
  EXPECT_NEAR(label->rectTransform()->screenBounds().center().y, 430, 0.05f);
  label->worldPoint = Vec3(2.8f, 0, 1);  // its point off screen: not pulled into view
  Frame();
  EXPECT_NEAR(label->rectTransform()->screenBounds().center().x, 550, 0.05f);

  // A band kept free over the top (a HUD bar): a point under it or just below
  // it puts the label's top at the band's edge; further down it stays put.
  const float band = 200;
  label->insideInset = Vec4(0, 0, 0, band);
  const float edge = screen.yMin() + band * canvas->GetComponent<Canvas>()->scaleFactor();  // screen y runs down
  for (float y : {4.75f, 4.0f}) {
    label->worldPoint = Vec3(0, y, 1);
    Frame();
    EXPECT_NEAR(label->rectTransform()->screenBounds().yMin(), edge, 0.05f) << y;
    EXPECT_NEAR(label->rectTransform()->screenBounds().center().x, 270, 0.05f) << y;
  }
  label->worldPoint = Vec3(0, 0, 1);
  Frame();
  EXPECT_NEAR(label->rectTransform()->screenBounds().center().y, 480, 0.05f);
}

// A label through the main camera keeps its last placement while nothing it
// reads changed: each change below must move it to where the camera puts the
// point now.
TEST_F(UIFixture, WorldLabelThroughTheMainCameraFollowsEveryChangeItReads) {
  GameObject* camGo = scene.Create("cam");
  camGo->set_tag("MainCamera");
  Camera* cam = camGo->AddComponent<Camera>();
  GameObject* rig = scene.Create("rig");
  camGo->transform()->SetParent(rig->transform(), false);
  camGo->transform()->setPosition(Vec3(0, 5, -10));
  camGo->transform()->LookAt(Vec3(0, 0, 0));
  GameObject* house = scene.Create("house");
  WorldLabel* label = WorldLabel::Create(canvas->GetComponent<RectTransform>(), "12", 40, nullptr);
  ASSERT_TRUE(label->viaMainCamera);
  label->target = house;
  label->worldOffset = Vec3(0, 2, 0);
  GameObject* other = nullptr;
  Camera* second = nullptr;

  struct Step {
    const char* what;
    std::function<void()> change;
  };
  const Step steps[] = {
      {"first pass", [] {}},
      {"nothing changed", [] {}},
      {"target moved", [&] { house->transform()->setPosition(Vec3(2, 0, 1)); }},
      {"camera moved", [&] { camGo->transform()->setPosition(Vec3(1, 6, -9)); }},
      {"camera's parent moved", [&] { rig->transform()->setPosition(Vec3(-1, 0, 0)); }},
      {"camera turned", [&] { camGo->transform()->LookAt(Vec3(2, 1, 1)); }},
      {"field of view", [&] { cam->fieldOfView = 40; }},
      {"screen size", [&] { Screen::width = 600; }},
      {"offset after projection", [&] { label->canvasOffset = Vec2(0, 30); }},
      {"another main camera", [&] {
         other = scene.Create("cam2");
         other->set_tag("MainCamera");
         other->transform()->setPosition(Vec3(3, 4, -8));
         other->transform()->LookAt(Vec3(0, 0, 0));
         cam->set_enabled(false);
         second = other->AddComponent<Camera>();
       }},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.what);
    s.change();
    Frame();
    Camera* main = Camera::main();
    ASSERT_NE(main, nullptr);
    const Vec3 want = main->WorldToScreenPoint(house->transform()->position() + Vec3(0, 2, 0));
    ASSERT_TRUE(label->onScreen());
    EXPECT_NEAR(label->lastScreenPoint().x, want.x, 1e-3f);
    EXPECT_NEAR(label->lastScreenPoint().y, want.y, 1e-3f);
    const Vec2 c = label->rectTransform()->screenBounds().center();
    const float k = canvas->GetComponent<Canvas>()->scaleFactor();
    EXPECT_NEAR(c.x, want.x + label->canvasOffset.x * k, 0.05f);
    EXPECT_NEAR(c.y, want.y - label->canvasOffset.y * k, 0.05f);
  }
  EXPECT_EQ(Camera::main(), second);
  // No camera left: hidden, not placed at a stale point.
  second->set_enabled(false);
  Frame();
  EXPECT_FALSE(label->onScreen());
  EXPECT_FALSE(label->GetComponent<Text>()->drawnLastFrame());
}

TEST(DevOverlayTools, WindowsRunOnlyWhileShown) {
  DevOverlay& d = DevOverlay::Get();
  int runs = 0;
  d.AddWindow("Panel", [&runs] { ++runs; });
  d.AddWindow("Panel", [&runs] { runs += 10; });  // the same name replaces
  EXPECT_TRUE(d.HasWindow("Panel"));
  EXPECT_FALSE(d.visible());  // off until asked for
  d.RunHeadless(540, 960);
  EXPECT_EQ(runs, 0);
  d.Toggle();
  d.RunHeadless(540, 960);
  EXPECT_EQ(runs, 10);
  d.SetVisible(false);
  d.RemoveWindow("Panel");
  EXPECT_FALSE(d.HasWindow("Panel"));
  d.Shutdown();
}

}  // namespace
}  // namespace uitest
