#include "platform/ui/font.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <vector>
#include <iterator>
#include <set>

#define STBTT_STATIC
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb/stb_truetype.h>

#include "platform/log/log.h"
#include "platform/time/startup_timing.h"
#include "platform/ui/ui_atlas.h"

namespace eng {

namespace {

// stb's distance fields skip cubic segments, so faces with CFF outlines (the
// Noto CJK fonts) lose every curve. Such glyphs are flattened into line
// segments here and measured the same way: distance to the nearest edge in
// pixels, negative outside (non-zero winding), mapped as stb does.
unsigned char* CubicSafeSdf(const stbtt_fontinfo* info, float scale, int glyph, int padding, unsigned char onedge,
                            float distScale, int* width, int* height, int* xoff, int* yoff) {
  stbtt_vertex* verts = nullptr;
  const int n = stbtt_GetGlyphShape(info, glyph, &verts);
  bool cubic = false;
  for (int i = 0; i < n; ++i) cubic |= verts[i].type == STBTT_vcubic;
  if (!cubic) {
    stbtt_FreeShape(info, verts);
    return stbtt_GetGlyphSDF(info, scale, glyph, padding, onedge, distScale, width, height, xoff, yoff);
  }
  int ix0 = 0, iy0 = 0, ix1 = 0, iy1 = 0;
  stbtt_GetGlyphBitmapBoxSubpixel(info, glyph, scale, scale, 0, 0, &ix0, &iy0, &ix1, &iy1);
  if (ix0 == ix1 || iy0 == iy1) {
    stbtt_FreeShape(info, verts);
    return nullptr;
  }
  ix0 -= padding;
  iy0 -= padding;
  ix1 += padding;
  iy1 += padding;
  const int w = ix1 - ix0, h = iy1 - iy0;
  // Segments in pixel space (y down), contours closed by the font's own moves.
  struct Seg {
    float x0, y0, x1, y1;
  };
  std::vector<Seg> segs;
  segs.reserve(static_cast<size_t>(n) * 4);
  float px = 0, py = 0;
  auto P = [scale](float x, float y, float& ox, float& oy) {
    ox = x * scale;
    oy = -y * scale;
  };
  for (int i = 0; i < n; ++i) {
    const stbtt_vertex& v = verts[i];
    float x = 0, y = 0;
    P(v.x, v.y, x, y);
    if (v.type == STBTT_vmove) {
    } else if (v.type == STBTT_vline) {
      segs.push_back({px, py, x, y});
    } else {
      float cx = 0, cy = 0, dx = 0, dy = 0;
      P(v.cx, v.cy, cx, cy);
      if (v.type == STBTT_vcubic) P(v.cx1, v.cy1, dx, dy);
      const int steps = 8;
      float lx = px, ly = py;
      for (int k = 1; k <= steps; ++k) {
        const float t = static_cast<float>(k) / steps, u = 1 - t;
        float nx, ny;
        if (v.type == STBTT_vcubic) {
          nx = u * u * u * px + 3 * u * u * t * cx + 3 * u * t * t * dx + t * t * t * x;
          ny = u * u * u * py + 3 * u * u * t * cy + 3 * u * t * t * dy + t * t * t * y;
        } else {
          nx = u * u * px + 2 * u * t * cx + t * t * x;
          ny = u * u * py + 2 * u * t * cy + t * t * y;
        }
        segs.push_back({lx, ly, nx, ny});
        lx = nx;
        ly = ny;
      }
    }
    px = x;
    py = y;
  }
  stbtt_FreeShape(info, verts);
  auto* out = static_cast<unsigned char*>(STBTT_malloc(static_cast<size_t>(w) * static_cast<size_t>(h), nullptr));
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const float sx = static_cast<float>(x + ix0) + 0.5f, sy = static_cast<float>(y + iy0) + 0.5f;
      float best = 1e30f;
      int winding = 0;
      for (const Seg& g : segs) {
        const float ex = g.x1 - g.x0, ey = g.y1 - g.y0;
        const float len2 = ex * ex + ey * ey;
        float t = len2 > 0 ? ((sx - g.x0) * ex + (sy - g.y0) * ey) / len2 : 0;
        t = t < 0 ? 0 : (t > 1 ? 1 : t);
        const float qx = g.x0 + ex * t - sx, qy = g.y0 + ey * t - sy;
        best = std::min(best, qx * qx + qy * qy);
        if ((g.y0 <= sy) != (g.y1 <= sy)) {
          const float cross = g.x0 + (sy - g.y0) / (g.y1 - g.y0) * ex;
          if (cross > sx) winding += g.y1 > g.y0 ? 1 : -1;
        }
      }
      float d = std::sqrt(best);
      if (winding == 0) d = -d;
      float val = static_cast<float>(onedge) + distScale * d;
      out[y * w + x] = static_cast<unsigned char>(val < 0 ? 0 : (val > 255 ? 255 : val));
    }
  *width = w;
  *height = h;
  *xoff = ix0;
  *yoff = iy0;
  return out;
}

#ifdef __EMSCRIPTEN__
// The page packages subsets made at build time with the characters the game
// uses (the Korean face taken out of its collection).
constexpr const char* kDejaVu = "/fonts/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/fonts/DejaVuSans-Bold.ttf";
constexpr const char* kNotoCjk = "/fonts/NotoSansKR-Regular.otf";
constexpr const char* kNotoCjkBold = "/fonts/NotoSansKR-Bold.otf";
constexpr int kNotoKoreanFace = 0;
#else
constexpr const char* kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
constexpr const char* kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
constexpr const char* kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
constexpr const char* kNotoCjkBold = "/usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc";
constexpr int kNotoKoreanFace = 1;  // "Noto Sans CJK KR" in the collections
#endif

// A font file's bytes, mapped rather than read: the CJK collections are some
// 20 MB each and text touches a small part of them, so only what is used is
// ever paged in (reading them whole was a third of the start-up).
struct FileBytes {
  const unsigned char* data = nullptr;
  size_t size = 0;
  void* map = nullptr;
  std::vector<unsigned char> copy;  // where mapping is not possible
  FileBytes() = default;
  FileBytes(const FileBytes&) = delete;
  FileBytes& operator=(const FileBytes&) = delete;
  ~FileBytes() {
    if (map) munmap(map, size);
  }
};
using Bytes = std::shared_ptr<FileBytes>;

Bytes MapFile(const std::string& path) {
  auto b = std::make_shared<FileBytes>();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd >= 0) {
    struct stat st {};
    if (fstat(fd, &st) == 0 && st.st_size > 0) {
      void* m = mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
      if (m != MAP_FAILED) {
        b->map = m;
        b->size = static_cast<size_t>(st.st_size);
        b->data = static_cast<const unsigned char*>(m);
      }
    }
    ::close(fd);
    if (b->data) return b;
  }
  std::ifstream in(path, std::ios::binary);
  if (!in) return nullptr;
  b->copy.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  if (b->copy.empty()) return nullptr;
  b->data = b->copy.data();
  b->size = b->copy.size();
  return b;
}

