/*
 * Turns an image's settings into textured triangles in its node's local space. Populate resolves
 * the sprite name to an id, pairs the node's rectangle with the sprite's texels in the atlas, and
 * hands both to the simple, sliced or filled builder. An empty name samples the library's white
 * patch, so plain colours take the same path as pictures. The id is cached until the name changes,
 * so Resolve has to run before spriteId_ or found_ is read.
 */
#include "platform/ui/image.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "platform/log/log.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/sprite_library.h"

namespace eng {

namespace {

void WarnMissing(const std::string& name) {
  static std::set<std::string> warned;
  // insert reports whether the name was new, so each missing name is logged once however many
  // images use it.
  if (warned.insert(name).second) Log::Warning("UI sprite '" + name + "' is not registered; drawing a stand-in");
}

// The white patch is sampled well inside its edges, away from the padding.
UIRect WhiteUV() {
  const Sprite& w = SpriteLibrary::White();
  return UIRect(static_cast<float>(w.x) + 2.0f, static_cast<float>(w.y) + 2.0f, static_cast<float>(w.w) - 4.0f,
                static_cast<float>(w.h) - 4.0f);
}

// Maps a local point to atlas texels, flipping y because local y grows upwards and atlas rows
// downwards. With height 100, uv.y 20 and uv.h 40, a point 25 up lands at 20 + 0.75 * 40 = 50. A
// zero-sized side maps to fraction 0 instead of dividing by zero.
struct UVMap {
  UIRect r, uv;
  Vec2 operator()(Vec2 p) const {
    float fx = r.w != 0 ? (p.x - r.x) / r.w : 0;
    float fy = r.h != 0 ? (p.y - r.y) / r.h : 0;
    return Vec2(uv.x + fx * uv.w, uv.y + (1.0f - fy) * uv.h);
  }
};

}  // namespace

void Image::Resolve() {
  if (resolved_ && resolvedName_ == sprite) return;
  resolved_ = true;
  resolvedName_ = sprite;
  if (sprite.empty()) {
    // An id of -1 marks the plain white patch, and having no name counts as found.
    spriteId_ = -1;
    found_ = true;
    return;
  }
  const Sprite* s = SpriteLibrary::Find(sprite);
  found_ = s != nullptr;
  if (!s) WarnMissing(sprite);
  spriteId_ = s ? s->id : SpriteLibrary::Missing().id;
}

const Sprite& Image::resolvedSprite() {
  Resolve();
  return spriteId_ < 0 ? SpriteLibrary::White() : SpriteLibrary::Get(spriteId_);
}

bool Image::spriteFound() {
  Resolve();
  return found_;
}

void Image::SetNativeSize() {
  if (sprite.empty()) return;
  const Sprite& s = resolvedSprite();
  RectTransform* rt = rectTransform();
  if (rt) rt->SetSize(Vec2(static_cast<float>(s.w), static_cast<float>(s.h)));
}

void Image::Populate(UIMesh& out, const Color& modulate) {
  RectTransform* rt = rectTransform();
  if (!rt) return;
  Resolve();
  UIRect r = rt->rect();
  if (r.w <= 0 || r.h <= 0) return;
  const uint32_t col = PackColor(color * modulate);
  const bool plain = spriteId_ < 0;
  const Sprite& s = plain ? SpriteLibrary::White() : SpriteLibrary::Get(spriteId_);
  const UIRect uv = plain ? WhiteUV() : s.uv();

  switch (type) {
    case Type::Simple:
      // A 200x100 picture in a 100x100 rectangle has aspect 2 against 1, so the height shrinks to
      // 50 and y moves up by 25.
      if (preserveAspect && !plain && s.w > 0 && s.h > 0) {
        float aspect = static_cast<float>(s.w) / static_cast<float>(s.h);
        if (r.w / r.h > aspect) {
          float w = r.h * aspect;
          r = UIRect(r.x + (r.w - w) * 0.5f, r.y, w, r.h);
        } else {
          float h = r.w / aspect;
          r = UIRect(r.x, r.y + (r.h - h) * 0.5f, r.w, h);
        }
      }
      PopulateSimple(out, r, uv, col);
      break;
    case Type::Sliced:
      if (plain || !s.hasBorder())
        PopulateSimple(out, r, uv, col);
      else
        PopulateSliced(out, r, s, col);
      break;
    case Type::Filled:
      PopulateFilled(out, r, uv, col);
      break;
  }
}

void Image::PopulateSimple(UIMesh& out, const UIRect& r, const UIRect& uv, uint32_t col) {
  out.AddRect(r, uv, col, UIParams(kUIModeSprite));
}

// Cuts rectangle and picture into a 3x3 grid, so corners keep their shape while edges and middle
// stretch. The border holds left, bottom, right, top in x, y, z, w. The multiplier scales only the
// drawn border, not the texels: 20 texels at multiplier 2 cover 10 units.
void Image::PopulateSliced(UIMesh& out, const UIRect& r, const Sprite& s, uint32_t col) {
  const float k = pixelsPerUnitMultiplier > 0 ? 1.0f / pixelsPerUnitMultiplier : 1.0f;
  // Border widths in local units; shrunk together when the rectangle is smaller.
  float bl = s.border.x * k, bb = s.border.y * k, br = s.border.z * k, bt = s.border.w * k;
  // Borders of 30 and 10 in a width of 20 scale by 0.5 to 15 and 5, so the inner lines meet
  // instead of crossing.
  if (bl + br > r.w && bl + br > 0) {
    float f = r.w / (bl + br);
    bl *= f;
    br *= f;
  }
  if (bb + bt > r.h && bb + bt > 0) {
    float f = r.h / (bb + bt);
    bb *= f;
    bt *= f;
  }
  const float xs[4] = {r.xMin(), r.xMin() + bl, r.xMax() - br, r.xMax()};
  const float ys[4] = {r.yMin(), r.yMin() + bb, r.yMax() - bt, r.yMax()};
  const float sx = static_cast<float>(s.x), sy = static_cast<float>(s.y);
  const float sw = static_cast<float>(s.w), sh = static_cast<float>(s.h);
  const float us[4] = {sx, sx + s.border.x, sx + sw - s.border.z, sx + sw};
  // Atlas rows run downwards: the local bottom is the picture's last row.
  const float vs[4] = {sy + sh, sy + sh - s.border.y, sy + s.border.w, sy};
  const uint32_t params = UIParams(kUIModeSprite);
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < 3; ++i) {
      if (i == 1 && j == 1 && !fillCenter) continue;
      // Cells left empty by a zero border or by the shrinking above are dropped.
      if (xs[i + 1] - xs[i] <= 0 || ys[j + 1] - ys[j] <= 0) continue;
      Vec2 p[4] = {Vec2(xs[i], ys[j]), Vec2(xs[i], ys[j + 1]), Vec2(xs[i + 1], ys[j + 1]), Vec2(xs[i + 1], ys[j])};
      Vec2 t[4] = {Vec2(us[i], vs[j]), Vec2(us[i], vs[j + 1]), Vec2(us[i + 1], vs[j + 1]), Vec2(us[i + 1], vs[j])};
      out.AddQuad(p, t, col, params);
    }
  }
}

