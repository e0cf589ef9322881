#include "platform/ui/text_layout.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "platform/log/log.h"
#include "platform/ui/font.h"
#include "platform/ui/sprite_library.h"

namespace eng {

namespace {

constexpr uint32_t kReplacement = 0xfffd;
constexpr uint32_t kObject = 0xfffc;  // stands for an inline sprite

// Reads one code point at s[i]; returns its byte length (at least 1).
int DecodeUtf8(const std::string& s, size_t i, uint32_t& cp) {
  const auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
  unsigned char c = b(i);
  int len = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xe ? 3 : (c >> 3) == 0x1e ? 4 : 0;
  if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
    cp = kReplacement;
    return 1;
  }
  if (len == 1) {
    cp = c;
    return 1;
  }
  uint32_t v = c & (0xff >> (len + 1));
  for (int k = 1; k < len; ++k) {
    unsigned char n = b(i + static_cast<size_t>(k));
    if ((n & 0xc0) != 0x80) {
      cp = kReplacement;
      return 1;
    }
    v = (v << 6) | (n & 0x3f);
  }
  static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
  if (v < kMin[len] || v > 0x10ffff || (v >= 0xd800 && v <= 0xdfff)) v = kReplacement;
  cp = v;
  return len;
}

bool EqualsNoCase(const char* a, size_t n, const char* lit) {
  if (std::strlen(lit) != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != lit[i]) return false;
  return true;
}

std::string Unquote(std::string v) {
  while (!v.empty() && v.back() == ' ') v.pop_back();
  size_t a = 0;
  while (a < v.size() && v[a] == ' ') ++a;
  v = v.substr(a);
  if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) v = v.substr(1, v.size() - 2);
  return v;
}

struct Style {
  int bold = 0, italic = 0;
  std::vector<uint32_t> colors;
  struct Size {
    uint8_t flag;
    float value;
  };
  std::vector<Size> sizes;
};

RichChar Styled(const Style& st, uint32_t cp) {
  RichChar c;
  c.cp = cp;
  if (st.bold > 0) c.flags |= RichChar::kBold;
  if (st.italic > 0) c.flags |= RichChar::kItalic;
  if (!st.colors.empty()) {
    c.flags |= RichChar::kColor;
    c.color = st.colors.back();
  }
  if (!st.sizes.empty()) {
    c.flags |= st.sizes.back().flag;
    c.size = st.sizes.back().value;
  }
  return c;
}

