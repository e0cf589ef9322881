// Rectangles of anchored, pivoted, stretched and scaled nodes against
// hand-computed ones, for several windows and scaler matches; layout groups
// and their deferred re-layout.
#include <cmath>

#include "platform/ui/layout_group.h"
#include "platform/ui/world_label.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

void ExpectRect(const UIRect& r, float x, float y, float w, float h, const char* what) {
  const float e = 0.02f;
  EXPECT_NEAR(r.x, x, e) << what;
  EXPECT_NEAR(r.y, y, e) << what;
  EXPECT_NEAR(r.w, w, e) << what;
  EXPECT_NEAR(r.h, h, e) << what;
}

struct Window {
  int w, h;
  float match;
  float scale;  // expected canvas scale, worked out by hand
};

class LayoutWindows : public UIFixture, public ::testing::WithParamInterface<Window> {};

TEST_P(LayoutWindows, AnchorsPivotsStretchAndScaleGiveHandComputedRects) {
  const Window win = GetParam();
  Screen::width = win.w;
  Screen::height = win.h;
  canvas->GetComponent<CanvasScaler>()->matchWidthOrHeight = win.match;

  // Top-right corner, pivot on its own top-right corner.
  RectTransform* corner = Node("corner");
  corner->anchorMin = corner->anchorMax = Vec2(1, 1);
  corner->pivot = Vec2(1, 1);
  corner->sizeDelta = Vec2(200, 100);
  corner->anchoredPosition = Vec2(-20, -30);
  // Lower half of the screen, inset 10 left, 20 bottom, 30 right, 40 top.
  RectTransform* band = Node("band");
  band->anchorMin = Vec2(0, 0);
  band->anchorMax = Vec2(1, 0.5f);
  band->setOffsetMin(Vec2(10, 20));
  band->setOffsetMax(Vec2(-30, -40));
  // Centred in the band, which is scaled 2x about its centre.
  band->gameObject()->transform()->setLocalScale(Vec3(2, 2, 1));
  RectTransform* child = Node("child", band);
  child->pivot = Vec2(0, 0);
  child->sizeDelta = Vec2(50, 50);
  child->anchoredPosition = Vec2(5, 5);
  ui->ForceLayout();

  const float s = win.scale;
  Canvas* c = canvas->GetComponent<Canvas>();
  EXPECT_NEAR(c->scaleFactor(), s, 1e-4f);
  const float W = win.w / s, H = win.h / s;
  EXPECT_NEAR(c->size().x, W, 0.01f);
  EXPECT_NEAR(c->size().y, H, 0.01f);

  ExpectRect(corner->canvasBounds(), W - 220, H - 130, 200, 100, "corner, canvas");
  // Screen pixels start at the top-left.
  ExpectRect(corner->screenBounds(), (W - 220) * s, 30 * s, 200 * s, 100 * s, "corner, screen");

  const float bw = W - 40, bh = H / 2 - 60;
  ExpectRect(band->rect(), -bw / 2, -bh / 2, bw, bh, "band, local");
  const Vec2 bc(10 + bw / 2, 20 + bh / 2);
  ExpectRect(band->canvasBounds(), bc.x - bw, bc.y - bh, 2 * bw, 2 * bh, "band scaled, canvas");
  ExpectRect(child->canvasBounds(), bc.x + 10, bc.y + 10, 100, 100, "child of scaled band");

  // And back: the child's screen centre maps to its local centre.
  Vec2 local;
  ASSERT_TRUE(child->ScreenToLocal(child->screenBounds().center(), local));
  EXPECT_NEAR(local.x, 25, 0.05f);
  EXPECT_NEAR(local.y, 25, 0.05f);
}

INSTANTIATE_TEST_SUITE_P(
    Windows, LayoutWindows,
    ::testing::Values(Window{540, 960, 0, 0.5f},            // the reference shape, half size
                      Window{1080, 2400, 0, 1.0f},          // a tall phone, following the width
                      Window{1080, 2400, 1, 1.25f},         // the same, following the height
                      Window{1200, 1600, 0, 1200.0f / 1080},  // a tablet, width
                      Window{1200, 1600, 1, 1600.0f / 1920},  // a tablet, height
                      // an even blend is the geometric mean of the two scales
                      Window{1200, 1600, 0.5f, 0.96225045f}));

TEST_F(UIFixture, RotationTurnsCornersAboutThePivot) {
  RectTransform* r = Box("r", Vec2(0), Vec2(200, 100));
  r->gameObject()->transform()->setLocalRotation(math::AngleAxis(90, Vec3(0, 0, 1)));
  ui->ForceLayout();
  // A quarter turn counter-clockwise makes it 100 wide and 200 tall.
  ExpectRect(r->canvasBounds(), 540 - 50, 960 - 100, 100, 200, "rotated");
  Vec2 c[4];
  r->GetCanvasCorners(c);
  EXPECT_NEAR(c[0].x, 540 + 50, 0.05f);  // the local bottom-left went to the right
  EXPECT_NEAR(c[0].y, 960 - 100, 0.05f);
}

