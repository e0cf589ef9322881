#include "core/animation_curve_manager.h"

#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "platform/anim/anim_json.h"

namespace farm {

namespace {

// Fills `curve` only when its entry reads cleanly, so a broken one loses nothing.
void ReadCurve(ConfigSection& file, const char* name, eng::AnimationCurve& curve) {
  std::string text;
  if (!file.ReadRawJson(name, text)) {
    file.Error(std::string(name) + ": missing; the curve is left as it was");
    return;
  }
  eng::AnimationCurve read;
  std::string error;
  if (!eng::CurveFromJsonText(text, read, &error)) {
    file.Error(std::string(name) + ": " + error + "; the curve is left as it was");
    return;
  }
  if (read.length() == 0) {
    file.Error(std::string(name) + ": no keys; the curve is left as it was");
    return;
  }
  curve = std::move(read);
}

bool Apply(ConfigSection& file, AnimationCurveManager& m) {
  ReadCurve(file, "storageToFactoryHeight", m.storageToFactoryHeight);
  ReadCurve(file, "factoryToInventoryHeight", m.factoryToInventoryHeight);
  ReadCurve(file, "playerToFeedBucket", m.playerToFeedBucket);
  ReadCurve(file, "playerToFactory", m.playerToFactory);
  ReadCurve(file, "goldToPlayer", m.goldToPlayer);
  file.WarnUnknown(
      {"storageToFactoryHeight", "factoryToInventoryHeight", "playerToFeedBucket", "playerToFactory", "goldToPlayer"});
  return file.errors() == 0;
}

}  // namespace

void AnimationCurveManager::Awake() {
  SceneSingleton<AnimationCurveManager>::Awake();
  if (m_Instance != this) return;
  LoadCurves(CommonFunc::ConfigPath("curves.json"));
}

bool AnimationCurveManager::LoadCurves(const std::string& path) {
  ConfigSection file;
  return file.LoadFile(path, "") && Apply(file, *this);
}

bool AnimationCurveManager::LoadCurvesText(const std::string& jsonText, const std::string& source) {
  ConfigSection file;
  return file.LoadText(jsonText, source, "") && Apply(file, *this);
}

}  // namespace farm