// Applies a tag (the text between < and >); false when it is not one.
bool ApplyTag(const std::string& tag, Style& st, std::vector<RichChar>& out) {
  const char* t = tag.data();
  const size_t n = tag.size();
  if (EqualsNoCase(t, n, "b")) return ++st.bold, true;
  if (EqualsNoCase(t, n, "/b")) return st.bold = std::max(0, st.bold - 1), true;
  if (EqualsNoCase(t, n, "i")) return ++st.italic, true;
  if (EqualsNoCase(t, n, "/i")) return st.italic = std::max(0, st.italic - 1), true;
  if (EqualsNoCase(t, n, "/color")) {
    if (!st.colors.empty()) st.colors.pop_back();
    return true;
  }
  if (EqualsNoCase(t, n, "/size")) {
    if (!st.sizes.empty()) st.sizes.pop_back();
    return true;
  }
  if (EqualsNoCase(t, n, "br") || EqualsNoCase(t, n, "br/")) {
    out.push_back(Styled(st, '\n'));
    return true;
  }
  size_t eq = tag.find('=');
  if (eq == std::string::npos) return false;
  std::string key = tag.substr(0, eq);
  while (!key.empty() && key.back() == ' ') key.pop_back();
  std::string value = Unquote(tag.substr(eq + 1));
  if (EqualsNoCase(key.data(), key.size(), "color")) {
    Color c;
    if (!ParseUIColor(value, c)) return false;
    st.colors.push_back(PackColor(c));
    return true;
  }
  if (EqualsNoCase(key.data(), key.size(), "size")) {
    bool pct = !value.empty() && value.back() == '%';
    if (pct) value.pop_back();
    if (value.size() > 2 && EqualsNoCase(value.data() + value.size() - 2, 2, "px")) value.resize(value.size() - 2);
    if (value.empty()) return false;
    char* end = nullptr;
    float v = std::strtof(value.c_str(), &end);
    if (end != value.c_str() + value.size() || !(v > 0) || v > 10000) return false;
    st.sizes.push_back(pct ? Style::Size{RichChar::kSizeRel, v / 100.0f} : Style::Size{RichChar::kSizeAbs, v});
    return true;
  }
  // <sprite=star>, <sprite name=star>, <sprite name="star">
  std::string name;
  if (EqualsNoCase(key.data(), key.size(), "sprite")) {
    name = value;
  } else if (key.size() > 6 && EqualsNoCase(key.data(), 6, "sprite") && key[6] == ' ') {
    std::string attr = Unquote(key.substr(7));
    if (!EqualsNoCase(attr.data(), attr.size(), "name")) return false;
    name = value;
  } else {
    return false;
  }
  if (name.empty()) return false;
  const Sprite* sp = SpriteLibrary::Find(name);
  if (!sp) Log::Warning("UI text: unknown sprite '" + name + "'");
  RichChar c = Styled(st, kObject);
  c.flags |= RichChar::kSprite;
  c.sprite = sp ? sp->id : SpriteLibrary::Missing().id;
  out.push_back(c);
  return true;
}

bool IsSpace(uint32_t cp) { return cp == ' ' || cp == '\t' || cp == 0x3000 || cp == 0xa0; }
// Characters a line may break before and after: Chinese and Japanese script.
bool BreaksAnywhere(uint32_t cp) {
  return (cp >= 0x2e80 && cp <= 0x9fff && !(cp >= 0x3130 && cp <= 0x318f)) || (cp >= 0xf900 && cp <= 0xfaff) ||
         (cp >= 0xff00 && cp <= 0xffef);
}

}  // namespace

