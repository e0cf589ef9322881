#pragma once
// Small value types shared by the UI toolkit: rectangles, 2D affine maps,
// text anchors, packed colours and listener lists.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/material.h"

namespace eng {

// Axis-aligned rectangle; y grows upwards in canvas and local space.
struct UIRect {
  float x = 0, y = 0, w = 0, h = 0;
  constexpr UIRect() = default;
  constexpr UIRect(float x_, float y_, float w_, float h_) : x(x_), y(y_), w(w_), h(h_) {}
  float xMin() const { return x; }
  float yMin() const { return y; }
  float xMax() const { return x + w; }
  float yMax() const { return y + h; }
  Vec2 min() const { return Vec2(x, y); }
  Vec2 max() const { return Vec2(x + w, y + h); }
  Vec2 size() const { return Vec2(w, h); }
  Vec2 center() const { return Vec2(x + w * 0.5f, y + h * 0.5f); }
  bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x <= x + w && p.y <= y + h; }
  bool Overlaps(const UIRect& o) const { return o.x <= x + w && o.x + o.w >= x && o.y <= y + h && o.y + o.h >= y; }
  UIRect Intersect(const UIRect& o) const {
    float x0 = std::max(x, o.x), y0 = std::max(y, o.y);
    float x1 = std::min(x + w, o.x + o.w), y1 = std::min(y + h, o.y + o.h);
    return UIRect(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
  }
  bool operator==(const UIRect& o) const { return x == o.x && y == o.y && w == o.w && h == o.h; }
  bool operator!=(const UIRect& o) const { return !(*this == o); }
};

// p' = (a*x + c*y + tx, b*x + d*y + ty)
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  Vec2 Apply(Vec2 p) const { return Vec2(a * p.x + c * p.y + tx, b * p.x + d * p.y + ty); }
  Vec2 ApplyVector(Vec2 v) const { return Vec2(a * v.x + c * v.y, b * v.x + d * v.y); }
  Affine2 operator*(const Affine2& o) const {
    Affine2 r;
    r.a = a * o.a + c * o.b;
    r.b = b * o.a + d * o.b;
    r.c = a * o.c + c * o.d;
    r.d = b * o.c + d * o.d;
    r.tx = a * o.tx + c * o.ty + tx;
    r.ty = b * o.tx + d * o.ty + ty;
    return r;
  }
  // A degenerate map (zero scale) inverts to the zero map: nothing maps onto it.
  Affine2 Inverse() const {
    float det = a * d - b * c;
    Affine2 r;
    if (std::fabs(det) < 1e-12f) {
      r.a = r.b = r.c = r.d = r.tx = r.ty = 0;
      return r;
    }
    float inv = 1.0f / det;
    r.a = d * inv;
    r.b = -b * inv;
    r.c = -c * inv;
    r.d = a * inv;
    r.tx = -(r.a * tx + r.c * ty);
    r.ty = -(r.b * tx + r.d * ty);
    return r;
  }
  bool axisAligned() const { return b == 0 && c == 0; }
  // Translate, then rotate (degrees, counter-clockwise), then scale.
  static Affine2 TRS(Vec2 t, float rotDeg, Vec2 s) {
    Affine2 m;
    float cs = 1, sn = 0;
    if (rotDeg != 0) {
      cs = std::cos(rotDeg * kDeg2Rad);
      sn = std::sin(rotDeg * kDeg2Rad);
    }
    m.a = cs * s.x;
    m.b = sn * s.x;
    m.c = -sn * s.y;
    m.d = cs * s.y;
    m.tx = t.x;
    m.ty = t.y;
    return m;
  }
};

// Where text (or a layout's block) sits in its rectangle.
enum class TextAnchor {
  UpperLeft, UpperCenter, UpperRight,
  MiddleLeft, MiddleCenter, MiddleRight,
  LowerLeft, LowerCenter, LowerRight,
};
// 0 left/top, 0.5 centre, 1 right/bottom.
inline float AnchorX(TextAnchor a) { return 0.5f * static_cast<float>(static_cast<int>(a) % 3); }
inline float AnchorYFromTop(TextAnchor a) { return 0.5f * static_cast<float>(static_cast<int>(a) / 3); }

// RGBA8 in memory order r, g, b, a.
inline uint32_t PackColor(float r, float g, float b, float a) {
  auto q = [](float v) -> uint32_t {
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return static_cast<uint32_t>(v * 255.0f + 0.5f);
  };
  return q(r) | (q(g) << 8) | (q(b) << 16) | (q(a) << 24);
}
inline uint32_t PackColor(const Color& c) { return PackColor(c.r, c.g, c.b, c.a); }
inline Color UnpackColor(uint32_t p) {
  return Color(static_cast<float>(p & 0xff) / 255.0f, static_cast<float>((p >> 8) & 0xff) / 255.0f,
               static_cast<float>((p >> 16) & 0xff) / 255.0f, static_cast<float>((p >> 24) & 0xff) / 255.0f);
}
inline Color operator*(const Color& x, const Color& y) { return Color(x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a); }

// A list of callbacks (a button's onClick). Listeners may add or remove
// listeners, themselves included, while the list is being invoked.
template <class... A>
class UIEvent {
 public:
  using Fn = std::function<void(A...)>;

  int AddListener(Fn f) {
    int t = next_++;
    list_.push_back(Entry{t, std::move(f), false});
    return t;
  }
  void RemoveListener(int token) {
    for (Entry& e : list_)
      if (e.token == token) e.removed = true;
    Compact();
  }
  void RemoveAllListeners() {
    for (Entry& e : list_) e.removed = true;
    Compact();
  }
  size_t listenerCount() const {
    size_t n = 0;
    for (const Entry& e : list_) n += e.removed ? 0 : 1;
    return n;
  }
  void Invoke(A... args) {
    ++invoking_;
    const size_t n = list_.size();
    for (size_t i = 0; i < n && i < list_.size(); ++i) {
      if (list_[i].removed || !list_[i].fn) continue;
      Fn f = list_[i].fn;  // the list may grow while f runs
      f(args...);
    }
    --invoking_;
    Compact();
  }

 private:
  struct Entry {
    int token;
    Fn fn;
    bool removed;
  };
  void Compact() {
    if (invoking_ > 0) return;
    size_t w = 0;
    for (size_t r = 0; r < list_.size(); ++r)
      if (!list_[r].removed) {
        if (w != r) list_[w] = std::move(list_[r]);
        ++w;
      }
    list_.resize(w);
  }
  std::vector<Entry> list_;
  int next_ = 1;
  int invoking_ = 0;
};

}  // namespace eng

namespace eng {
// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa" or a plain name ("white", "red", ...).
bool ParseUIColor(const char* text, size_t length, Color& out);
inline bool ParseUIColor(const std::string& s, Color& out) { return ParseUIColor(s.data(), s.size(), out); }
}  // namespace eng
