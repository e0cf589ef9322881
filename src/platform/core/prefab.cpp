#include "platform/core/prefab.h"

#include <unordered_map>

#include "platform/core/game_object.h"
#include "platform/log/log.h"

namespace eng {

namespace {
struct Entry {
  PrefabRegistry::Builder build;
  bool recycled = false;
};
std::unordered_map<std::string, Entry>& builders() {
  static std::unordered_map<std::string, Entry> b;
  return b;
}
// The normalised key, kept: goods are instantiated all through play.
const std::string& KeyOf(const std::string& path) {
  static std::string key;
  key.assign(path);
  for (char& c : key)
    if (c == '\\') c = '/';
  return key;
}
}  // namespace

std::string PrefabRegistry::Normalize(const std::string& path) {
  std::string p = path;
  for (char& c : p)
    if (c == '\\') c = '/';
  return p;
}

void PrefabRegistry::Register(const std::string& path, Builder b, bool recycled) {
  builders()[Normalize(path)] = Entry{std::move(b), recycled};
}
bool PrefabRegistry::Has(const std::string& path) { return builders().count(Normalize(path)) != 0; }
void PrefabRegistry::Clear() { builders().clear(); }

GameObject* PrefabRegistry::Instantiate(Scene& scene, const std::string& path, Transform* parent) {
  auto it = builders().find(KeyOf(path));
  if (it == builders().end()) {
    Log::Warning("Prefab not found: " + path);
    return nullptr;
  }
  const std::string& key = it->first;
  const size_t slash = key.rfind('/');
  const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  Scene::BuildScope scope(scene);
  GameObject* root = it->second.recycled ? scene.TakeRecycled(key, nameAt, parent) : nullptr;
  if (!root) {
    root = scene.Create(key.substr(nameAt), parent);
    root->prefabPath_ = key;
    root->recycle_ = it->second.recycled;
  }
  it->second.build(*root);
  if (root->rebuilding_) scene.FinishRebuild(root);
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