struct Face {
  std::string path;
  int index = 0;
  Bytes data;
  stbtt_fontinfo info{};
  float emScale = 0;  // em units per font unit
  float ascent = 0, descent = 0, lineGap = 0;
  std::unordered_map<int, int> boxes;  // glyph index -> library box
};

struct Lib {
  std::vector<std::unique_ptr<Face>> faces;
  std::unordered_map<std::string, std::unique_ptr<FontSet>> sets;
  std::unordered_map<std::string, Bytes> files;
  std::vector<GlyphBox> boxes;
  UIAtlas atlas{1, 2048, 512, 4096};
  uint64_t generation = 1;
  std::set<std::string> warned;
  bool ready = false;
  std::string defaultName = "sans";
};

Lib& Raw() {
  static Lib l;
  return l;
}

void RegisterBuiltins(Lib& l);

Lib& L() {
  Lib& l = Raw();
  if (!l.ready) {
    l.ready = true;
    RegisterBuiltins(l);
  }
  return l;
}

void WarnOnce(Lib& l, const std::string& key, const std::string& msg) {
  if (l.warned.insert(key).second) Log::Warning(msg);
}

Bytes ReadFile(Lib& l, const std::string& path) {
  auto it = l.files.find(path);
  if (it != l.files.end()) return it->second;
  Bytes data = MapFile(path);
  l.files[path] = data;  // a miss is remembered too
  return data;
}

