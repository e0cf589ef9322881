// Labels over world points, and the developer overlay's window list.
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
