// Geometry of images: fills (radial and linear), nine-slicing, sprites by name.
#include <cmath>

#include "platform/ui/sprite_library.h"
#include "platform/ui/ui_atlas.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

float TriangleArea(const UIMesh& m) {
  float a = 0;
  for (size_t i = 0; i + 2 < m.indices.size(); i += 3) {
    Vec2 p = m.vertices[m.indices[i]].pos, q = m.vertices[m.indices[i + 1]].pos, r = m.vertices[m.indices[i + 2]].pos;
    a += std::fabs((q.x - p.x) * (r.y - p.y) - (r.x - p.x) * (q.y - p.y)) * 0.5f;
  }
  return a;
}

class ImageFixture : public UIFixture {
 protected:
  Image* img = nullptr;
  UIMesh mesh;
  void SetUp() override {
    UIFixture::SetUp();
    img = Box("img", Vec2(0), Vec2(200, 100))->gameObject()->AddComponent<Image>();
    ui->ForceLayout();
  }
  void Build() {
    mesh.Clear();
    img->Populate(mesh, Color(1, 1, 1, 1));
  }
};

TEST_F(ImageFixture, RadialFillAtAQuarterCoversExactlyOneQuadrant) {
  img->type = Image::Type::Filled;
  img->fillMethod = Image::FillMethod::Radial360;
  img->fillAmount = 0.25f;
  struct Case {
    Image::FillOrigin origin;
    bool clockwise;
    float sx, sy;  // the quadrant's signs
  };
  const Case cases[] = {
      {Image::FillOrigin::Top, true, +1, +1},     // from 12 o'clock to 3
      {Image::FillOrigin::Top, false, -1, +1},    // from 12 o'clock to 9
      {Image::FillOrigin::Bottom, true, -1, -1},  // from 6 o'clock to 9
      {Image::FillOrigin::Right, true, +1, -1},   // from 3 o'clock to 6
  };
  for (const Case& c : cases) {
    img->fillOrigin = c.origin;
    img->fillClockwise = c.clockwise;
    Build();
    ASSERT_FALSE(mesh.indices.empty());
    EXPECT_NEAR(TriangleArea(mesh), 200 * 100 / 4.0f, 0.5f);
    for (const UIVertex& v : mesh.vertices) {
      EXPECT_GE(v.pos.x * c.sx, -1e-3f);
      EXPECT_GE(v.pos.y * c.sy, -1e-3f);
    }
  }
  // Edge cases: nothing at 0 (and NaN), the whole rectangle at 1, proportional between.
  img->fillAmount = 0;
  Build();
  EXPECT_TRUE(mesh.indices.empty());
  img->fillAmount = std::nanf("");
  Build();
  EXPECT_TRUE(mesh.indices.empty());
  img->fillAmount = 1.5f;
  Build();
  EXPECT_NEAR(TriangleArea(mesh), 20000, 0.5f);
  img->fillAmount = 0.6f;
  Build();
  EXPECT_GT(TriangleArea(mesh), 10000);
}

TEST_F(ImageFixture, LinearFillsShrinkFromTheirOrigin) {
  img->type = Image::Type::Filled;
  img->fillAmount = 0.3f;
  img->fillMethod = Image::FillMethod::Horizontal;
  img->fillOrigin = Image::FillOrigin::Right;
  Build();
  ASSERT_EQ(mesh.vertices.size(), 4u);
  EXPECT_NEAR(mesh.vertices[0].pos.x, 100 - 60, 1e-3f);
  EXPECT_NEAR(mesh.vertices[2].pos.x, 100, 1e-3f);
  img->fillMethod = Image::FillMethod::Vertical;
  img->fillOrigin = Image::FillOrigin::Bottom;
  Build();
  EXPECT_NEAR(mesh.vertices[0].pos.y, -50, 1e-3f);
  EXPECT_NEAR(mesh.vertices[1].pos.y, -50 + 30, 1e-3f);
}

