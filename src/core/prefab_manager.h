#pragma once
// Shared templates: blob shadows, the product effect, the flying coin and gem.
#include <string>

#include "core/scene_singleton.h"
#include "platform/core/game_object.h"

namespace farm {

// A template: a registered prefab path, or an object in the scene made from a
// prefab (copied with its pose). The object wins when both are set and it lives.
struct PrefabRef {
  std::string path;
  eng::Ref<eng::GameObject> object;

  bool empty() const { return path.empty() && !object; }
  // A new copy under `parent`; null (logged) when the template is empty or unknown.
  eng::GameObject* Instantiate(eng::Scene& scene, eng::Transform* parent = nullptr) const;
};

class PrefabManager : public SceneSingleton<PrefabManager> {
 public:
  PrefabRef animalShadow{"Prefab\\Effect\\AnimalShadow", {}};
  PrefabRef productShadow{"Prefab\\Effect\\ProductShadow", {}};
  PrefabRef productEffect{"Prefab\\Effect\\ProductEffect", {}};
  PrefabRef goldDummy{"Prefab\\Item\\GoldDummy", {}};
  PrefabRef gemDummy{"Prefab\\Item\\GemDummy", {}};

  void Awake() override;
  // Reads template paths from the "prefabs" section; missing keys keep their path.
  bool LoadConfig(const std::string& path);
  bool LoadConfigText(const std::string& jsonText, const std::string& source);
};

}  // namespace farm
