#include "characters/worker_center_prefabs.h"

#include "characters/worker_center.h"
#include "characters/worker_look.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh.h"
#include "platform/render/mesh_renderer.h"
#include "stage/looks/stage_looks.h"
#include "stage/player_facility_contact.h"

namespace farm {

namespace {

using eng::GameObject;
using eng::MeshShape;
using eng::Vec3;
using looks::Child;
using looks::House;
using looks::Part;

void WorkerBuilding(GameObject& b, const Vec3& fp, unsigned wall, unsigned roof) {
  GameObject* house = Child(b, "House", Vec3(0, 0, fp.z * 0.1f));
  House(*house, fp.x, 2.2f, fp.z * 0.7f, wall, roof, 0xf3eadb);
  Part(*house, "FlagPole", MeshShape::Cylinder(0.05f, 1.6f), 0xdddddd, Vec3(fp.x * 0.4f, 3.0f, 0));
  Part(*house, "Flag", MeshShape::Box(Vec3(0.7f, 0.4f, 0.04f)), roof, Vec3(fp.x * 0.4f + 0.35f, 3.55f, 0));
  // Standing still on the mat opens the centre's panel.
  GameObject* zone = Child(b, "WorkerZone", Vec3(-fp.x * 0.3f, 0, -fp.z * 0.5f - 0.9f));
  auto* box = zone->AddComponent<eng::BoxCollider>();
  box->set_isTrigger(true);
  box->set_center(Vec3(0, 1, 0));
  box->set_size(Vec3(1.8f, 2, 1.4f));
  Part(*zone, "Mat", MeshShape::Box(Vec3(1.6f, 0.05f, 1.2f)), roof, Vec3(0, 0.025f, 0))->set_castShadows(false);
  zone->AddComponent<PlayerFacilityContact>();
}

template <class Centre = WorkerCenter>
void AddCentre(const char* name, unsigned wall, unsigned roof) {
  looks::AddStagePrefab(name, "worker", Vec3(5, 3, 4), [wall, roof](GameObject& root, const Vec3& fp) {
    WorkerCenter* centre = root.AddComponent<Centre>();
    // New workers step out beside the door, facing the yard.
    GameObject* pos = Child(root, "WorkerPos", Vec3(fp.x * 0.3f, 0, -fp.z * 0.5f - 1.0f), 180);
    centre->workerPos = pos;
    looks::BuildFacilityLook(root, centre, fp,
                             [wall, roof](GameObject& b, const Vec3& f) { WorkerBuilding(b, f, wall, roof); });
  });
}

}  // namespace

void RegisterWorkerCenterPrefabs() {
  RegisterWorkerLooks();
  AddCentre("KeeperCenter", 0xf0c05a, 0x9c6b3c);
  AddCentre("GathererCenter", 0x8cc0e8, 0x2f5f8f);
  // Same look, its roof a shade greener: a gatherers' house that is not the stage's centre.
  AddCentre<WorkerCenterProduce>("GathererCenterProduce", 0x8cc0e8, 0x2f7f6f);
}

}  // namespace farm
