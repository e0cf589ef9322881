#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"
#include "platform/render/render_system.h"

namespace eng {

void MeshRenderer::OnEnable() { RenderSystem::Register(this); }
void MeshRenderer::OnDisable() { RenderSystem::Unregister(this); }

Mat4 MeshRenderer::worldMatrix() const {
  Mat4 local = glm::translate(Mat4(1.0f), offset_ + motionOffset_) * glm::mat4_cast(rotation_ * motionRotation_) *
               glm::scale(Mat4(1.0f), scale_ * motionScale_ * UnitScaleOf(shape_));
  return transform()->localToWorldMatrix() * local;
}

const Mat4& MeshRenderer::CachedWorld() {
  uint64_t v = transform()->version();
  if (poseDirty_ || v != poseVersion_) {
    world_ = worldMatrix();
    poseVersion_ = v;
    poseDirty_ = false;
  }
  return world_;
}

void MeshRenderer::SetCastShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_castShadows(on);
}

void MeshRenderer::SetReceiveShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_receiveShadows(on);
}

}  // namespace eng
