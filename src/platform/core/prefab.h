#pragma once
// Prefabs: builders registered under a resource path ("Prefab\Deco\Hat") that make
// an object tree. Instantiation runs inside a build scope, so Awake hooks see the
// finished tree, like a template loaded from disk.
#include <functional>
#include <string>

#include "platform/core/math.h"

namespace eng {

class GameObject;
class Scene;
class Transform;

class PrefabRegistry {
 public:
  // The builder fills `root` (already named after the last path segment).
  using Builder = std::function<void(GameObject& root)>;

  // A recycled prefab's instances are kept by their scene when destroyed and
  // rebuilt in place on the next Instantiate: every handle to the old one reads
  // null, and the builder runs again on the kept objects and components, so the
  // copy starts exactly as a new one would. For goods made and used up all
  // through play.
  static void Register(const std::string& path, Builder b, bool recycled = false);
  static bool Has(const std::string& path);
  static void Clear();

  // Returns null (and logs) when nothing is registered under path.
  static GameObject* Instantiate(Scene& scene, const std::string& path, Transform* parent = nullptr);
  static GameObject* Instantiate(Scene& scene, const std::string& path, const Vec3& pos, const Quat& rot,
                                 Transform* parent = nullptr);
  // A copy of a prefab-made object: rebuilt from its prefab, with the original's
  // name, local pose, layer and active flag. Objects made by hand have no prefab.
  static GameObject* Clone(const GameObject& original, Transform* parent);

  // "Prefab\Deco\Hat" and "Prefab/Deco/Hat" name the same prefab.
  static std::string Normalize(const std::string& path);
};

}  // namespace eng
