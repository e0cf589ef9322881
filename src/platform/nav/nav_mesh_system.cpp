#include "platform/nav/nav_mesh_system.h"

#include "platform/log/log.h"

namespace eng {

NavMeshSystem& NavMeshSystem::Of(Scene& scene) {
  if (NavMeshSystem* s = scene.GetSystem<NavMeshSystem>()) return *s;
  return *scene.AddSystem(std::make_unique<NavMeshSystem>());
}

bool NavMeshSystem::Rebuild(std::string* error) {
  std::string why;
  std::unique_ptr<NavMesh> m = builder_.Build(settings_, &why);
  if (!m) {
    Log::Error("NavMeshSystem: navigation mesh not rebuilt: " + why);
    if (error) *error = why;
    return false;
  }
  SetMesh(std::move(m));
  return true;
}

void NavMeshSystem::SetMesh(std::unique_ptr<NavMesh> mesh) {
  mesh_ = std::move(mesh);
  ++version_;
}

}  // namespace eng