int LoadFace(Lib& l, const FontFaceSpec& spec) {
  for (size_t i = 0; i < l.faces.size(); ++i)
    if (l.faces[i]->path == spec.path && l.faces[i]->index == spec.index) return static_cast<int>(i);
  StartupTiming::Scope timing("font faces");
  Bytes data = ReadFile(l, spec.path);
  if (!data) {
    WarnOnce(l, "file:" + spec.path, "UI font file missing: " + spec.path);
    return -1;
  }
  int offset = stbtt_GetFontOffsetForIndex(data->data, spec.index);
  auto f = std::make_unique<Face>();
  if (offset < 0 || !stbtt_InitFont(&f->info, data->data, offset)) {
    WarnOnce(l, "face:" + spec.path + "#" + std::to_string(spec.index),
             "UI font face " + std::to_string(spec.index) + " of " + spec.path + " cannot be read");
    return -1;
  }
  f->path = spec.path;
  f->index = spec.index;
  f->data = data;
  f->emScale = stbtt_ScaleForMappingEmToPixels(&f->info, 1.0f);
  int asc = 0, desc = 0, gap = 0;
  stbtt_GetFontVMetrics(&f->info, &asc, &desc, &gap);
  f->ascent = static_cast<float>(asc) * f->emScale;
  f->descent = static_cast<float>(desc) * f->emScale;
  f->lineGap = static_cast<float>(gap) * f->emScale;
  l.faces.push_back(std::move(f));
  return static_cast<int>(l.faces.size() - 1);
}

void Load(Lib& l, FontSet& s, std::vector<int>& faces, bool& fixed, float& asc, float& desc, float& gap,
          const std::vector<FontFaceSpec>& specs) {
  faces.clear();
  for (const FontFaceSpec& spec : specs) {
    int id = LoadFace(l, spec);
    if (id >= 0) faces.push_back(id);
  }
  fixed = faces.empty();
  if (fixed) {
    WarnOnce(l, "set:" + s.name(), "UI font '" + s.name() + "' has no usable face; text is measured with a fixed advance");
    asc = 0.8f;
    desc = -0.2f;
    gap = 0;
    return;
  }
  const Face& f = *l.faces[static_cast<size_t>(faces.front())];
  asc = f.ascent;
  desc = f.descent;
  gap = f.lineGap;
}

bool Wide(uint32_t cp) {
  return (cp >= 0x1100 && cp <= 0x11ff) || (cp >= 0x2e80 && cp <= 0xa4cf) || (cp >= 0xac00 && cp <= 0xd7a3) ||
         (cp >= 0xf900 && cp <= 0xfaff) || (cp >= 0xff00 && cp <= 0xff60);
}

void RegisterBuiltins(Lib&) {
  auto add = [](const std::string& name, std::vector<FontFaceSpec> specs) { FontLibrary::Register(name, std::move(specs)); };
  add("sans", {{kDejaVu, 0}, {kNotoCjk, kNotoKoreanFace}});
  add("sans-ko", {{kNotoCjk, kNotoKoreanFace}, {kDejaVu, 0}});
  add("sans-bold", {{kDejaVuBold, 0}, {kNotoCjkBold, kNotoKoreanFace}, {kNotoCjk, kNotoKoreanFace}});
}

}  // namespace

