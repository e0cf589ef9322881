/*
 * Turns colour text into a float Color, either from '#' and 3, 4, 6 or 8 hex digits or from a
 * small table of names. The text is read by its length, so it needs no terminating zero. A failed
 * parse returns false and leaves the output untouched.
 */
#include "platform/ui/ui_types.h"

#include <cctype>
#include <cstring>

namespace eng {

namespace {
int Hex(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}
}  // namespace

bool ParseUIColor(const char* s, size_t n, Color& out) {
  if (n >= 2 && s[0] == '#') {
    const char* h = s + 1;
    size_t k = n - 1;
    int v[8];
    for (size_t i = 0; i < k; ++i) {
      if (i >= 8) return false;
      v[i] = Hex(h[i]);
      if (v[i] < 0) return false;
    }
    auto ch = [](int hi, int lo) { return static_cast<float>(hi * 16 + lo) / 255.0f; };
    if (k == 3 || k == 4) {
      // Each short digit is doubled, so 8 becomes 0x88: 8 * 16 + 8 = 136, then 136 / 255. Without
      // an alpha digit the colour is opaque.
      out = Color(ch(v[0], v[0]), ch(v[1], v[1]), ch(v[2], v[2]), k == 4 ? ch(v[3], v[3]) : 1.0f);
      return true;
    }
    if (k == 6 || k == 8) {
      out = Color(ch(v[0], v[1]), ch(v[2], v[3]), ch(v[4], v[5]), k == 8 ? ch(v[6], v[7]) : 1.0f);
      return true;
    }
    return false;
  }
  struct Named {
    const char* name;
    unsigned rgb;
  };
  // Names must be lower case, as the match lowers only the input.
  static const Named kNames[] = {
      {"white", 0xffffff}, {"black", 0x000000},  {"red", 0xff0000},    {"green", 0x008000}, {"lime", 0x00ff00},
      {"blue", 0x0000ff},  {"yellow", 0xffff00}, {"orange", 0xffa500}, {"grey", 0x808080},  {"gray", 0x808080},
      {"cyan", 0x00ffff},  {"magenta", 0xff00ff}, {"purple", 0x800080}, {"brown", 0xa52a2a}, {"lightblue", 0xadd8e6},
  };
  for (const Named& c : kNames) {
    if (std::strlen(c.name) != n) continue;
    bool same = true;
    for (size_t i = 0; i < n && same; ++i) same = std::tolower(static_cast<unsigned char>(s[i])) == c.name[i];
    if (same) {
      out = Color::Hex(c.rgb);
      return true;
    }
  }
  return false;
}

}  // namespace eng
