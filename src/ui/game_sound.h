#pragma once
// The game's sounds, made by our own code when first played (no sound files): coin
// pick-up, payment ticks, the unlock fanfare, level-up, the store bell, a pop
// for products, a thud for drops, a click for buttons and a soft farm ambience.
// One switch mutes them all; the settings record keeps it.
#include <vector>

#include "core/ports.h"
#include "core/scene_singleton.h"

namespace farm {

class GameSound : public SceneSingleton<GameSound> {
 public:
  // Registers the clips (their makers) once per process and hears the level and unlock messages.
  void Awake() override;
  void OnDestroy() override;

  // One effect now (ticks are spaced so a fast payment stays a patter).
  void Play(SoundEffect effect);
  // The stored switch (true = off) applied at once; the ambience starts with it.
  void ApplyStored();
  void SetMuted(bool muted);
  bool muted() const;
  // Effects started this run, per kind (read by tests and the bot's report).
  int playedCount(SoundEffect effect) const;

  // The samples of each effect (mono, the mixer's rate).
  static std::vector<float> Synthesise(SoundEffect effect);
  static const char* ClipName(SoundEffect effect);

 private:
  int listener_ = 0;
  int ambienceVoice_ = -1;
  bool ambienceStarted_ = false;
  double lastTick_ = -1;
  int played_[static_cast<int>(SoundEffect::Count)] = {};
};

}  // namespace farm
