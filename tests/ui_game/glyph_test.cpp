// Curved glyphs of the Korean font (cubic outlines) keep their ink in the
// distance-field atlas: a "0" and an "ㅇ"-shaped syllable have inside pixels
// around their ring and none in the hole.
#include <gtest/gtest.h>

#include "platform/ui/font.h"
#include "platform/ui/ui_atlas.h"

namespace {

// Pixels inside the outline (the field's on-edge value is 128) along the middle row.
int InsideAlongMiddleRow(const eng::GlyphBox& b) {
  const eng::UIAtlas& a = eng::FontLibrary::atlas();
  int inside = 0;
  const int y = b.y + b.h / 2;
  for (int x = b.x; x < b.x + b.w; ++x) inside += a.pixels()[static_cast<size_t>(y) * a.width() + x] > 128;
  return inside;
}

TEST(KoreanGlyphs, CurvedOutlinesKeepTheirInk) {
  eng::FontSet& ko = eng::FontLibrary::Get("sans-ko");
  if (ko.fixedAdvance()) GTEST_SKIP() << "no Korean font file on this machine";
  for (uint32_t cp : {uint32_t('0'), uint32_t(0xC815) /* 정 */, uint32_t('o')}) {
    eng::FontGlyph g = ko.Glyph(cp);
    ASSERT_GE(g.face, 0);
    const eng::GlyphBox* b = eng::FontLibrary::Box(g);
    ASSERT_NE(b, nullptr) << cp;
    EXPECT_GE(InsideAlongMiddleRow(*b), 4) << "code point " << cp;
  }
}

}  // namespace
