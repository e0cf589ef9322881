#pragma once
// Tunable ad and reward constants (scene values; these are the built-in defaults).
#include <cstdint>

#include "core/scene_singleton.h"

namespace farm {

class AdsConfig : public SceneSingleton<AdsConfig> {
 public:
  float freeGoldInterval = 90;       // scaled seconds between two free-gold bubbles
  float freeGoldShowTime = 10;       // how long the bubble stays, seconds
  int32_t costumeFreeGemAmount = 100;  // gems from the costume popup's rewarded ad
  // Master switch for ad playback: when false every rewarded request succeeds
  // at once without an ad (the developer panel toggles it).
  bool interstitialOn = true;
};

}  // namespace farm
