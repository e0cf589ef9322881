#include "stage/looks/barn_feed.h"

#include "stage/carry_items.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/render/mesh_renderer.h"

namespace farm {
namespace looks {

namespace {

void Piece(eng::GameObject& root, const char* name, const eng::MeshShape& shape, unsigned rgb, const eng::Vec3& pos,
           const eng::Vec3& euler = eng::Vec3(0)) {
  eng::GameObject* go = root.scene()->Create(name, &root);
  go->transform()->setLocalPosition(pos);
  go->transform()->setLocalEulerAngles(euler);
  go->AddComponent<eng::MeshRenderer>(shape, eng::Color::Hex(rgb));
}

// Burlap body, a tied neck and a few grains spilling on top; about 0.3 tall so
// ten stack to a friendly tower in the farmer's hands.
void BuildFeed(eng::GameObject& root) {
  Piece(root, "Sack", eng::MeshShape::Box(eng::Vec3(0.42f, 0.24f, 0.3f)), 0xd9b77a, eng::Vec3(0, 0.12f, 0));
  Piece(root, "Neck", eng::MeshShape::Cylinder(0.07f, 0.08f), 0xc49a5a, eng::Vec3(0, 0.27f, 0));
  Piece(root, "Tie", eng::MeshShape::Cylinder(0.08f, 0.03f), 0x8a5a35, eng::Vec3(0, 0.25f, 0));
  Piece(root, "Grain", eng::MeshShape::Sphere(0.05f), 0xf2d36b, eng::Vec3(0.05f, 0.33f, 0));
  Piece(root, "Stripe", eng::MeshShape::Box(eng::Vec3(0.43f, 0.05f, 0.31f)), 0x7fa650, eng::Vec3(0, 0.12f, 0));
  root.AddComponent<FeedItem>();
}

}  // namespace

void RegisterFeedLook() {
  if (!eng::PrefabRegistry::Has(kFeedPrefab)) eng::PrefabRegistry::Register(kFeedPrefab, BuildFeed, true);
}

}  // namespace looks
}  // namespace farm
