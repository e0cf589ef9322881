#pragma once
// The flight curves shared by the item flights: each maps a flight's normalised
// time (0 to 1) to a height factor. Data, in assets/config/curves.json.
#include <string>

#include "core/scene_singleton.h"
#include "platform/anim/animation_curve.h"

namespace farm {

class AnimationCurveManager : public SceneSingleton<AnimationCurveManager> {
 public:
  eng::AnimationCurve storageToFactoryHeight;
  eng::AnimationCurve factoryToInventoryHeight;
  eng::AnimationCurve playerToFeedBucket;
  eng::AnimationCurve playerToFactory;
  eng::AnimationCurve goldToPlayer;

  void Awake() override;

  // One entry per curve in the engine's curve form (platform/anim/anim_json.h).
  // A curve missing from the file or broken keeps its previous keys; problems
  // are logged with the file and the curve's name.
  bool LoadCurves(const std::string& path);
  bool LoadCurvesText(const std::string& jsonText, const std::string& source);
};

}  // namespace farm