// Cuts the texture along with the shape, so a partial fill reveals the picture instead of
// squeezing it.
void Image::PopulateFilled(UIMesh& out, const UIRect& r, const UIRect& uv, uint32_t col) {
  float a = fillAmount;
  if (!(a > 0)) return;  // NaN draws nothing too
  if (a >= 1) {
    PopulateSimple(out, r, uv, col);
    return;
  }
  const uint32_t params = UIParams(kUIModeSprite);
  UVMap map{r, uv};
  if (fillMethod == FillMethod::Horizontal) {
    UIRect f = fillOrigin == FillOrigin::Right ? UIRect(r.xMax() - r.w * a, r.y, r.w * a, r.h) : UIRect(r.x, r.y, r.w * a, r.h);
    // The flip in map gives the lower corner the larger v, so hi.y is the top row. A quarter fill
    // from the left with uv (0, 0, 40, 40) gives lo (0, 40) and hi (10, 0), hence uv (0, 0, 10,
    // 40).
    Vec2 lo = map(f.min()), hi = map(f.max());
    out.AddRect(f, UIRect(lo.x, hi.y, hi.x - lo.x, lo.y - hi.y), col, params);
    return;
  }
  if (fillMethod == FillMethod::Vertical) {
    UIRect f = fillOrigin == FillOrigin::Top ? UIRect(r.x, r.yMax() - r.h * a, r.w, r.h * a) : UIRect(r.x, r.y, r.w, r.h * a);
    Vec2 lo = map(f.min()), hi = map(f.max());
    out.AddRect(f, UIRect(lo.x, hi.y, hi.x - lo.x, lo.y - hi.y), col, params);
    return;
  }

  // Radial: a fan from the centre to the points where the swept edge meets
  // the rectangle, passing through the corners on the way.
  const Vec2 c = r.center();
  const float hw = r.w * 0.5f, hh = r.h * 0.5f;
  float start = 0;
  switch (fillOrigin) {
    case FillOrigin::Bottom: start = -90; break;
    case FillOrigin::Right: start = 0; break;
    case FillOrigin::Top: start = 90; break;
    case FillOrigin::Left: start = 180; break;
  }
  const float dir = fillClockwise ? -1.0f : 1.0f;
  const float sweep = 360.0f * a;
  // Follows a ray from the centre to the first side it meets. With half sizes 50 and 25 at 45
  // degrees, the distances are about 70.7 and 35.4, and the shorter gives offset (25, 25). The
  // huge value rules out a side the ray runs parallel to.
  auto edge = [&](float deg) {
    float rad = deg * kDeg2Rad;
    Vec2 d(std::cos(rad), std::sin(rad));
    float tx = std::fabs(d.x) > 1e-6f ? hw / std::fabs(d.x) : 1e30f;
    float ty = std::fabs(d.y) > 1e-6f ? hh / std::fabs(d.y) : 1e30f;
    return c + d * std::min(tx, ty);
  };
  const float ca = std::atan2(hh, hw) * kRad2Deg;
  const float corners[4] = {ca, 180.0f - ca, -180.0f + ca, -ca};
  // Corner offsets along the sweep, strictly inside it, in sweep order.
  float steps[4];
  int n = 0;
  // In a square filled clockwise from the top, corners 45, 135, -135 and -45 become offsets 45,
  // 315, 225 and 135. At fillAmount 0.5 the sweep is 180, so only 45 and 135 are kept.
  for (float cdeg : corners) {
    float off = (cdeg - start) * dir;
    off = std::fmod(off, 360.0f);
    if (off < 0) off += 360.0f;
    if (off > 1e-4f && off < sweep - 1e-4f) steps[n++] = off;
  }
  // At most four: an insertion sort (std::sort's unrolled path trips a false
  // out-of-bounds warning on so short an array).
  for (int i = 1; i < n; ++i)
    for (int j = i; j > 0 && steps[j] < steps[j - 1]; --j) std::swap(steps[j], steps[j - 1]);
  const uint32_t ci = out.AddVertex(c, map(c), col, params);
  Vec2 p0 = edge(start);
  uint32_t prev = out.AddVertex(p0, map(p0), col, params);
  for (int i = 0; i <= n; ++i) {
    // The extra round with i equal to n adds the end of the sweep itself, so there is a triangle
    // even when no corner is passed.
    Vec2 p = edge(start + dir * (i < n ? steps[i] : sweep));
    uint32_t cur = out.AddVertex(p, map(p), col, params);
    // The vertex order is swapped with the direction so that the winding is the same for both.
    if (fillClockwise)
      out.AddTriangle(ci, prev, cur);
    else
      out.AddTriangle(ci, cur, prev);
    prev = cur;
  }
}

}  // namespace eng
