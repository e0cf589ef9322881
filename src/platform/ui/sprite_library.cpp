/*
 * Keeps named pictures, given as shapes or as pixels, in one atlas and draws them there on demand.
 * Registering reserves atlas space and stores the description, a lookup marks the sprite as wanted
 * and queues it, and Rasterize draws the queue. Rasterize therefore has to run after the lookups
 * and before the atlas contents are used. All of this shares one static State, which St() fills
 * with the built-in sprites on first use. An id is an index into entries and survives a new
 * registration of the same name, but not Reset.
 */
#include "platform/ui/sprite_library.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <unordered_map>

#include <nlohmann/json.hpp>

#include "platform/log/log.h"
#include "platform/time/startup_timing.h"
#include "platform/ui/ui_atlas.h"

namespace eng {

namespace {

struct Entry {
  Sprite sprite;
  SpriteShape shape;
  std::vector<uint8_t> pixels;  // set for pictures given as pixels
  bool fromPixels = false;
  bool drawn = false;
  bool wanted = false;  // looked up for drawing: drawn at the next Rasterize
};

struct State {
  UIAtlas atlas{4, 1024, 512, 4096};
  std::vector<Entry> entries;
  std::unordered_map<std::string, int> byName;
  // An id can be queued twice when a waiting sprite is registered again; the drawn flag makes the
  // second Blit do nothing.
  std::vector<int> pending;  // wanted and not drawn yet
  int white = -1;
  int missing = -1;
  bool ready = false;
};

// Gives the state without filling it, for Reset and RegisterBuiltins, which must not trigger the
// registration in St().
State& Raw() {
  static State s;
  return s;
}

State& St() {
  State& s = Raw();
  if (!s.ready) {
    s.ready = true;  // before registering: the built-ins come back through here
    SpriteLibrary::RegisterBuiltins();
  }
  return s;
}

// Reserves space and resets the entry to an empty description; the caller fills in the shape or
// the pixels afterwards. Returns -1 on failure.
int Add(State& s, const std::string& name, int w, int h, Vec4 border) {
  if (w <= 0 || h <= 0 || w > 1024 || h > 1024) {
    Log::Error("UI sprite '" + name + "': bad size " + std::to_string(w) + "x" + std::to_string(h));
    return -1;
  }
  int x = 0, y = 0;
  // Space is taken before the name is looked up, so when the atlas is full an existing sprite of
  // that name stays as it was.
  if (!s.atlas.Allocate(w, h, x, y)) {
    Log::Error("UI sprite '" + name + "': the sprite atlas is full");
    return -1;
  }
  auto it = s.byName.find(name);
  int id;
  if (it != s.byName.end()) {
    id = it->second;  // replaced: the old pixels stay unused in the atlas
  } else {
    id = static_cast<int>(s.entries.size());
    s.entries.emplace_back();
    s.byName[name] = id;
  }
  // Taken after emplace_back, which may move the whole vector.
  Entry& e = s.entries[static_cast<size_t>(id)];
  e.sprite = Sprite{name, id, x, y, w, h, border};
  e.drawn = false;
  if (e.wanted) s.pending.push_back(id);  // a picture in use, described anew
  e.fromPixels = false;
  e.pixels.clear();
  e.shape = SpriteShape{};
  return id;
}

// ---- distance functions, in pixels, negative inside ----

float SdPolygon(Vec2 p, const std::vector<Vec2>& v) {
  const size_t n = v.size();
  // Fewer than three corners enclose nothing; the huge distance gives zero coverage, so nothing is
  // drawn.
  if (n < 3) return 1e9f;
  float d = glm::dot(p - v[0], p - v[0]);
  float s = 1.0f;
  for (size_t i = 0, j = n - 1; i < n; j = i, ++i) {
    Vec2 e = v[j] - v[i];
    Vec2 w = p - v[i];
    float ee = glm::dot(e, e);
    Vec2 b = w - e * (ee > 0 ? std::clamp(glm::dot(w, e) / ee, 0.0f, 1.0f) : 0.0f);
    d = std::min(d, glm::dot(b, b));
    bool c0 = p.y >= v[i].y, c1 = p.y < v[j].y, c2 = e.x * w.y > e.y * w.x;
    // Flips the sign each time an edge crosses the horizontal ray from p; an odd number of
    // crossings leaves it negative, which means inside.
    if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
  }
  return s * std::sqrt(d);
}

float SdSegment(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 pa = p - a, ba = b - a;
  float bb = glm::dot(ba, ba);
  // Clamping h to 0..1 measures to the nearer end point beyond the segment, which gives lines
  // round caps. A segment of zero length acts as a point.
  float h = bb > 0 ? std::clamp(glm::dot(pa, ba) / bb, 0.0f, 1.0f) : 0.0f;
  return glm::length(pa - ba * h);
}

Vec2 Rotate(Vec2 v, float deg) {
  if (deg == 0) return v;
  float c = std::cos(deg * kDeg2Rad), s = std::sin(deg * kDeg2Rad);
  return Vec2(c * v.x - s * v.y, s * v.x + c * v.y);
}

// An op with its lengths turned into pixels.
struct PreparedOp {
  const SpriteShapeOp* op;
  Vec2 c;       // centre
  Vec2 half;    // half extent
  float r = 0, t = 0, grow = 0;
  std::vector<Vec2> poly;
};

// Returns the distance in pixels from p to the edge of the shape, before grow is applied. Shapes
// with a rotation are handled by turning the point the other way.
float Distance(const PreparedOp& q, Vec2 p) {
  const SpriteShapeOp& op = *q.op;
  using K = SpriteShapeOp::Kind;
  switch (op.kind) {
    case K::Circle:
      return glm::length(p - q.c) - q.r;
    case K::Ring:
      return std::fabs(glm::length(p - q.c) - q.r) - q.t * 0.5f;
    case K::Ellipse: {
      Vec2 l = Rotate(p - q.c, -op.rotation);
      // Keeps the divisions finite for an ellipse with no width or height.
      Vec2 ab = glm::max(q.half, Vec2(1e-3f));
      float k0 = glm::length(l / ab);
      float k1 = glm::length(l / (ab * ab));
      // An estimate, exact when both half extents are equal: with radius 10 and a point 15 away,
      // k0 = 1.5 and k1 = 0.15, giving 5. At the centre k1 is 0, so the shorter half extent is
      // used.
      return k1 > 0 ? k0 * (k0 - 1.0f) / k1 : -std::min(ab.x, ab.y);
    }
    case K::Rect:
    case K::RoundRect: {
      Vec2 l = Rotate(p - q.c, -op.rotation);
      // A radius beyond the shorter half extent is cut down to it, so half extents of 10 x 30 with
      // radius 20 give a pill with radius 10.
      float r = op.kind == K::RoundRect ? std::min(q.r, std::min(q.half.x, q.half.y)) : 0.0f;
      Vec2 d = glm::abs(l) - q.half + Vec2(r);
      return glm::length(glm::max(d, Vec2(0))) + std::min(std::max(d.x, d.y), 0.0f) - r;
    }
    case K::Line: {
      float d = 1e9f;
      for (size_t i = 1; i < q.poly.size(); ++i) d = std::min(d, SdSegment(p, q.poly[i - 1], q.poly[i]));
      return d - q.t * 0.5f;
    }
    case K::Polygon:
    case K::Star:
    case K::Heart:
      return SdPolygon(p, q.poly);
  }
  return 1e9f;
}

// Positions and sizes scale with each axis, but radius, thickness and grow scale with the shorter
// side so that circles stay round. In a 100 x 50 picture, radius 0.5 is 25 pixels and size (0.5,
// 0.5) has half extents 25 x 12.5. The result points at op, which must outlive it.
PreparedOp Prepare(const SpriteShapeOp& op, float W, float H) {
  PreparedOp q;
  q.op = &op;
  const float m = std::min(W, H);
  auto toPx = [&](Vec2 u) { return Vec2(u.x * W, u.y * H); };
  q.c = toPx(op.center);
  q.half = Vec2(op.size.x * W, op.size.y * H) * 0.5f;
  q.r = op.radius * m;
  q.t = op.thickness * m;
  q.grow = op.grow * m;
  using K = SpriteShapeOp::Kind;
  if (op.kind == K::Polygon || op.kind == K::Line) {
    // Turned after the change to pixels, since turning fractions would skew the shape in a picture
    // that is not square.
    for (Vec2 v : op.vertices) q.poly.push_back(q.c + Rotate(toPx(v) - q.c, op.rotation));
  } else if (op.kind == K::Star) {
    // Outer and inner corners alternate, starting straight up: five points make ten corners, 36
    // degrees apart.
    int n = std::max(2, op.points);
    for (int i = 0; i < 2 * n; ++i) {
      float a = 90.0f + op.rotation + 180.0f * static_cast<float>(i) / static_cast<float>(n);
      float r = (i % 2 == 0) ? q.r : q.r * op.innerRatio;
      q.poly.push_back(q.c + Vec2(std::cos(a * kDeg2Rad), std::sin(a * kDeg2Rad)) * r);
    }
  } else if (op.kind == K::Heart) {
    // The classic heart curve, spanning x in [-16, 16] and y in [-17, 12].
    const int n = 72;
    for (int i = 0; i < n; ++i) {
      float t = 2.0f * 3.14159265f * static_cast<float>(i) / static_cast<float>(n);
      float s = std::sin(t);
      float x = 16.0f * s * s * s;
      float y = 13.0f * std::cos(t) - 5.0f * std::cos(2 * t) - 2.0f * std::cos(3 * t) - std::cos(4 * t);
      // Adding 2.5 centres the height: y = -17 becomes -14.5 / 29 = -0.5 and y = 12 becomes 0.5,
      // so the curve fills the box given by half.
      Vec2 u((x / 32.0f) * 2.0f * q.half.x, ((y + 2.5f) / 29.0f) * 2.0f * q.half.y);
      q.poly.push_back(q.c + Rotate(u, op.rotation));
    }
  }
  return q;
}

void Blit(State& s, Entry& e) {
  if (e.drawn) return;
  e.drawn = true;
  const Sprite& sp = e.sprite;
  if (e.fromPixels) {
    s.atlas.Write(sp.x, sp.y, sp.w, sp.h, e.pixels.data(), sp.w * 4);
    return;
  }
  std::vector<uint8_t> px;
  // The buffer has the shape's own size, which Register also passed to Add, so it matches the
  // reserved rectangle and the row length of w * 4 bytes.
  RasterizeSpriteShape(e.shape, px);
  s.atlas.Write(sp.x, sp.y, sp.w, sp.h, px.data(), sp.w * 4);
}

// ---- JSON descriptions ----

using nlohmann::json;

bool ReadVec2(const json& j, Vec2& out) {
  if (!j.is_array() || j.size() != 2 || !j[0].is_number() || !j[1].is_number()) return false;
  out = Vec2(j[0].get<float>(), j[1].get<float>());
  return true;
}

// Fills op from one JSON object and leaves fields that are absent at their defaults. Unknown keys
// are errors, so a misspelt name is reported instead of ignored. On failure op may be partly
// filled and must be dropped.
bool ReadOp(const json& j, SpriteShapeOp& op, std::string& err) {
  using K = SpriteShapeOp::Kind;
  static const std::pair<const char*, K> kKinds[] = {
      {"circle", K::Circle}, {"ellipse", K::Ellipse}, {"rect", K::Rect}, {"roundrect", K::RoundRect},
      {"ring", K::Ring},     {"polygon", K::Polygon}, {"line", K::Line}, {"star", K::Star},
      {"heart", K::Heart}};
  if (!j.is_object() || !j.contains("kind") || !j["kind"].is_string()) {
    err = "an op needs a \"kind\"";
    return false;
  }
  std::string kind = j["kind"].get<std::string>();
  bool found = false;
  for (const auto& k : kKinds)
    if (kind == k.first) {
      op.kind = k.second;
      found = true;
    }
  if (!found) {
    err = "unknown op kind \"" + kind + "\"";
    return false;
  }
  for (auto it = j.begin(); it != j.end(); ++it) {
    const std::string& key = it.key();
    const json& v = it.value();
    bool ok = true;
    if (key == "kind") continue;
    if (key == "color") {
      ok = v.is_string() && ParseUIColor(v.get<std::string>(), op.color);
    } else if (key == "center") {
      ok = ReadVec2(v, op.center);
    } else if (key == "size") {
      ok = ReadVec2(v, op.size);
    } else if (key == "vertices") {
      ok = v.is_array();
      for (size_t i = 0; ok && i < v.size(); ++i) {
        Vec2 p;
        ok = ReadVec2(v[i], p);
        op.vertices.push_back(p);
      }
    } else if (key == "erase") {
      ok = v.is_boolean();
      if (ok) op.erase = v.get<bool>();
    } else if (key == "points") {
      ok = v.is_number_integer();
      if (ok) op.points = v.get<int>();
    } else if (v.is_number()) {
      float f = v.get<float>();
      if (key == "radius") op.radius = f;
      else if (key == "thickness") op.thickness = f;
      else if (key == "innerRatio") op.innerRatio = f;
      else if (key == "rotation") op.rotation = f;
      else if (key == "grow") op.grow = f;
      else ok = false;
    } else {
      ok = false;
    }
    if (!ok) {
      err = "bad value for \"" + key + "\"";
      return false;
    }
  }
  return true;
}

}  // namespace

// Draws the ops in order, each over the ones before, into a float buffer, and rounds to bytes once
// at the end so that rounding errors do not add up. Colour is stored without being multiplied by
// alpha.
void RasterizeSpriteShape(const SpriteShape& shape, std::vector<uint8_t>& rgba) {
  const int W = shape.width, H = shape.height;
  std::vector<float> acc(static_cast<size_t>(W) * static_cast<size_t>(H) * 4, 0.0f);
  std::vector<PreparedOp> ops;
  ops.reserve(shape.ops.size());
  for (const SpriteShapeOp& op : shape.ops) ops.push_back(Prepare(op, static_cast<float>(W), static_cast<float>(H)));
  for (const PreparedOp& q : ops) {
    const Color& c = q.op->color;
    for (int y = 0; y < H; ++y) {
      for (int x = 0; x < W; ++x) {
        // Rows are stored top first; shapes are described with y up.
        Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(H - y) - 0.5f);
        float d = Distance(q, p) - q.grow;
        // Fades the edge over one pixel: a pixel centre on the outline (d = 0) gets 0.5, one half
        // a pixel inside gets 1, and one half a pixel outside gets 0.
        float cov = std::clamp(0.5f - d, 0.0f, 1.0f);
        if (cov <= 0) continue;
        float* o = &acc[(static_cast<size_t>(y) * static_cast<size_t>(W) + static_cast<size_t>(x)) * 4];
        if (q.op->erase) {
          // Lowers alpha alone and cuts through what earlier ops drew; later ops can paint there
          // again.
          o[3] *= 1.0f - cov;
          continue;
        }
        float sa = c.a * cov;
        float da = o[3];
        float oa = sa + da * (1.0f - sa);
        // Nothing visible here yet, and the divisions below need a positive alpha.
        if (oa <= 0) continue;
        // Source-over blending: a half-transparent colour on an opaque one gives oa = 1 and an
        // equal mix of both.
        o[0] = (c.r * sa + o[0] * da * (1.0f - sa)) / oa;
        o[1] = (c.g * sa + o[1] * da * (1.0f - sa)) / oa;
        o[2] = (c.b * sa + o[2] * da * (1.0f - sa)) / oa;
        o[3] = oa;
      }
    }
  }
  rgba.resize(acc.size());
  for (size_t i = 0; i < acc.size(); ++i)
    rgba[i] = static_cast<uint8_t>(std::clamp(acc[i], 0.0f, 1.0f) * 255.0f + 0.5f);
}

