#pragma once
// Prefab builders for the stage objects, with low-poly primitive looks: every
// building has a locked look (a faint outline of its footprint, a sign with the
// price over a pad whose ring drains as gold is paid) and an unlocked look.
// Registered under "Prefab\Stage\<Name>".
#include <functional>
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

class Facility;

namespace looks {

struct PrefabInfo {
  std::string path;    // "Prefab\Stage\HenHouse"
  std::string kind;    // "gold", "pen", "barn", "factory", "upgrade", "worker", "board", "gate", "passage"
  eng::Vec3 footprint{0};  // x, height, z of the solid part (for the navigation mesh)
};

// Registers every stage prefab (again after PrefabRegistry::Clear).
void RegisterStagePrefabs();

// ---- for the buildings of other parts, which register their own prefabs ----
using BuildingLook = std::function<void(eng::GameObject& unlocked, const eng::Vec3& footprint)>;
using BuildingPrefab = std::function<void(eng::GameObject& root, const eng::Vec3& footprint)>;
// Adds (or registers again) "Prefab\Stage\<name>" with its kind and footprint.
void AddStagePrefab(const char* name, const char* kind, const eng::Vec3& footprint, const BuildingPrefab& build);
// A facility prefab: the lock and its pad in front, `building` drawn as the unlocked look.
void BuildFacilityLook(eng::GameObject& root, Facility* facility, const eng::Vec3& footprint, const BuildingLook& building);
// The yard, shelter and fence of the pen registered as "Prefab\Stage\<name>" (kind
// "pen"), drawn into `unlocked`; false for a name that is no pen.
bool BuildPenYard(eng::GameObject& unlocked, const std::string& name, const eng::Vec3& footprint);
// A named empty child at a local position and yaw.
eng::GameObject* Child(eng::GameObject& parent, const char* name, const eng::Vec3& pos = eng::Vec3(0), float yaw = 0);
// A house with walls, a gable roof and a door; solid where the farmer walks into it.
void House(eng::GameObject& b, float w, float h, float d, unsigned wall, unsigned roof, unsigned trim);
// Marks a solid part of an unlocked building.
void Body(eng::GameObject& building, const eng::Vec3& center, const eng::Vec3& size);
inline constexpr unsigned kWoodColour = 0x9c6b3c;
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
