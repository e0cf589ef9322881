#pragma once
// Draws one primitive at its object's pose. Visible only while active and
// enabled: it registers with the renderer list on enable and leaves on disable,
// so the render system never walks the scene.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/transform.h"
#include "platform/render/material.h"
#include "platform/render/mesh.h"
#include "platform/render/render_frame.h"

namespace eng {

class GameObject;
class RenderSystem;

class MeshRenderer : public Component {
 public:
  MeshRenderer() = default;
  explicit MeshRenderer(const MeshShape& shape, Color color = Color()) : shape_(shape), material_(color) {}

  const MeshShape& shape() const { return shape_; }
  void set_shape(const MeshShape& s) {
    shape_ = s;
    PoseChanged();
  }

  // Pose of the primitive inside its object (a model's part offset and pivot).
  const Vec3& offset() const { return offset_; }
  void set_offset(const Vec3& v) {
    offset_ = v;
    PoseChanged();
  }
  const Quat& localRotation() const { return rotation_; }
  void set_localRotation(const Quat& q) {
    rotation_ = q;
    PoseChanged();
  }
  const Vec3& scale() const { return scale_; }
  void set_scale(const Vec3& s) {
    scale_ = s;
    PoseChanged();
  }
  // Procedural motion on top of the pose (bob, nod, squash): a world-space
  // transform applied after the object's own, shared by a model's parts
  // through a motion entry (RenderSystem::NewMotion). ModelMotion drives it
  // from animation states; the entry changing builds no part again.
  // ClearMotion() puts the renderer back on its pose.
  void set_motion(int32_t entry);
  void ClearMotion() { set_motion(-1); }
  bool hasMotion() const { return motion_ >= 0; }
  int32_t motionEntry() const { return motion_; }
  const Mat4& motion() const;  // the entry's matrix, identity without one

  // The render system builds a renderer's instance again only when told it
  // changed: take material() anew for each change rather than keeping the
  // reference across frames.
  Material& material() {
    Changed();
    return material_;
  }
  const Material& material() const { return material_; }

  bool receiveShadows() const { return receiveShadows_; }
  void set_receiveShadows(bool on) {
    receiveShadows_ = on;
    Changed();
  }
  bool castShadows() const { return castShadows_; }
  void set_castShadows(bool on) {
    castShadows_ = on;
    Changed();
  }
  // A whole model at once, inactive parts included.
  static void SetCastShadowsInChildren(GameObject& root, bool on);
  static void SetReceiveShadowsInChildren(GameObject& root, bool on);

  // Unit mesh to world, as drawn this frame.
  Mat4 worldMatrix() const;
  // The same without the motion.
  Mat4 poseWorld() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  // Tells the render system to build this renderer's instance again; Moved,
  // when only its world matrix changed.
  void Changed();
  void Moved();
  void PoseChanged() {
    localDirty_ = true;
    Changed();
  }
  // The primitive's pose inside its object, unit mesh scale included.
  const Mat4& local() const;

  MeshShape shape_;
  Material material_;
  Vec3 offset_{0, 0, 0};
  Quat rotation_{1, 0, 0, 0};
  Vec3 scale_{1, 1, 1};
  int32_t motion_ = -1;  // motion entry, or none
  bool receiveShadows_ = true;
  bool castShadows_ = true;
  mutable bool localDirty_ = true;
  mutable Mat4 local_{1.0f};

  int32_t slot_ = -1;  // index in the render system's registered list
  TransformWatch watch_;  // sets this slot's changed bit when the transform moves
};

}  // namespace eng
