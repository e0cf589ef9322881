#pragma once
// Prefab builders for the stage objects, with low-poly primitive looks: every
// building has a locked look (a faint outline of its footprint, a sign with the
// price over a pad whose ring drains as gold is paid) and an unlocked look.
// Registered under "Prefab\Stage\<Name>".
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/render/mesh.h"

namespace eng {
class GameObject;
class MeshRenderer;
class Scene;
}

namespace farm {
namespace looks {

struct PrefabInfo {
  std::string path;    // "Prefab\Stage\HenHouse"
  std::string kind;    // "gold", "pen", "barn", "factory", "upgrade", "worker", "board", "gate", "passage"
  eng::Vec3 footprint{0};  // x, height, z of the solid part (for the navigation mesh)
};

// Registers every stage prefab (again after PrefabRegistry::Clear).
void RegisterStagePrefabs();
const std::vector<PrefabInfo>& StagePrefabs();
const PrefabInfo* FindStagePrefab(const std::string& path);

// A named child with a primitive; `pos` and `euler` are local.
eng::MeshRenderer* Part(eng::GameObject& parent, const char* name, const eng::MeshShape& shape, unsigned rgb,
                        const eng::Vec3& pos, const eng::Vec3& euler = eng::Vec3(0), float alpha = 1);

// Scenery the scene file lists: trees, rocks, hay, crates, fences, plain blocks.
// Solid ones get colliders; returns the root.
eng::GameObject* BuildScenery(eng::Scene& scene, eng::GameObject* parent, const std::string& look, const eng::Vec3& pos,
                              const eng::Vec3& size, float yaw, unsigned rgb);

// A barn's bays with their feed points (scene settings), built after the prefab.
void BuildBarnBays(eng::GameObject& barn, int bays, int feedPoints);

}  // namespace looks
}  // namespace farm
