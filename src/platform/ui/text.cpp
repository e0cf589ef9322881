#include "platform/ui/text.h"

#include <algorithm>

#include "platform/ui/font.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_library.h"

namespace eng {

void Text::FillKey(Key& k, Vec2 box) const {
  k.text = text;
  k.font = font;
  k.size = fontSize;
  k.spacing = lineSpacing;
  k.fitMin = bestFitMin;
  k.fitMax = bestFitMax;
  k.alignment = alignment;
  k.h = horizontalOverflow;
  k.v = verticalOverflow;
  k.rich = richText;
  k.bold = bold;
  k.fit = bestFit;
  k.box = box;
  k.fontGen = FontLibrary::generation();
}

bool Text::Stale(Vec2 box) const {
  const Key& k = key_;
  return k.size != fontSize || k.spacing != lineSpacing || k.alignment != alignment || k.h != horizontalOverflow ||
         k.v != verticalOverflow || k.rich != richText || k.bold != bold || k.fit != bestFit ||
         (bestFit && (k.fitMin != bestFitMin || k.fitMax != bestFitMax)) || k.box != box ||
         k.fontGen != FontLibrary::generation() || k.font != font || k.text != text;
}

const TextLayoutResult& Text::layout() {
  RectTransform* rt = rectTransform();
  Vec2 box = rt ? rt->rect().size() : Vec2(0);
  if (!Stale(box)) return layout_;
  const bool reparse = key_.text != text || key_.rich != richText || key_.fontGen != FontLibrary::generation();
  if (key_.font != font || !fontSet_ || key_.fontGen != FontLibrary::generation()) fontSet_ = &FontLibrary::Get(font);
  FillKey(key_, box);
  if (reparse) ParseRichText(text, richText, chars_);
  TextSettings s;
  s.font = fontSet_;
  s.size = fontSize;
  s.lineSpacing = lineSpacing;
  s.alignment = alignment;
  s.horizontal = horizontalOverflow;
  s.vertical = verticalOverflow;
  s.bold = bold;
  if (bestFit) s.size = BestFitSize(chars_, s, box, bestFitMin, bestFitMax, scratch_);
  LayoutText(chars_, s, box, layout_);
  return layout_;
}

void Text::Reserve(size_t bytes, size_t chars) {
  text.reserve(bytes);
  key_.text.reserve(bytes);
  chars_.reserve(chars);
  // Each line but the last holds a character at least (its break, if nothing else).
  for (TextLayoutResult* r : {&layout_, &scratch_}) {
    r->glyphs.reserve(chars);
    r->lines.reserve(chars + 1);
  }
}

std::string Text::PlainText() {
  layout();
  return PlainTextOf(chars_);
}

float Text::preferredWidth() {
  layout();
  TextSettings s;
  s.font = fontSet_;
  s.size = fontSize;
  s.lineSpacing = lineSpacing;
  s.horizontal = HorizontalOverflow::Overflow;
  s.bold = bold;
  LayoutText(chars_, s, Vec2(0), scratch_);
  return scratch_.width;
}

float Text::preferredHeight() {
  const TextLayoutResult& r = layout();
  if (verticalOverflow == VerticalOverflow::Overflow) return r.height;
  RectTransform* rt = rectTransform();
  TextSettings s;
  s.font = fontSet_;
  s.size = r.size;
  s.lineSpacing = lineSpacing;
  s.horizontal = horizontalOverflow;
  s.bold = bold;
  LayoutText(chars_, s, Vec2(rt ? rt->rect().w : 0, 0), scratch_);
  return scratch_.height;
}

void Text::Populate(UIMesh& out, const Color& modulate) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  const TextLayoutResult& L = layout();
  const UIRect r = rt->rect();
  const uint32_t base = PackColor(color * modulate);
  const float k1 = 1.0f / FontLibrary::kSdfEm;
  for (const LaidGlyph& g : L.glyphs) {
    uint32_t col = base;
    if (g.flags & RichChar::kColor) {
      // A colour tag replaces the label's colour; the label's alpha still fades it.
      Color rc = UnpackColor(g.color);
      rc.a *= color.a;
      col = PackColor(rc * modulate);
    }
    const float italic = (g.flags & RichChar::kItalic) ? 0.2f : 0.0f;
    if (g.sprite >= 0) {
      const Sprite& sp = SpriteLibrary::Get(g.sprite);
      float h = g.size, w = g.size * (sp.h > 0 ? static_cast<float>(sp.w) / static_cast<float>(sp.h) : 1.0f);
      float x0 = r.x + g.pen.x + g.size * 0.025f, y1 = r.yMax() - (g.pen.y - g.size * 0.82f);
      uint32_t white = PackColor(Color(1, 1, 1, color.a) * modulate);
      out.AddRect(UIRect(x0, y1 - h, w, h), sp.uv(), white, UIParams(kUIModeSprite));
      continue;
    }
    if (!g.glyph) continue;
    const GlyphBox* b = FontLibrary::Box(const_cast<FontGlyph&>(*g.glyph));
    if (!b) continue;
    const float k = g.size * k1;
    const float x0 = r.x + g.pen.x + b->xoff * k;
    const float x1 = x0 + static_cast<float>(b->w) * k;
    const float yTop = r.yMax() - (g.pen.y + b->yoff * k);
    const float yBot = yTop - static_cast<float>(b->h) * k;
    // Italic leans the top of the glyph right, about the baseline.
    const float base_y = r.yMax() - g.pen.y;
    const float sTop = italic * (yTop - base_y), sBot = italic * (yBot - base_y);
    Vec2 p[4] = {Vec2(x0 + sBot, yBot), Vec2(x0 + sTop, yTop), Vec2(x1 + sTop, yTop), Vec2(x1 + sBot, yBot)};
    const float u0 = static_cast<float>(b->x), v0 = static_cast<float>(b->y);
    const float u1 = u0 + static_cast<float>(b->w), v1 = v0 + static_cast<float>(b->h);
    Vec2 t[4] = {Vec2(u0, v1), Vec2(u0, v0), Vec2(u1, v0), Vec2(u1, v1)};
    const uint8_t weight = (g.flags & RichChar::kBold) ? 255 : 0;
    out.AddQuad(p, t, col, UIParams(kUIModeGlyph, 0, weight));
  }
}

}  // namespace eng
