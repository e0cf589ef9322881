#pragma once
// Fonts of the UI, by name. A font is a list of faces tried in order for each
// character (Latin from DejaVu Sans, Hangul from Noto Sans CJK KR, ...), read
// with stb_truetype. Metrics come from the font files, so text measures the
// same headless and on screen; glyphs become distance-field bitmaps in one
// shared atlas the first time they are drawn, at one size for every text size.
// A face whose file is missing is skipped; a font with no usable face at all
// measures with a fixed advance (logged once) and draws nothing.
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace eng {

class UIAtlas;

struct FontFaceSpec {
  std::string path;
  int index = 0;  // face inside a collection (.ttc)
};

struct FontGlyph {
  int face = -1;      // library face, -1: fixed-advance stand-in
  int index = 0;      // glyph index in the face
  float advance = 0;  // em units
  int box = -1;       // atlas entry: -1 not drawn yet, -2 nothing to draw
};

// A glyph's distance-field bitmap in the atlas, in pixels at kSdfEm.
struct GlyphBox {
  int x = 0, y = 0, w = 0, h = 0;
  float xoff = 0, yoff = 0;  // from the pen position on the baseline, y down
};

class FontSet {
 public:
  const std::string& name() const { return name_; }
  // Em units; descent is negative.
  float ascent() const { return ascent_; }
  float descent() const { return descent_; }
  float lineGap() const { return lineGap_; }
  float lineHeight() const { return ascent_ - descent_ + lineGap_; }
  bool fixedAdvance() const { return fixed_; }
  // The glyph for a code point (the first face that has it).
  const FontGlyph& Glyph(uint32_t cp);
  // Advance of a code point at a size in pixels.
  float Advance(uint32_t cp, float size) { return Glyph(cp).advance * size; }

 private:
  friend class FontLibrary;
  std::string name_;
  std::vector<FontFaceSpec> specs_;
  std::vector<int> faces_;  // loaded faces, in order
  bool loaded_ = false;
  bool fixed_ = false;
  float ascent_ = 0.8f, descent_ = -0.2f, lineGap_ = 0;
  std::unordered_map<uint32_t, FontGlyph> cache_;
};

class FontLibrary {
 public:
  static constexpr float kSdfEm = 40.0f;  // em size of the distance fields
  static constexpr int kSdfPad = 5;       // distance range in pixels

  // Adds or replaces a font. Faces load on first use.
  static void Register(const std::string& name, std::vector<FontFaceSpec> faces);
  static bool Has(const std::string& name);
  // The font of that name; an unknown name gives the default font (logged once).
  static FontSet& Get(const std::string& name);
  static FontSet& Default();
  static const std::string& defaultName();

  // The glyph's bitmap, drawn into the atlas on first use; null when it has
  // no ink (space) or no face.
  static const GlyphBox* Box(FontGlyph& g);
  static const UIAtlas& atlas();
  // Glyph bitmaps drawn so far (characters appear in the atlas as they are first drawn).
  static int rasterizedGlyphs();
  // Bumps when the atlas is emptied (texts lay out again).
  static uint64_t generation();

  // Back to the built-in fonts: "sans" (DejaVu Sans, then Noto Sans CJK KR),
  // "sans-ko" (Noto Sans CJK KR first), "sans-bold".
  static void Reset();
};

}  // namespace eng
