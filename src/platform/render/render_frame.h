#pragma once
// What the render system hands a backend each frame: instances grouped into
// batches that share one unit mesh and one set of pass flags (one instanced draw
// each), and the blob shadows.
#include <cmath>
#include <cstdint>
#include <span>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_settings.h"

namespace eng {

// Laid out as the GPU instance buffer reads it.
struct InstanceData {
  Mat4 model;    // unit mesh to world, shape size included
  Vec4 color;    // linear RGBA
  Vec4 params;   // x: ring arc 0..1, y: ring inner radius ratio, z, w: spare
};
static_assert(sizeof(InstanceData) == 96, "instance layout is shared with the shaders");

// a * b for b affine (last row 0 0 0 1), any a, written out: world matrices
// are built for every changed renderer each frame. Sums in glm's order, so
// the products are the ones glm gives.
inline Mat4 TimesAffine(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int j = 0; j < 4; ++j) {
    const float x = b[j][0], y = b[j][1], z = b[j][2];
    for (int i = 0; i < 4; ++i) r[j][i] = a[0][i] * x + a[1][i] * y + a[2][i] * z;
  }
  for (int i = 0; i < 4; ++i) r[3][i] += a[3][i];
  return r;
}

// The bounding sphere of an instance's unit mesh (a unit cube's corners lie
// within it): centre, radius.
inline Vec4 BoundsOf(const InstanceData& in) {
  const Mat4& m = in.model;
  float sq = 0;
  for (int c = 0; c < 3; ++c) sq += m[c][0] * m[c][0] + m[c][1] * m[c][1] + m[c][2] * m[c][2];
  return Vec4(m[3][0], m[3][1], m[3][2], 0.5f * std::sqrt(sq));
}

struct RenderBatch {
  MeshKey key;
  bool receiveShadows = true;
  bool transparent = false;
  const InstanceData* instances = nullptr;
  uint32_t count = 0;
  // Optional, per instance: its bounding sphere (centre, radius), so culling
  // reads 16 bytes of an instance out of view instead of its 96.
  const Vec4* bounds = nullptr;
};

// A soft ellipse on the ground: centre + u * a + v * b for u, v in the unit disc.
struct ShadowBlob {
  Vec4 centre;  // x, z on the ground, darkness 0..1 at the middle, roundness exponent (2 round, 4 boxy)
  Vec4 axes;    // a.x, a.z, b.x, b.z: the ellipse's half-axes on the ground
};

// A burst of small cubes (particle effects): drawn with the box mesh.
struct ParticleBatch {
  const InstanceData* instances = nullptr;
  uint32_t count = 0;
};

struct RenderFrame {
  bool hasCamera = false;
  Mat4 view{1.0f};
  Mat4 proj{1.0f};
  Vec3 cameraPos{0, 0, 0};
  Color clear;
  int width = 1;
  int height = 1;
  const RenderSettings* settings = nullptr;
  std::vector<RenderBatch> batches;  // opaque first, then transparent
  std::span<const ShadowBlob> blobs;
  ParticleBatch particles;
};

// Draw calls a frame costs, the same rule for every backend: one per batch, the
// particle burst, and two for shadows (blob mask, then darkening).
inline int DrawCallsOf(const RenderFrame& f) {
  if (!f.hasCamera) return 0;
  int n = static_cast<int>(f.batches.size());
  if (f.particles.count) ++n;
  if (!f.blobs.empty()) n += 2;
  return n;
}

}  // namespace eng