TEST_F(ImageFixture, SlicedPanelKeepsItsCornersAndShrinksThemWhenTooSmall) {
  const Sprite* panel = SpriteLibrary::Find("panel");
  ASSERT_NE(panel, nullptr);
  ASSERT_TRUE(panel->hasBorder());
  img->sprite = "panel";
  img->type = Image::Type::Sliced;
  Build();
  EXPECT_EQ(mesh.vertices.size(), 9u * 4u);
  // The bottom-left corner piece is the border's size, whatever the rectangle.
  EXPECT_NEAR(mesh.vertices[2].pos.x - mesh.vertices[0].pos.x, panel->border.x, 1e-3f);
  EXPECT_NEAR(mesh.vertices[2].pos.y - mesh.vertices[0].pos.y, panel->border.y, 1e-3f);
  img->fillCenter = false;
  Build();
  EXPECT_EQ(mesh.vertices.size(), 8u * 4u);
  img->fillCenter = true;
  img->rectTransform()->sizeDelta = Vec2(32, 32);  // less than the two borders
  ui->ForceLayout();
  Build();
  EXPECT_EQ(mesh.vertices.size(), 4u * 4u);  // only the shrunken corners are left
  EXPECT_NEAR(TriangleArea(mesh), 32 * 32, 0.5f);
}

TEST_F(ImageFixture, SpritesByNameAndAStandInForUnknownOnes) {
  for (const char* name : {"white", "panel", "panel_outline", "circle", "ring", "arrow", "close", "plus", "shadow",
                           "lock", "check", "star", "heart"})
    EXPECT_NE(SpriteLibrary::Find(name), nullptr) << name;
  img->sprite = "star";
  EXPECT_TRUE(img->spriteFound());
  img->sprite = "no_such_icon";
  EXPECT_FALSE(img->spriteFound());
  EXPECT_EQ(img->resolvedSprite().name, "missing");
  EXPECT_EQ(img->sprite, "no_such_icon");  // what the game set still reads back
  Build();
  EXPECT_EQ(mesh.vertices.size(), 4u);
}

TEST(SpriteShapes, GameRegisteredShapesRasterizeWhereDescribed) {
  std::string err;
  ASSERT_TRUE(SpriteLibrary::RegisterJson(R"({"sprites":[{"name":"test_dot","width":64,"height":32,
      "ops":[{"kind":"circle","color":"#ff0000","center":[0.25,0.5],"radius":0.4}]}]})",
                                          &err))
      << err;
  const Sprite* s = SpriteLibrary::Find("test_dot");
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->w, 64);
  EXPECT_EQ(s->h, 32);
  SpriteLibrary::Rasterize();
  const UIAtlas& a = SpriteLibrary::atlas();
  auto px = [&](int x, int y) { return a.pixels() + (static_cast<size_t>(s->y + y) * a.width() + s->x + x) * 4; };
  // Centre of the dot: opaque red; the right half of the picture: empty.
  EXPECT_EQ(px(16, 16)[0], 255);
  EXPECT_EQ(px(16, 16)[3], 255);
  EXPECT_EQ(px(56, 16)[3], 0);
  EXPECT_FALSE(SpriteLibrary::RegisterJson(R"({"sprites":[{"name":"x","ops":[{"kind":"blob"}]}]})", &err));
  EXPECT_NE(err.find("blob"), std::string::npos);
  EXPECT_EQ(SpriteLibrary::Find("x"), nullptr);
}

TEST(SpriteShapes, TheSameDescriptionAgainKeepsItsPlaceAChangedOneIsRedrawn) {
  using namespace sprite_ops;
  const SpriteShape dot = Square({Circle(Vec2(0.5f), 0.4f, Color(1, 0, 0))}, 32);
  ASSERT_TRUE(SpriteLibrary::Register("test_again", dot));
  SpriteLibrary::Rasterize();
  const Sprite first = *SpriteLibrary::Find("test_again");
  const size_t names = SpriteLibrary::Names().size();

  // A start-up that registers its set again takes no new atlas space.
  ASSERT_TRUE(SpriteLibrary::Register("test_again", dot));
  const Sprite* again = SpriteLibrary::Find("test_again");
  EXPECT_EQ(again->id, first.id);
  EXPECT_EQ(again->x, first.x);
  EXPECT_EQ(again->y, first.y);
  EXPECT_EQ(SpriteLibrary::Names().size(), names);

  // A changed description under the same name is drawn anew.
  ASSERT_TRUE(SpriteLibrary::Register("test_again", Square({Circle(Vec2(0.5f), 0.4f, Color(0, 0, 1))}, 32)));
  SpriteLibrary::Rasterize();
  const Sprite* changed = SpriteLibrary::Find("test_again");
  EXPECT_EQ(changed->id, first.id);
  const UIAtlas& a = SpriteLibrary::atlas();
  const uint8_t* centre = a.pixels() + (static_cast<size_t>(changed->y + 16) * a.width() + changed->x + 16) * 4;
  EXPECT_EQ(centre[0], 0);
  EXPECT_EQ(centre[2], 255);
}

}  // namespace
}  // namespace uitest
