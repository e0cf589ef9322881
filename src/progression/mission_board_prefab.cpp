#include "progression/mission_board_prefab.h"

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
using looks::Part;

void BoardBuilding(GameObject& b, const Vec3& fp) {
  for (float x : {-fp.x * 0.42f, fp.x * 0.42f}) Part(b, "Leg", MeshShape::Box(Vec3(0.18f, 2.0f, 0.18f)), looks::kWoodColour, Vec3(x, 1.0f, 0));
  Part(b, "Board", MeshShape::Box(Vec3(fp.x, 1.3f, 0.14f)), 0xb9834b, Vec3(0, 1.6f, 0));
  Part(b, "Top", MeshShape::Box(Vec3(fp.x + 0.3f, 0.14f, 0.5f)), 0x8a3b32, Vec3(0, 2.35f, 0));
  const unsigned notes[] = {0xffffff, 0xfff3b0, 0xd8f0ff, 0xffffff};
  for (int i = 0; i < 4; ++i)
    Part(b, "Note", MeshShape::Box(Vec3(0.42f, 0.5f, 0.03f)), notes[i], Vec3(-fp.x * 0.3f + i * fp.x * 0.2f, 1.6f, -0.09f),
         Vec3(0, 0, (i % 2 ? -6.0f : 5.0f)));
  Body(b, Vec3(0, 1, 0), Vec3(fp.x, 2, 0.4f));
}

}  // namespace

void RegisterMissionBoardPrefab() {
  looks::AddStagePrefab("MissionBoard", "board", Vec3(3.2f, 2.5f, 1.2f), [](GameObject& root, const Vec3& fp) {
    looks::BuildFacilityLook(root, root.AddComponent<Facility>(), fp, BoardBuilding);
  });
}

}  // namespace farm
