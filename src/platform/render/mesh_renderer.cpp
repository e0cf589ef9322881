#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"
#include "platform/render/render_system.h"

namespace eng {

void MeshRenderer::OnEnable() { RenderSystem::Register(this); }
void MeshRenderer::OnDisable() { RenderSystem::Unregister(this); }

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

Mat4 MeshRenderer::poseWorld() const { return TimesAffine(transform()->localToWorldMatrix(), local()); }

Mat4 MeshRenderer::worldMatrix() const {
  const Mat4 world = poseWorld();
  return motion_ >= 0 ? TimesAffine(RenderSystem::MotionOf(motion_), world) : world;
}

void MeshRenderer::set_motion(int32_t entry) {
  if (entry == motion_) return;
  motion_ = entry;
  RenderSystem::NoteMotionAssigned();
  Moved();
}

const Mat4& MeshRenderer::motion() const {
  static const Mat4 kNone(1.0f);
  return motion_ >= 0 ? RenderSystem::MotionOf(motion_) : kNone;
}

void MeshRenderer::SetCastShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_castShadows(on);
}

void MeshRenderer::SetReceiveShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_receiveShadows(on);
}

}  // namespace eng
