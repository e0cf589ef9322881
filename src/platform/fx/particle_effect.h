#pragma once
// Stand-in for a particle system: it keeps time and the few numbers a
// renderer needs to draw a simple burst. Particle positions are a pure
// function of the seed, the play count, the index and the time, so a replay
// of the game draws the same bursts and no game random number is used.
//
// Play restarts a running effect. A non-looping effect stops by itself once
// its duration has passed; hiding the object stops it too. While enabled it
// sits on the render system's effect list, so the renderer never searches the
// scene for effects.
#include <cstdint>

#include "platform/core/component.h"
#include "platform/core/math.h"

namespace eng {

class RenderSystem;

class ParticleEffect : public Component {
 public:
  float duration = 1.0f;  // seconds of one cycle
  bool loop = false;
  bool playOnAwake = true;  // plays whenever the object is shown
  int sortingOrder = 0;     // draw order among transparent things
  // The look of the burst.
  Vec4 color{1, 1, 1, 1};
  float size = 0.2f;        // particle size at the start, shrinking to 0 at the end
  int count = 12;
  float speed = 2.0f;       // outward speed, units per second
  float gravity = 0.0f;     // downward acceleration, units per second squared
  uint32_t seed = 0;

  void Play();
  void Stop();
  bool IsPlaying() const { return playing_; }
  // Time into the current cycle.
  float elapsed() const { return static_cast<float>(elapsed_); }
  float normalizedTime() const { return duration > 0 ? static_cast<float>(elapsed_ / duration) : 1.0f; }
  uint32_t playCount() const { return playCount_; }

  // Offset of particle i from the object, in its local space, at the current
  // time, and its size then (0 once it has faded).
  Vec3 ParticleOffset(int i) const;
  float ParticleSize() const;

  void OnEnable() override;
  void OnDisable() override;
  void Update() override;

 private:
  friend class RenderSystem;
  int32_t renderSlot_ = -1;  // index in the render system's effect list
  double elapsed_ = 0;  // summed like the game clock
  uint32_t playCount_ = 0;
  bool playing_ = false;
};

}  // namespace eng
