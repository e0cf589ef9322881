#include "platform/core/prefab.h"

#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace eng {

namespace {
std::unordered_map<std::string, PrefabRegistry::Builder>& builders() {
  static std::unordered_map<std::string, PrefabRegistry::Builder> b;
  return b;
}
}  // namespace

std::string PrefabRegistry::Normalize(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

void PrefabRegistry::Register(const std::string& path, Builder b) { builders()[Normalize(path)] = std::move(b); }
bool PrefabRegistry::Has(const std::string& path) { return builders().count(Normalize(path)) != 0; }
void PrefabRegistry::Clear() { builders().clear(); }

GameObject* PrefabRegistry::Instantiate(Scene& scene, const std::string& path, Transform* parent) {
  std::string key = Normalize(path);
  auto it = builders().find(key);
  if (it == builders().end()) {
    Log::Warning("Prefab not found: " + path);
    return nullptr;
  }
  size_t slash = key.rfind('/');
  Scene::BuildScope scope(scene);
  GameObject* root = scene.Create(slash == std::string::npos ? key : key.substr(slash + 1), parent);
  root->prefabPath_ = key;
  it->second(*root);
  return root;
}

GameObject* PrefabRegistry::Instantiate(Scene& scene, const std::string& path, const Vec3& pos, const Quat& rot,
                                        Transform* parent) {
  Scene::BuildScope scope(scene);
  GameObject* go = Instantiate(scene, path, parent);
  if (go) go->transform()->SetPositionAndRotation(pos, rot);
  return go;
}

GameObject* PrefabRegistry::Clone(const GameObject& original, Transform* parent) {
  if (original.prefabPath().empty()) {
    Log::Warning("Clone: '" + original.name() + "' was not made from a prefab");
    return nullptr;
  }
  Scene& scene = *original.scene();
  Scene::BuildScope scope(scene);
  GameObject* go = Instantiate(scene, original.prefabPath(), parent);
  if (!go) return nullptr;
  go->set_name(original.name());
  go->transform()->setLocalPosition(original.transform()->localPosition());
  go->transform()->setLocalRotation(original.transform()->localRotation());
  go->transform()->setLocalScale(original.transform()->localScale());
  go->set_layer(original.layer());
  go->SetActive(original.activeSelf());
  return go;
}

}  // namespace eng