const FontGlyph& FontSet::Glyph(uint32_t cp) {
  auto it = cache_.find(cp);
  if (it != cache_.end()) return it->second;
  Lib& l = L();
  FontGlyph g;
  if (!loaded_) {
    loaded_ = true;
    Load(l, *this, faces_, fixed_, ascent_, descent_, lineGap_, specs_);
  }
  if (fixed_) {
    g.face = -1;
    g.advance = Wide(cp) ? 1.0f : 0.55f;
    g.box = -2;
  } else {
    int found = -1, index = 0;
    for (int id : faces_) {
      int gi = stbtt_FindGlyphIndex(&l.faces[static_cast<size_t>(id)]->info, static_cast<int>(cp));
      if (gi != 0) {
        found = id;
        index = gi;
        break;
      }
    }
    if (found < 0) found = faces_.front();  // the missing-glyph box of the first face
    const Face& f = *l.faces[static_cast<size_t>(found)];
    int adv = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&f.info, index, &adv, &lsb);
    g.face = found;
    g.index = index;
    g.advance = static_cast<float>(adv) * f.emScale;
    auto b = f.boxes.find(index);
    g.box = b == f.boxes.end() ? -1 : b->second;
  }
  return cache_.emplace(cp, g).first->second;
}

void FontLibrary::Register(const std::string& name, std::vector<FontFaceSpec> faces) {
  Lib& l = Raw();
  if (!l.ready) {
    l.ready = true;
    RegisterBuiltins(l);
  }
  auto s = std::make_unique<FontSet>();
  s->name_ = name;
  s->specs_ = std::move(faces);
  l.sets[name] = std::move(s);
}

bool FontLibrary::Has(const std::string& name) {
  Lib& l = L();
  return l.sets.count(name) > 0;
}

FontSet& FontLibrary::Get(const std::string& name) {
  Lib& l = L();
  auto it = l.sets.find(name);
  if (it != l.sets.end()) return *it->second;
  WarnOnce(l, "name:" + name, "UI font '" + name + "' is not registered; using '" + l.defaultName + "'");
  return Default();
}

FontSet& FontLibrary::Default() {
  Lib& l = L();
  return *l.sets.at(l.defaultName);
}

const std::string& FontLibrary::defaultName() { return L().defaultName; }

const GlyphBox* FontLibrary::Box(FontGlyph& g) {
  if (g.box == -2 || g.face < 0) return nullptr;
  Lib& l = L();
  if (g.box >= 0) return &l.boxes[static_cast<size_t>(g.box)];
  Face& f = *l.faces[static_cast<size_t>(g.face)];
  auto known = f.boxes.find(g.index);
  if (known != f.boxes.end()) {
    g.box = known->second;
    return g.box >= 0 ? &l.boxes[static_cast<size_t>(g.box)] : nullptr;
  }
  StartupTiming::Scope timing("glyph bitmaps");
  float scale = stbtt_ScaleForMappingEmToPixels(&f.info, kSdfEm);
  int w = 0, h = 0, xoff = 0, yoff = 0;
  unsigned char* bmp = CubicSafeSdf(&f.info, scale, g.index, kSdfPad, 128, 128.0f / static_cast<float>(kSdfPad), &w,
                                    &h, &xoff, &yoff);
  int id = -2;
  if (bmp && w > 0 && h > 0) {
    int x = 0, y = 0;
    if (l.atlas.Allocate(w, h, x, y)) {
      l.atlas.Write(x, y, w, h, bmp, w);
      l.boxes.push_back(GlyphBox{x, y, w, h, static_cast<float>(xoff), static_cast<float>(yoff)});
      id = static_cast<int>(l.boxes.size() - 1);
    } else {
      WarnOnce(l, "atlas-full", "UI glyph atlas is full; new characters are not drawn");
    }
  }
  if (bmp) stbtt_FreeSDF(bmp, nullptr);
  f.boxes[g.index] = id;
  g.box = id;
  return id >= 0 ? &l.boxes[static_cast<size_t>(id)] : nullptr;
}

const UIAtlas& FontLibrary::atlas() { return L().atlas; }

int FontLibrary::rasterizedGlyphs() { return static_cast<int>(L().boxes.size()); }

uint64_t FontLibrary::generation() { return L().generation; }

void FontLibrary::Reset() {
  Lib& l = Raw();
  l.sets.clear();
  l.boxes.clear();
  for (auto& f : l.faces) f->boxes.clear();
  l.atlas = UIAtlas(1, 2048, 512, 4096);
  ++l.generation;
  l.ready = true;
  RegisterBuiltins(l);
}

}  // namespace eng
