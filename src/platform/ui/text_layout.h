#pragma once
// Turning a string into placed glyphs: UTF-8 decoding, the rich-text markup
// (<b>, <i>, <color=#rrggbb>, <size=N>, <sprite name=star>, <br>), line
// breaking, alignment, truncation and best fit. Pure computation on font
// metrics, so it runs the same headless.
//
// Lines break at spaces; Chinese and Japanese characters may break anywhere;
// Korean breaks at spaces like English, and a word longer than the line breaks
// between syllables.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/ui_types.h"

namespace eng {

class FontSet;
struct FontGlyph;

enum class HorizontalOverflow { Wrap, Overflow, Truncate };
enum class VerticalOverflow { Overflow, Truncate };

struct RichChar {
  enum : uint8_t { kBold = 1, kItalic = 2, kColor = 4, kSprite = 8, kSizeAbs = 16, kSizeRel = 32 };
  uint32_t cp = 0;
  uint32_t color = 0;  // packed RGBA, with kColor
  float size = 0;      // pixels with kSizeAbs, a factor with kSizeRel
  int sprite = -1;     // sprite id, with kSprite
  uint8_t flags = 0;
};

// Decodes UTF-8 (bad bytes become U+FFFD) and, when `rich`, reads the markup.
// Unknown or malformed tags stay as literal text.
void ParseRichText(const std::string& utf8, bool rich, std::vector<RichChar>& out);
// The characters a player reads: markup removed, sprites as U+FFFC.
std::string PlainTextOf(const std::vector<RichChar>& chars);

struct TextSettings {
  FontSet* font = nullptr;
  float size = 40;
  float lineSpacing = 1;
  TextAnchor alignment = TextAnchor::UpperLeft;
  HorizontalOverflow horizontal = HorizontalOverflow::Wrap;
  VerticalOverflow vertical = VerticalOverflow::Overflow;
  bool bold = false;
};

struct LaidGlyph {
  Vec2 pen;          // baseline position, from the box's top-left corner, y down
  float size = 0;    // pixels per em
  const FontGlyph* glyph = nullptr;  // null for sprites
  int sprite = -1;
  uint32_t color = 0;
  uint8_t flags = 0;  // RichChar flags
  uint32_t cp = 0;
};

struct TextLine {
  int first = 0;   // index into glyphs
  int count = 0;
  float width = 0;
  float top = 0;       // from the box's top edge
  float height = 0;    // line advance, spacing included
  float baseline = 0;  // from the box's top edge
};

struct TextLayoutResult {
  std::vector<LaidGlyph> glyphs;  // visible glyphs (spaces included), in order
  std::vector<TextLine> lines;
  float width = 0;    // widest line
  float height = 0;   // the block
  float size = 0;     // the size used (best fit may pick a smaller one)
  bool truncated = false;
};

// Lays out `chars` in a box (width or height <= 0: unbounded on that axis).
void LayoutText(const std::vector<RichChar>& chars, const TextSettings& s, Vec2 box, TextLayoutResult& out);
// The largest whole size in [minSize, maxSize] whose text fits the box
// (minSize when none does).
float BestFitSize(const std::vector<RichChar>& chars, const TextSettings& s, Vec2 box, float minSize, float maxSize,
                  TextLayoutResult& scratch);

// Appends one code point as UTF-8.
void AppendUtf8(std::string& out, uint32_t cp);

}  // namespace eng
