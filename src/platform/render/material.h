#pragma once
// Look of one renderer: a colour and a few named shader values. Each renderer
// owns its copy, so setting a value changes that renderer only.
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct Color {
  float r = 1, g = 1, b = 1, a = 1;
  constexpr Color() = default;
  constexpr Color(float r_, float g_, float b_, float a_ = 1) : r(r_), g(g_), b(b_), a(a_) {}
  // From 0xRRGGBB.
  static constexpr Color Hex(unsigned rgb, float a = 1) {
    return Color(static_cast<float>((rgb >> 16) & 0xff) / 255.0f, static_cast<float>((rgb >> 8) & 0xff) / 255.0f,
                 static_cast<float>(rgb & 0xff) / 255.0f, a);
  }
  Vec4 vec() const { return Vec4(r, g, b, a); }
  bool operator==(const Color& o) const { return r == o.r && g == o.g && b == o.b && a == o.a; }
};

class Material {
 public:
  // The ring's drawn arc, as a fraction of the full turn (see RingFraction).
  static constexpr const char* kArc = "_Arc2";

  Material() = default;
  explicit Material(Color c) : color_(c) {}

  const Color& color() const { return color_; }
  void set_color(const Color& c) { color_ = c; }
  bool transparent() const { return color_.a < 0.999f; }

  // Unknown names read `fallback`. Setting an existing name never allocates.
  void SetFloat(const std::string& name, float v) {
    if (name == kArc) arc_ = v;
    for (auto& f : floats_) {
      if (f.first == name) {
        f.second = v;
        return;
      }
    }
    floats_.emplace_back(name, v);
  }
  float GetFloat(const std::string& name, float fallback = 0) const {
    for (const auto& f : floats_)
      if (f.first == name) return f.second;
    return fallback;
  }
  bool HasFloat(const std::string& name) const {
    for (const auto& f : floats_)
      if (f.first == name) return true;
    return false;
  }
  // "_Arc2", clamped to [0, 1]; 1 (the whole ring) until set.
  float arc() const { return !(arc_ > 0) ? 0 : (arc_ > 1 ? 1 : arc_); }  // NaN draws nothing

 private:
  Color color_;
  float arc_ = 1;
  std::vector<std::pair<std::string, float>> floats_;
};

}  // namespace eng