bool SpriteLibrary::Register(const std::string& name, const SpriteShape& shape) {
  State& s = St();
  auto same = s.byName.find(name);
  if (same != s.byName.end()) {
    const Entry& e = s.entries[static_cast<size_t>(same->second)];
    // Registering the same shape again costs nothing; a changed one takes new atlas space under
    // the old id.
    if (!e.fromPixels && e.shape == shape) return true;
  }
  int id = Add(s, name, shape.width, shape.height, shape.border);
  if (id < 0) return false;
  s.entries[static_cast<size_t>(id)].shape = shape;
  return true;
}

bool SpriteLibrary::RegisterPixels(const std::string& name, int width, int height, const std::vector<uint8_t>& rgba,
                                   Vec4 border) {
  // Blit later reads width * height * 4 bytes from this data, so the length has to match exactly.
  if (rgba.size() != static_cast<size_t>(width) * static_cast<size_t>(height) * 4) {
    Log::Error("UI sprite '" + name + "': pixel data does not match its size");
    return false;
  }
  State& s = St();
  int id = Add(s, name, width, height, border);
  if (id < 0) return false;
  Entry& e = s.entries[static_cast<size_t>(id)];
  e.pixels = rgba;
  e.fromPixels = true;
  return true;
}

// Reads and checks the whole text before adding anything, so a malformed description changes
// nothing. If Register itself fails, the sprites added before it stay.
bool SpriteLibrary::RegisterJson(const std::string& text, std::string* error) {
  auto fail = [&](const std::string& m) {
    if (error) *error = m;
    return false;
  };
  // The last argument turns exceptions off; bad text comes back as a discarded value instead.
  json j = json::parse(text, nullptr, false);
  if (j.is_discarded()) return fail("not valid JSON");
  if (!j.is_object() || !j.contains("sprites") || !j["sprites"].is_array()) return fail("expected {\"sprites\": [...]}");
  std::vector<std::pair<std::string, SpriteShape>> parsed;
  for (size_t i = 0; i < j["sprites"].size(); ++i) {
    const json& sj = j["sprites"][i];
    std::string where = "sprite " + std::to_string(i);
    if (!sj.is_object() || !sj.contains("name") || !sj["name"].is_string()) return fail(where + ": needs a \"name\"");
    std::string name = sj["name"].get<std::string>();
    where = "sprite '" + name + "'";
    SpriteShape shape;
    if (sj.contains("width")) {
      if (!sj["width"].is_number_integer()) return fail(where + ": bad width");
      shape.width = sj["width"].get<int>();
    }
    if (sj.contains("height")) {
      if (!sj["height"].is_number_integer()) return fail(where + ": bad height");
      shape.height = sj["height"].get<int>();
    }
    if (shape.width <= 0 || shape.height <= 0 || shape.width > 1024 || shape.height > 1024)
      return fail(where + ": size out of range");
    if (sj.contains("border")) {
      const json& b = sj["border"];
      if (!b.is_array() || b.size() != 4) return fail(where + ": border needs 4 numbers");
      for (int k = 0; k < 4; ++k) {
        if (!b[static_cast<size_t>(k)].is_number()) return fail(where + ": border needs 4 numbers");
        shape.border[k] = b[static_cast<size_t>(k)].get<float>();
      }
    }
    if (!sj.contains("ops") || !sj["ops"].is_array()) return fail(where + ": needs \"ops\"");
    for (size_t k = 0; k < sj["ops"].size(); ++k) {
      SpriteShapeOp op;
      std::string err;
      if (!ReadOp(sj["ops"][k], op, err)) return fail(where + ", op " + std::to_string(k) + ": " + err);
      shape.ops.push_back(std::move(op));
    }
    parsed.emplace_back(name, std::move(shape));
  }
  for (auto& p : parsed)
    if (!Register(p.first, p.second)) return fail("sprite '" + p.first + "' could not be added");
  return true;
}

