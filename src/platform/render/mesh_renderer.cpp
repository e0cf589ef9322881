#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"
#include "platform/render/render_system.h"

namespace eng {

void MeshRenderer::OnEnable() { RenderSystem::Register(this); }
void MeshRenderer::OnDisable() { RenderSystem::Unregister(this); }

namespace {

// a * b for b affine (last row 0 0 0 1), any a, written out: the world
// matrix is built for every changed renderer each frame. Sums in glm's
// order, so the products are the ones glm gives.
Mat4 TimesAffine(const Mat4& a, const Mat4& b) {
  Mat4 r;
  for (int j = 0; j < 4; ++j) {
    const float x = b[j][0], y = b[j][1], z = b[j][2];
    for (int i = 0; i < 4; ++i) r[j][i] = a[0][i] * x + a[1][i] * y + a[2][i] * z;
  }
  for (int i = 0; i < 4; ++i) r[3][i] += a[3][i];
  return r;
}

}  // namespace

void MeshRenderer::Changed() { RenderSystem::MarkChanged(*this); }
void MeshRenderer::Moved() { RenderSystem::MarkMoved(*this); }

const Mat4& MeshRenderer::local() const {
  if (localDirty_) {
    // Translate * rotate * scale, written out: the columns of the rotation
    // scaled, the offset as the last column.
    const glm::mat3 rot = glm::mat3_cast(rotation_);
    const Vec3 s = scale_ * UnitScaleOf(shape_);
    local_ = Mat4(Vec4(rot[0] * s.x, 0), Vec4(rot[1] * s.y, 0), Vec4(rot[2] * s.z, 0), Vec4(offset_, 1));
    localDirty_ = false;
  }
  return local_;
}

Mat4 MeshRenderer::worldMatrix() const {
  const Mat4 world = TimesAffine(transform()->localToWorldMatrix(), local());
  return hasMotion_ ? TimesAffine(motion_, world) : world;
}

void MeshRenderer::SetCastShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_castShadows(on);
}

void MeshRenderer::SetReceiveShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_receiveShadows(on);
}

}  // namespace eng
