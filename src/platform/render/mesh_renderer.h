#pragma once
// Draws one primitive at its object's pose. Visible only while active and
// enabled: it registers with the renderer list on enable and leaves on disable,
// so the render system never walks the scene.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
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
  void set_shape(const MeshShape& s) { shape_ = s; poseDirty_ = true; }

  // Pose of the primitive inside its object (a model's part offset and pivot).
  const Vec3& offset() const { return offset_; }
  void set_offset(const Vec3& v) { offset_ = v; poseDirty_ = true; }
  const Quat& localRotation() const { return rotation_; }
  void set_localRotation(const Quat& q) { rotation_ = q; poseDirty_ = true; }
  const Vec3& scale() const { return scale_; }
  void set_scale(const Vec3& s) { scale_ = s; poseDirty_ = true; }
  // Procedural motion on top of the pose (bob, nod, squash): a world-space
  // transform applied after the object's own. ModelMotion drives it from
  // animation states; ClearMotion() puts the renderer back on its pose.
  void set_motion(const Mat4& worldMotion) {
    motion_ = worldMotion;
    hasMotion_ = true;
    poseDirty_ = true;
  }
  void ClearMotion() {
    hasMotion_ = false;
    poseDirty_ = true;
  }
  bool hasMotion() const { return hasMotion_; }

  Material& material() { return material_; }
  const Material& material() const { return material_; }

  bool receiveShadows() const { return receiveShadows_; }
  void set_receiveShadows(bool on) { receiveShadows_ = on; }
  bool castShadows() const { return castShadows_; }
  void set_castShadows(bool on) { castShadows_ = on; }
  // A whole model at once, inactive parts included.
  static void SetCastShadowsInChildren(GameObject& root, bool on);
  static void SetReceiveShadowsInChildren(GameObject& root, bool on);

  // Unit mesh to world, as drawn this frame.
  Mat4 worldMatrix() const;

  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class RenderSystem;
  // Rebuilds the drawn world matrix when the pose, an ancestor or the motion
  // changed; true then.
  bool RefreshWorld();

  MeshShape shape_;
  Material material_;
  Vec3 offset_{0, 0, 0};
  Quat rotation_{1, 0, 0, 0};
  Vec3 scale_{1, 1, 1};
  Mat4 motion_{1.0f};
  bool hasMotion_ = false;
  bool receiveShadows_ = true;
  bool castShadows_ = true;

  // Render bookkeeping.
  int32_t slot_ = -1;           // index in the registered list
  bool poseDirty_ = true;
  uint64_t poseVersion_ = 0;    // transform version the drawn matrix was built from
  // What the render system drew last frame, kept while nothing it came from
  // changes: most of a scene stands still, and rebuilding its instances and
  // blob footprints every frame was most of the collection's time.
  struct Drawn {
    InstanceData instance{};  // its model matrix is the world matrix cache
    ShadowBlob blob{};
    Color color;
    float arc = 1;
    bool receive = true;
    bool cast = true;
    bool hasBlob = false;
    // The render system and shadow settings it was built for (never 0, never
    // reused by another system); bucket_ indexes that system's buckets.
    uint64_t epoch = 0;
  };
  Drawn drawn_;
  int32_t bucket_ = -1;
};

}  // namespace eng
