#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/ui/sprite_library.h"
#include "platform/ui/ui_atlas.h"

using namespace eng;

namespace {

uint8_t At(const UIAtlas& a, int x, int y) { return a.pixels()[static_cast<size_t>(y) * a.width() + x]; }

// The image is made late; packing before it, growth around it and reads of an
// undrawn atlas must all see the same pixels an eager atlas would hold.
TEST(UIAtlas, PixelsMadeLateMatchWhatWasPackedAndDrawn) {
  UIAtlas a(1, 64, 16, 256);
  int x0, y0, x1, y1, x2, y2;
  ASSERT_TRUE(a.Allocate(60, 12, x0, y0));
  ASSERT_TRUE(a.Allocate(60, 30, x1, y1));  // grows twice before any pixel exists
  EXPECT_EQ(a.height(), 64);
  EXPECT_TRUE(a.sizeChanged());

  const std::vector<uint8_t> ink(60 * 30, 200);
  a.Write(x1, y1, 60, 30, ink.data(), 60);
  ASSERT_TRUE(a.Allocate(60, 60, x2, y2));  // grows with pixels there: they stay put
  EXPECT_EQ(a.height(), 128);
  const uint8_t v = 77;
  a.Fill(x2, y2, 60, 60, &v);

  EXPECT_EQ(At(a, x0, y0), 0);
  EXPECT_EQ(At(a, x1, y1), 200);
  EXPECT_EQ(At(a, x1 + 59, y1 + 29), 200);
  EXPECT_EQ(At(a, x2 + 30, y2 + 30), 77);
  EXPECT_EQ(At(a, 0, 127), 0);

  UIAtlas undrawn(4, 32, 8, 64);
  ASSERT_TRUE(undrawn.Allocate(28, 20, x0, y0));
  ASSERT_NE(undrawn.pixels(), nullptr);  // read before any draw: a whole, empty image
  for (int i = 0; i < 32 * undrawn.height() * 4; ++i) ASSERT_EQ(undrawn.pixels()[i], 0) << i;
}

TEST(SpriteLibrary, APictureIsDrawnOnceLookedUpAndNotBefore) {
  using namespace sprite_ops;
  ASSERT_TRUE(SpriteLibrary::Register("lazy_shown", Square({Box(Vec2(0.5f), Vec2(1), 0, Color(1, 0, 0))}, 16)));
  ASSERT_TRUE(SpriteLibrary::Register("lazy_hidden", Square({Box(Vec2(0.5f), Vec2(1), 0, Color(0, 1, 0))}, 16)));
  const std::vector<std::string> names = SpriteLibrary::Names();
  int hiddenId = -1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == "lazy_hidden") hiddenId = static_cast<int>(i);
  ASSERT_GE(hiddenId, 0);
  const Sprite shown = *SpriteLibrary::Find("lazy_shown");
  SpriteLibrary::Rasterize();

  const UIAtlas& a = SpriteLibrary::atlas();
  auto alpha = [&](int x, int y) { return a.pixels()[(static_cast<size_t>(y) * a.width() + x) * 4 + 3]; };
  EXPECT_EQ(alpha(shown.x + 8, shown.y + 8), 255);
  // Only its place is known until something asks for it by id.
  ASSERT_TRUE(SpriteLibrary::Register("lazy_hidden", Square({Box(Vec2(0.5f), Vec2(1), 0, Color(0, 1, 0))}, 16)));
  const Sprite& hidden = SpriteLibrary::Get(hiddenId);
  EXPECT_EQ(alpha(hidden.x + 8, hidden.y + 8), 0);
  SpriteLibrary::Rasterize();
  EXPECT_EQ(alpha(hidden.x + 8, hidden.y + 8), 255);
  EXPECT_EQ(a.pixels()[(static_cast<size_t>(hidden.y + 8) * a.width() + hidden.x + 8) * 4 + 1], 255);
}

}  // namespace
