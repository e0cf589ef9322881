#pragma once
// Turns a model's animation state into procedural motion of its primitive
// parts: there is no skeleton, so a walk is a bob, eating a nod, laying a
// squash, fear a shake. Put it on the model's root, next to (or above) its
// Animator. State names pick the motion by keyword (case-insensitive):
//   walk, run, move          bob and lean forward
//   eat, cook, fertilizer    nod (pitch about the feet)
//   lay, produce             squash and stretch
//   fear, stun, hit          shake
//   attack                   lunge forward
//   die                      tip over
//   dance, play, intro, sell hop
//   idle, stand, wait        breathe
// Anything else, or no animator, leaves the parts on their pose.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/core/small_vector.h"

namespace eng {

class Animator;
class MeshRenderer;

class ModelMotion : public Component {
 public:
  enum class Kind { None, Bob, Nod, Squash, Shake, Lunge, Tip, Hop, Breathe };

  float amplitude = 1.0f;  // scales every motion (model units)
  // Around the root, what the largest model and a frame's camera move need so
  // a model coming into view is already moving.
  static constexpr float kViewMargin = 5.0f;

  static Kind KindOf(const char* stateName);
  Kind kind() const { return kind_; }
  // The motion in the root's local space at a phase (fraction of the loop).
  static Mat4 Pose(Kind k, float phase, float amplitude);

  // Re-reads the renderers below the root (parts added or removed later).
  void Refresh();

  void Start() override;
  void LateUpdate() override;
  void OnDisable() override;
  void OnDestroy() override;

 private:
  Animator* FindAnimator();
  Ref<Animator> animator_;
  // In place: a model made again (a revived prefab's) starts without a list.
  SmallVector<Ref<MeshRenderer>, 16> parts_;
  uint32_t serial_ = 0;
  bool haveSerial_ = false;
  Kind kind_ = Kind::None;
  // The motion the parts share: set once a frame, not once a part.
  int32_t entry_ = -1;
  // RenderSystem::motionAssignments() when the parts were last put on the
  // entry (on) or taken off it: while it stands, they still are.
  uint64_t assigned_ = 0;
  bool assignedOn_ = false;
  bool Assigned(bool on) const;
  void ClearParts();
};

}  // namespace eng
