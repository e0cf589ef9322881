#include "platform/render/mesh_renderer.h"

#include "platform/core/game_object.h"
#include "platform/render/render_system.h"

namespace eng {

void MeshRenderer::OnEnable() { RenderSystem::Register(this); }
void MeshRenderer::OnDisable() { RenderSystem::Unregister(this); }

Mat4 MeshRenderer::worldMatrix() const {
  Mat4 local = glm::translate(Mat4(1.0f), offset_) * glm::mat4_cast(rotation_) *
               glm::scale(Mat4(1.0f), scale_ * UnitScaleOf(shape_));
  Mat4 world = transform()->localToWorldMatrix() * local;
  return hasMotion_ ? motion_ * world : world;
}

bool MeshRenderer::RefreshWorld() {
  const uint64_t v = transform()->version();
  if (!poseDirty_ && v == poseVersion_) return false;
  drawn_.instance.model = worldMatrix();
  poseVersion_ = v;
  poseDirty_ = false;
  return true;
}

void MeshRenderer::SetCastShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_castShadows(on);
}

void MeshRenderer::SetReceiveShadowsInChildren(GameObject& root, bool on) {
  for (MeshRenderer* r : root.GetComponentsInChildren<MeshRenderer>(true)) r->set_receiveShadows(on);
}

}  // namespace eng
