#pragma once
// Geometry of the UI: one vertex format for sprites and glyphs, so a whole
// screen goes out in one draw call (or a few, when many masks are in use).
#include <array>
#include <cstdint>
#include <vector>

#include "platform/core/math.h"
#include "platform/ui/ui_types.h"

namespace eng {

enum : uint8_t {
  kUIModeSprite = 0,  // RGBA sprite atlas times the vertex colour
  kUIModeGlyph = 1,   // distance-field glyph atlas: coverage times the vertex colour
};

// uv is in atlas pixels (the atlases grow, so normalising waits for the GPU).
struct UIVertex {
  Vec2 pos;
  Vec2 uv;
  uint32_t color;   // RGBA8
  uint32_t params;  // byte 0 mode, byte 1 clip slot, byte 2 glyph weight (bold), byte 3 spare
};
static_assert(sizeof(UIVertex) == 24, "vertex layout is shared with the shaders");

inline uint32_t UIParams(uint8_t mode, uint8_t clip = 0, uint8_t weight = 0) {
  return static_cast<uint32_t>(mode) | (static_cast<uint32_t>(clip) << 8) | (static_cast<uint32_t>(weight) << 16);
}

struct UIMesh {
  std::vector<UIVertex> vertices;
  std::vector<uint32_t> indices;

  void Clear() {
    vertices.clear();
    indices.clear();
  }
  uint32_t AddVertex(Vec2 p, Vec2 uv, uint32_t color, uint32_t params) {
    vertices.push_back(UIVertex{p, uv, color, params});
    return static_cast<uint32_t>(vertices.size() - 1);
  }
  void AddTriangle(uint32_t a, uint32_t b, uint32_t c) {
    indices.push_back(a);
    indices.push_back(b);
    indices.push_back(c);
  }
  // Corners bottom-left, top-left, top-right, bottom-right.
  void AddQuad(const Vec2 p[4], const Vec2 uv[4], uint32_t color, uint32_t params) {
    const size_t i = vertices.size(), j = indices.size();
    vertices.resize(i + 4);
    indices.resize(j + 6);
    UIVertex* v = &vertices[i];
    for (int k = 0; k < 4; ++k) v[k] = UIVertex{p[k], uv[k], color, params};
    const uint32_t b = static_cast<uint32_t>(i);
    uint32_t* x = &indices[j];
    x[0] = b;
    x[1] = b + 1;
    x[2] = b + 2;
    x[3] = b;
    x[4] = b + 2;
    x[5] = b + 3;
  }
  // Axis-aligned quad; uv given as the atlas rectangle (top-left origin) drawn
  // over the local rectangle (bottom-left origin).
  void AddRect(const UIRect& r, const UIRect& uv, uint32_t color, uint32_t params) {
    Vec2 p[4] = {Vec2(r.xMin(), r.yMin()), Vec2(r.xMin(), r.yMax()), Vec2(r.xMax(), r.yMax()), Vec2(r.xMax(), r.yMin())};
    Vec2 t[4] = {Vec2(uv.xMin(), uv.yMax()), Vec2(uv.xMin(), uv.yMin()), Vec2(uv.xMax(), uv.yMin()),
                 Vec2(uv.xMax(), uv.yMax())};
    AddQuad(p, t, color, params);
  }
};

// One draw call: a run of indices and the clip rectangles its vertices name
// (slot 0 is "no clip"). Clip rectangles are in screen pixels, top-left origin.
struct UIDrawBatch {
  static constexpr int kMaxClips = 32;
  uint32_t indexStart = 0;
  uint32_t indexCount = 0;
  int clipCount = 1;
  std::array<UIRect, kMaxClips> clips{};
};

struct UIDrawList {
  UIMesh mesh;
  std::vector<UIDrawBatch> batches;
  int width = 0;   // screen pixels
  int height = 0;
  int glyphs = 0;  // glyph quads this frame
  void Clear() {
    mesh.Clear();
    batches.clear();
    glyphs = 0;
  }
};

}  // namespace eng
