#include "factory/factory_prefabs.h"

#include "platform/core/game_object.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "stage/facility.h"
#include "stage/looks/stage_looks.h"

namespace farm {

namespace {

using eng::GameObject;
using eng::MeshShape;
using eng::Vec3;
using looks::Body;
using looks::Child;
using looks::Part;

void FactoryBuilding(GameObject& b, const Vec3& fp, bool delivery) {
  const float w = fp.x, d = fp.z * 0.72f, h = 3.4f;
  GameObject* hall = Child(b, "Hall", Vec3(0, 0, fp.z * 0.14f));
  Part(*hall, "Walls", MeshShape::Box(Vec3(w, h, d)), 0x7a8fa6, Vec3(0, h * 0.5f, 0));
  for (int i = 0; i < 3; ++i) {
    const float x = -w * 0.33f + i * w * 0.33f;
    Part(*hall, "Saw", MeshShape::Box(Vec3(w * 0.33f, 0.16f, d * 0.62f)), 0x4f5d73, Vec3(x, h + 0.55f, -d * 0.12f),
         Vec3(-40, 0, 0));
    Part(*hall, "Glass", MeshShape::Box(Vec3(w * 0.31f, 0.9f, 0.06f)), 0xbfe3f5, Vec3(x, h + 0.45f, d * 0.1f));
  }
  Part(*hall, "Chimney", MeshShape::Cylinder(0.35f, 2.6f), 0x5c6470, Vec3(w * 0.36f, h + 1.1f, d * 0.25f));
  Part(*hall, "ChimneyTop", MeshShape::Cylinder(0.42f, 0.2f), 0xc9503f, Vec3(w * 0.36f, h + 2.45f, d * 0.25f));
  Part(*hall, "Shutter", MeshShape::Box(Vec3(2.4f, 2.2f, 0.08f)), 0xd6dde6, Vec3(-w * 0.2f, 1.1f, -d * 0.5f - 0.04f));
  Part(*hall, "Stripe", MeshShape::Box(Vec3(w + 0.02f, 0.25f, d + 0.02f)), 0xf2b705, Vec3(0, h - 0.3f, 0));
  Body(*hall, Vec3(0, h * 0.5f, 0), Vec3(w, h, d));
  // The sale counter in front.
  Part(b, "Counter", MeshShape::Box(Vec3(2.6f, 0.9f, 0.8f)), 0xe8e2d4, Vec3(w * 0.22f, 0.45f, -fp.z * 0.36f));
  Part(b, "Awning", MeshShape::Box(Vec3(2.9f, 0.08f, 1.2f)), delivery ? 0x3d78c9 : 0xe24b4b,
       Vec3(w * 0.22f, 1.9f, -fp.z * 0.36f), Vec3(-12, 0, 0));
  if (delivery) {
    GameObject* truck = Child(b, "Truck", Vec3(-w * 0.3f, 0, -fp.z * 0.36f));
    Part(*truck, "Cab", MeshShape::Box(Vec3(1.2f, 1.2f, 1.0f)), 0x3d78c9, Vec3(0.9f, 0.75f, 0));
    Part(*truck, "Bed", MeshShape::Box(Vec3(1.8f, 0.5f, 1.1f)), 0xe8e2d4, Vec3(-0.6f, 0.5f, 0));
    for (float x : {-1.0f, 0.9f})
      for (float z : {-0.55f, 0.55f})
        Part(*truck, "Wheel", MeshShape::Cylinder(0.25f, 0.15f), 0x2b2b2b, Vec3(x, 0.25f, z), Vec3(90, 0, 0));
  }
}

}  // namespace

void RegisterFactoryPrefabs() {
  for (bool delivery : {false, true}) {
    looks::AddStagePrefab(delivery ? "DeliveryFactory" : "Factory", "factory", Vec3(9, 4, 8),
                          [delivery](GameObject& root, const Vec3& fp) {
                            looks::BuildFacilityLook(root, root.AddComponent<Facility>(), fp,
                                                     [delivery](GameObject& b, const Vec3& f) { FactoryBuilding(b, f, delivery); });
                          });
  }
}

}  // namespace farm