TEST_F(UIFixture, GridPlacesActiveChildrenOnlyAtTheNextLayoutPass) {
  RectTransform* gridRt = Node("grid");
  gridRt->anchorMin = gridRt->anchorMax = Vec2(0, 1);
  gridRt->pivot = Vec2(0, 1);
  gridRt->sizeDelta = Vec2(500, 0);
  GridLayout* grid = gridRt->gameObject()->AddComponent<GridLayout>();
  grid->cellSize = Vec2(200, 220);
  grid->spacing = Vec2(10, 20);
  grid->padding.left = 5;
  grid->padding.top = 7;
  grid->constraint = GridLayout::Constraint::FixedColumnCount;
  grid->constraintCount = 2;
  grid->fitContent = true;
  std::vector<RectTransform*> cells;
  for (int i = 0; i < 5; ++i) cells.push_back(Node("cell" + std::to_string(i), gridRt));
  cells[1]->gameObject()->SetActive(false);
  EXPECT_EQ(grid->activeChildCount(), 4);
  Frame();

  // Four visible cells in two columns; the hidden one takes no place.
  const float top = 1920 - 7;
  ExpectRect(cells[0]->canvasBounds(), 5, top - 220, 200, 220, "cell 0");
  ExpectRect(cells[2]->canvasBounds(), 215, top - 220, 200, 220, "cell 2");
  ExpectRect(cells[3]->canvasBounds(), 5, top - 460, 200, 220, "cell 3");
  ExpectRect(cells[4]->canvasBounds(), 215, top - 460, 200, 220, "cell 4");
  // The grid grew to hold two rows.
  EXPECT_NEAR(gridRt->rect().h, 7 + 220 * 2 + 20, 0.01f);

  // New cell sizes show only after the layout pass, as in the host toolkit.
  grid->cellSize = Vec2(200, 140);
  EXPECT_NEAR(cells[3]->canvasBounds().h, 220, 0.01f);
  Frame();
  EXPECT_NEAR(cells[3]->canvasBounds().h, 140, 0.01f);
  ExpectRect(cells[3]->canvasBounds(), 5, top - 300, 200, 140, "cell 3 after resize");
}

TEST_F(UIFixture, GridStartCornerAndFlexibleColumns) {
  RectTransform* gridRt = Box("grid", Vec2(0), Vec2(330, 200));
  GridLayout* grid = gridRt->gameObject()->AddComponent<GridLayout>();
  grid->cellSize = Vec2(100, 100);
  grid->spacing = Vec2(10, 0);
  grid->startCorner = GridLayout::Corner::UpperRight;
  for (int i = 0; i < 4; ++i) Node("c" + std::to_string(i), gridRt);
  ui->ForceLayout();
  // 330 wide holds three 100-wide cells with 10 between; the first fills from the right.
  int cols = 0, rows = 0;
  grid->GridSize(4, Vec2(330, 200), cols, rows);
  EXPECT_EQ(cols, 3);
  EXPECT_EQ(rows, 2);
  const UIRect g = gridRt->canvasBounds();
  RectTransform* first = gridRt->gameObject()->transform()->GetChild(0)->gameObject()->GetComponent<RectTransform>();
  RectTransform* fourth = gridRt->gameObject()->transform()->GetChild(3)->gameObject()->GetComponent<RectTransform>();
  // The 320-wide block sits at the upper left; inside it, cells fill from its right.
  ExpectRect(first->canvasBounds(), g.x + 220, g.yMax() - 100, 100, 100, "first from the right");
  ExpectRect(fourth->canvasBounds(), g.x + 220, g.yMax() - 200, 100, 100, "second row, right");
}

TEST_F(UIFixture, VerticalLayoutStacksAndFits) {
  RectTransform* col = Node("col");
  col->anchorMin = col->anchorMax = Vec2(0.5f, 1);
  col->pivot = Vec2(0.5f, 1);
  col->sizeDelta = Vec2(400, 0);
  VerticalLayout* v = col->gameObject()->AddComponent<VerticalLayout>();
  v->spacing = 10;
  v->padding.left = v->padding.right = 20;
  v->fitContent = true;
  RectTransform* a = Node("a", col);
  a->sizeDelta = Vec2(0, 100);
  RectTransform* b = Node("b", col);
  b->sizeDelta = Vec2(0, 50);
  Frame();
  Frame();  // fitting reads the children's sizes from the pass before
  EXPECT_NEAR(col->rect().h, 160, 0.01f);
  ExpectRect(a->canvasBounds(), 540 - 180, 1920 - 100, 360, 100, "a");
  ExpectRect(b->canvasBounds(), 540 - 180, 1920 - 160, 360, 50, "b");
}

TEST_F(UIFixture, ScreenPositionAndWorldPointPlacement) {
  RectTransform* parent = Box("parent", Vec2(100, -200), Vec2(300, 300));
  RectTransform* r = Box("marker", Vec2(0), Vec2(40, 40), parent);
  ui->ForceLayout();
  r->SetScreenPosition(Vec2(100, 200));
  ui->ForceLayout();
  EXPECT_NEAR(r->screenBounds().center().x, 100, 0.05f);
  EXPECT_NEAR(r->screenBounds().center().y, 200, 0.05f);

  // A projector stand-in: world x, y in pixels, z the depth.
  WorldToScreen project = [](const Vec3& w) { return Vec3(w.x, w.y, w.z); };
  EXPECT_TRUE(PlaceAtWorldPoint(*r, Vec3(300, 400, 5), project));
  EXPECT_FALSE(PlaceAtWorldPoint(*r, Vec3(300, 400, -1), project));
  ui->ForceLayout();
  EXPECT_NEAR(r->screenBounds().center().x, 300, 0.05f);
}

}  // namespace
}  // namespace uitest