namespace {

// Queues a sprite on its first lookup, so pictures nobody asks for are not drawn. The reference
// points into entries and can dangle once another sprite is added; keep the id across
// registrations.
const Sprite& Want(State& s, int id) {
  Entry& e = s.entries[static_cast<size_t>(id)];
  if (!e.wanted) {
    e.wanted = true;
    if (!e.drawn) s.pending.push_back(id);
  }
  return e.sprite;
}

}  // namespace

const Sprite* SpriteLibrary::Find(const std::string& name) {
  State& s = St();
  auto it = s.byName.find(name);
  return it == s.byName.end() ? nullptr : &Want(s, it->second);
}

const Sprite& SpriteLibrary::Get(int id) {
  State& s = St();
  if (id < 0 || static_cast<size_t>(id) >= s.entries.size()) return Missing();
  return Want(s, id);
}

const Sprite& SpriteLibrary::White() {
  State& s = St();
  return Want(s, s.white);
}

const Sprite& SpriteLibrary::Missing() {
  State& s = St();
  return Want(s, s.missing);
}

// Lists names in id order without marking anything as wanted, so listing does not cause drawing.
std::vector<std::string> SpriteLibrary::Names() {
  State& s = St();
  std::vector<std::string> out;
  for (const Entry& e : s.entries) out.push_back(e.sprite.name);
  return out;
}

void SpriteLibrary::Rasterize() {
  State& s = St();
  if (s.pending.empty()) return;
  StartupTiming::Scope timing("sprite atlas");
  for (int id : s.pending) Blit(s, s.entries[static_cast<size_t>(id)]);
  s.pending.clear();
}

const UIAtlas& SpriteLibrary::atlas() { return St().atlas; }

// Drops all sprites and registers the built-ins again. Earlier ids and sprite pointers must not be
// used afterwards, since numbering starts over at 0.
void SpriteLibrary::Reset() {
  State& s = Raw();
  s.entries.clear();
  s.byName.clear();
  s.pending.clear();
  s.atlas.Clear();
  // These arguments repeat the ones in State and need to change together with them.
  s.atlas = UIAtlas(4, 1024, 512, 4096);
  s.ready = false;
  St();
}

void RegisterBuiltinSprites(int& white, int& missing);

void SpriteLibrary::RegisterBuiltins() {
  // Uses Raw() because St() is what calls this; the ids of the white and missing sprites are
  // written straight into the state.
  State& s = Raw();
  RegisterBuiltinSprites(s.white, s.missing);
}

}  // namespace eng