void AppendUtf8(std::string& out, uint32_t cp) {
  if (cp < 0x80) {
    out += static_cast<char>(cp);
  } else if (cp < 0x800) {
    out += static_cast<char>(0xc0 | (cp >> 6));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else if (cp < 0x10000) {
    out += static_cast<char>(0xe0 | (cp >> 12));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  } else {
    out += static_cast<char>(0xf0 | (cp >> 18));
    out += static_cast<char>(0x80 | ((cp >> 12) & 0x3f));
    out += static_cast<char>(0x80 | ((cp >> 6) & 0x3f));
    out += static_cast<char>(0x80 | (cp & 0x3f));
  }
}

void ParseRichText(const std::string& s, bool rich, std::vector<RichChar>& out) {
  out.clear();
  Style st;
  size_t i = 0;
  while (i < s.size()) {
    if (rich && s[i] == '<') {
      size_t j = i + 1;
      while (j < s.size() && j - i < 128 && s[j] != '>' && s[j] != '<') ++j;
      if (j < s.size() && s[j] == '>' && ApplyTag(s.substr(i + 1, j - i - 1), st, out)) {
        i = j + 1;
        continue;
      }
    }
    uint32_t cp = 0;
    int len = DecodeUtf8(s, i, cp);
    i += static_cast<size_t>(len);
    if (cp == '\r') continue;
    out.push_back(Styled(st, cp));
  }
}

std::string PlainTextOf(const std::vector<RichChar>& chars) {
  std::string out;
  for (const RichChar& c : chars) AppendUtf8(out, c.cp);
  return out;
}

void LayoutText(const std::vector<RichChar>& chars, const TextSettings& s, Vec2 box, TextLayoutResult& out) {
  out.glyphs.clear();
  out.lines.clear();
  out.width = out.height = 0;
  out.truncated = false;
  out.size = s.size;
  FontSet& font = s.font ? *s.font : FontLibrary::Default();
  const size_t n = chars.size();
  if (n == 0) return;

  // Per-character size and advance.
  thread_local std::vector<float> sizes, adv;
  thread_local std::vector<const FontGlyph*> glyphs;
  sizes.resize(n);
  adv.resize(n);
  glyphs.resize(n);
  for (size_t i = 0; i < n; ++i) {
    const RichChar& c = chars[i];
    float sz = s.size;
    if (c.flags & RichChar::kSizeAbs) sz = c.size;
    if (c.flags & RichChar::kSizeRel) sz = s.size * c.size;
    sizes[i] = sz;
    glyphs[i] = nullptr;
    if (c.cp == '\n') {
      adv[i] = 0;
    } else if (c.flags & RichChar::kSprite) {
      const Sprite& sp = SpriteLibrary::Get(c.sprite);
      float aspect = sp.h > 0 ? static_cast<float>(sp.w) / static_cast<float>(sp.h) : 1.0f;
      adv[i] = sz * aspect * 1.05f;
    } else if (c.cp == '\t') {
      adv[i] = font.Advance(' ', sz) * 4;
    } else {
      const FontGlyph& g = font.Glyph(c.cp);
      glyphs[i] = &g;
      adv[i] = g.advance * sz;
    }
  }

  // Line breaking: ranges [start, end) of characters.
  const bool wrap = s.horizontal == HorizontalOverflow::Wrap && box.x > 0;
  const float maxW = wrap ? box.x + 0.01f : 1e30f;
  thread_local std::vector<std::pair<int, int>> ranges;
  ranges.clear();
  int start = 0;
  float x = 0;
  int breakEnd = -1, breakNext = -1;
  auto noteBreaks = [&](int i) {
    uint32_t cp = chars[static_cast<size_t>(i)].cp;
    if (IsSpace(cp)) {
      breakEnd = i;
      breakNext = i + 1;
    } else if (BreaksAnywhere(cp) || (chars[static_cast<size_t>(i)].flags & RichChar::kSprite)) {
      breakEnd = i + 1;
      breakNext = i + 1;
    }
  };
  for (int i = 0; i < static_cast<int>(n); ++i) {
    const RichChar& c = chars[static_cast<size_t>(i)];
    if (c.cp == '\n') {
      ranges.emplace_back(start, i);
      start = i + 1;
      x = 0;
      breakEnd = -1;
      continue;
    }
    const float a = adv[static_cast<size_t>(i)];
    if (wrap && i > start && !IsSpace(c.cp) && x + a > maxW) {
      if (BreaksAnywhere(c.cp) && (breakEnd < 0 || breakEnd < i)) {
        // Before a Chinese or Japanese character is always a break.
        breakEnd = i;
        breakNext = i;
      }
      if (breakEnd > start) {
        ranges.emplace_back(start, breakEnd);
        start = breakNext;
      } else {
        ranges.emplace_back(start, i);  // one word longer than the line
        start = i;
      }
      while (start < i && IsSpace(chars[static_cast<size_t>(start)].cp)) ++start;
      x = 0;
      breakEnd = -1;
      for (int k = start; k < i; ++k) {
        x += adv[static_cast<size_t>(k)];
        noteBreaks(k);
      }
    }
    x += a;
    noteBreaks(i);
  }
  ranges.emplace_back(start, static_cast<int>(n));

  // Line metrics and vertical placement.
  float top = 0;
  const float boxH = box.y;
  for (size_t li = 0; li < ranges.size(); ++li) {
    auto [a, b] = ranges[li];
    float maxSize = 0, w = 0, wTrim = 0;
    for (int k = a; k < b; ++k) {
      maxSize = std::max(maxSize, sizes[static_cast<size_t>(k)]);
      w += adv[static_cast<size_t>(k)];
      if (!IsSpace(chars[static_cast<size_t>(k)].cp)) wTrim = w;
    }
    if (maxSize <= 0) maxSize = s.size;
    const float lh = font.lineHeight() * maxSize;
    const bool last = li + 1 == ranges.size();
    if (s.vertical == VerticalOverflow::Truncate && boxH > 0 && top + lh > boxH + 0.5f) {
      out.truncated = true;
      break;
    }
    TextLine line;
    line.first = a;  // character index for now; glyph index below
    line.count = b - a;
    line.width = wTrim;
    line.top = top;
    line.height = last ? lh : lh * s.lineSpacing;
    line.baseline = top + (font.lineGap() * 0.5f + font.ascent()) * maxSize;
    out.lines.push_back(line);
    top += lh * s.lineSpacing;
    out.height = line.top + lh;
  }

  // Truncation at the right edge (no wrapping).
  if (s.horizontal == HorizontalOverflow::Truncate && box.x > 0) {
    for (TextLine& line : out.lines) {
      float w = 0, keep = 0;
      int count = 0;
      for (int k = line.first; k < line.first + line.count; ++k) {
        w += adv[static_cast<size_t>(k)];
        if (w > box.x + 0.5f) {
          out.truncated = true;
          break;
        }
        ++count;
        if (!IsSpace(chars[static_cast<size_t>(k)].cp)) keep = w;
      }
      line.count = count;
      line.width = keep;
    }
  }
  for (const TextLine& line : out.lines) out.width = std::max(out.width, line.width);

  // Alignment and the glyph list.
  const float ax = AnchorX(s.alignment), ay = AnchorYFromTop(s.alignment);
  const float bw = box.x > 0 ? box.x : out.width;
  const float bh = box.y > 0 ? box.y : out.height;
  const float oy = (bh - out.height) * ay;
  for (TextLine& line : out.lines) {
    const float ox = (bw - line.width) * ax;
    float pen = 0;
    const int firstChar = line.first;
    line.first = static_cast<int>(out.glyphs.size());
    for (int k = firstChar; k < firstChar + line.count; ++k) {
      const RichChar& c = chars[static_cast<size_t>(k)];
      const size_t ku = static_cast<size_t>(k);
      if (!IsSpace(c.cp) && c.cp != '\n') {
        LaidGlyph g;
        g.pen = Vec2(ox + pen, oy + line.baseline);
        g.size = sizes[ku];
        g.glyph = glyphs[ku];
        g.sprite = (c.flags & RichChar::kSprite) ? c.sprite : -1;
        g.color = c.color;
        g.flags = c.flags | (s.bold ? RichChar::kBold : 0);
        g.cp = c.cp;
        out.glyphs.push_back(g);
      }
      pen += adv[ku];
    }
    line.count = static_cast<int>(out.glyphs.size()) - line.first;
    line.top += oy;
    line.baseline += oy;
  }
}

float BestFitSize(const std::vector<RichChar>& chars, const TextSettings& s, Vec2 box, float minSize, float maxSize,
                  TextLayoutResult& scratch) {
  int lo = static_cast<int>(std::ceil(std::max(1.0f, minSize)));
  int hi = static_cast<int>(std::floor(std::max(minSize, maxSize)));
  if (hi < lo) hi = lo;
  TextSettings t = s;
  t.vertical = VerticalOverflow::Overflow;
  auto fits = [&](int size) {
    t.size = static_cast<float>(size);
    LayoutText(chars, t, box, scratch);
    bool h = box.y <= 0 || scratch.height <= box.y + 0.5f;
    bool w = box.x <= 0 || s.horizontal == HorizontalOverflow::Wrap || scratch.width <= box.x + 0.5f;
    return h && w;
  };
  if (fits(hi)) return static_cast<float>(hi);
  int best = lo;
  while (lo < hi) {
    int mid = (lo + hi + 1) / 2;
    if (fits(mid)) {
      best = mid;
      lo = mid;
    } else {
      hi = mid - 1;
    }
  }
  return static_cast<float>(best);
}

}  // namespace eng
