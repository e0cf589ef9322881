#include "core/prefab_manager.h"

#include "core/common_func.h"
#include "core/game_config_manager.h"
#include "platform/core/prefab.h"
#include "platform/log/log.h"

namespace farm {

eng::GameObject* PrefabRef::Instantiate(eng::Scene& scene, eng::Transform* parent) const {
  if (eng::GameObject* o = object.get()) return eng::PrefabRegistry::Clone(*o, parent);
  if (path.empty()) {
    eng::Log::Warning("PrefabRef: no template set");
    return nullptr;
  }
  return eng::PrefabRegistry::Instantiate(scene, path, parent);
}

namespace {
bool Apply(ConfigSection& s, PrefabManager& m) {
  s.Read("animalShadow", m.animalShadow.path);
  s.Read("productShadow", m.productShadow.path);
  s.Read("productEffect", m.productEffect.path);
  s.Read("goldDummy", m.goldDummy.path);
  s.Read("gemDummy", m.gemDummy.path);
  s.WarnUnknown({"animalShadow", "productShadow", "productEffect", "goldDummy", "gemDummy"});
  return s.errors() == 0;
}
}  // namespace

void PrefabManager::Awake() {
  SceneSingleton<PrefabManager>::Awake();
  if (m_Instance != this) return;
  // The built-in paths are the shipped ones; the file may move them.
  ConfigSection s;
  if (s.LoadFile(CommonFunc::ConfigPath("gameplay.json"), "prefabs", false)) Apply(s, *this);
}

bool PrefabManager::LoadConfig(const std::string& path) {
  ConfigSection s;
  return s.LoadFile(path, "prefabs") && Apply(s, *this);
}

bool PrefabManager::LoadConfigText(const std::string& jsonText, const std::string& source) {
  ConfigSection s;
  return s.LoadText(jsonText, source, "prefabs") && Apply(s, *this);
}

}  // namespace farm
