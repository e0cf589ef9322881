#include "stage/scene_loader.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "core/common_func.h"
#include "core/game_layers.h"
#include "data/table_data.h"
#include "data/table_data_manager.h"
#include "platform/config/settings.h"
#include "platform/core/game_object.h"
#include "platform/core/prefab.h"
#include "platform/json/json_record.h"
#include "platform/log/log.h"
#include "platform/nav/nav_mesh_system.h"
#include "platform/physics/collider.h"
#include "platform/render/mesh_renderer.h"
#include "stage/facility_pen.h"
#include "stage/looks/stage_looks.h"
#include "stage/looks/storage_bays.h"
#include "stage/stage.h"
#include "stage/stage_door_product_refresh.h"
#include "stage/stage_init_gold.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_lock.h"

namespace farm {

using eng::OrderedJson;
using eng::Vec3;

namespace {

// ---- reading ----

struct Reader {
  const std::string& file;
  std::vector<std::string>& errors;

  void Error(const std::string& key, const std::string& why) { errors.push_back(file + ": " + key + ": " + why); }

  bool Number(const OrderedJson& o, const char* name, const std::string& key, double& out, bool required) {
    auto it = o.find(name);
    if (it == o.end()) {
      if (required) Error(key + "." + name, "missing");
      return false;
    }
    if (!it->is_number()) {
      Error(key + "." + name, "not a number");
      return false;
    }
    out = it->get<double>();
    if (!std::isfinite(out)) {
      Error(key + "." + name, "not a finite number");
      return false;
    }
    return true;
  }
  void Int(const OrderedJson& o, const char* name, const std::string& key, int& out, bool required = false) {
    double v = 0;
    if (!Number(o, name, key, v, required)) return;
    if (v != std::floor(v) || v < -2147483648.0 || v > 2147483647.0) {
      Error(key + "." + name, "not a whole number");
      return;
    }
    out = static_cast<int>(v);
  }
  void Float(const OrderedJson& o, const char* name, const std::string& key, float& out, bool required = false) {
    double v = 0;
    if (Number(o, name, key, v, required)) out = static_cast<float>(v);
  }
  void Text(const OrderedJson& o, const char* name, const std::string& key, std::string& out, bool required = false) {
    auto it = o.find(name);
    if (it == o.end()) {
      if (required) Error(key + "." + name, "missing");
      return;
    }
    if (!it->is_string()) {
      Error(key + "." + name, "not a string");
      return;
    }
    out = it->get<std::string>();
  }
  // [x, y, z] or [x, z] (y = 0).
  void Vector(const OrderedJson& o, const char* name, const std::string& key, Vec3& out, bool required = false) {
    auto it = o.find(name);
    if (it == o.end()) {
      if (required) Error(key + "." + name, "missing");
      return;
    }
    if (!it->is_array() || (it->size() != 2 && it->size() != 3)) {
      Error(key + "." + name, "not a list of 2 or 3 numbers");
      return;
    }
    float v[3] = {0, 0, 0};
    for (size_t i = 0; i < it->size(); ++i) {
      const OrderedJson& e = (*it)[i];
      if (!e.is_number() || !std::isfinite(e.get<double>())) {
        Error(key + "." + name, "not a list of 2 or 3 numbers");
        return;
      }
      v[i] = e.get<float>();
    }
    out = it->size() == 2 ? Vec3(v[0], 0, v[1]) : Vec3(v[0], v[1], v[2]);
  }
  void Colour(const OrderedJson& o, const char* name, const std::string& key, unsigned& out) {
    std::string s;
    Text(o, name, key, s);
    if (s.empty()) return;
    if (s.size() != 7 || s[0] != '#' || s.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos) {
      Error(key + "." + name, "not a colour \"#RRGGBB\"");
      return;
    }
    out = static_cast<unsigned>(std::stoul(s.substr(1), nullptr, 16));
  }
  void Unknown(const OrderedJson& o, const std::string& key, std::initializer_list<const char*> known) {
    for (auto it = o.begin(); it != o.end(); ++it) {
      bool ok = false;
      for (const char* k : known) ok = ok || it.key() == k;
      if (!ok) Error(key + "." + it.key(), "unknown key");
    }
  }
};

// ---- building ----

// Ground, the solid floor under it, and the field's fence with its openings.
void BuildField(eng::Scene& scene, eng::GameObject& stageGo, const SceneStageEntry& st, float gapFront, float gapBack,
                eng::NavMeshBuilder& nav) {
  const float hx = st.size.x * 0.5f, hz = st.size.z * 0.5f;
  eng::GameObject* ground = scene.Create("Ground", &stageGo);
  auto* r = ground->AddComponent<eng::MeshRenderer>(eng::MeshShape::Plane(st.size.x, st.size.z), eng::Color::Hex(st.groundColor));
  r->set_castShadows(false);
  eng::GameObject* floor = scene.Create("Floor", ground);
  floor->set_layer(kLayerFloor);
  floor->transform()->setLocalPosition(Vec3(0, -0.25f, 0));
  floor->AddComponent<eng::BoxCollider>()->set_size(Vec3(st.size.x + 8, 0.5f, st.size.z + 8));
  const Vec3 o = st.origin;
  nav.AddGroundRect(o.x - hx, o.z - hz, o.x + hx, o.z + hz, 0);

  eng::GameObject* fence = scene.Create("Fence", &stageGo);
  auto side = [&](const Vec3& a, const Vec3& b) {
    const Vec3 d = b - a;
    const float len = std::sqrt(d.x * d.x + d.z * d.z);
    if (len < 0.3f) return;
    const float yaw = std::atan2(d.z, d.x) * -eng::kRad2Deg;
    looks::BuildScenery(scene, fence, "fence", (a + b) * 0.5f, Vec3(len, 1.2f, 0.3f), yaw, 0);
    const Vec3 mid = o + (a + b) * 0.5f;
    nav.AddBoxObstacle(mid + Vec3(0, 0.6f, 0), Vec3(len * 0.5f, 0.6f, 0.15f), eng::math::Euler(0, yaw, 0));
  };
  auto edge = [&](float z, float gap) {
    if (gap <= 0) {
      side(Vec3(-hx, 0, z), Vec3(hx, 0, z));
    } else {
      side(Vec3(-hx, 0, z), Vec3(-gap * 0.5f - 1.0f, 0, z));
      side(Vec3(gap * 0.5f + 1.0f, 0, z), Vec3(hx, 0, z));
    }
  };
  edge(-hz, gapBack);
  edge(hz, gapFront);
  side(Vec3(-hx, 0, -hz), Vec3(-hx, 0, hz));
  side(Vec3(hx, 0, -hz), Vec3(hx, 0, hz));
}

}  // namespace

std::string DefaultFarmScenePath() {
  const std::string assets = eng::FindAssetsDir();
  return (assets.empty() ? std::string(FARM_SOURCE_DIR "/assets") : assets) + "/scenes/farm.json";
}

bool ParseSceneText(const std::string& text, const std::string& displayPath, SceneFile& out,
                    std::vector<std::string>& errors) {
  const size_t before = errors.size();
  out = SceneFile{};
  out.path = displayPath;
  OrderedJson doc;
  eng::JsonError jerr;
  if (!eng::ParseJsonText(text, doc, &jerr)) {
    errors.push_back(displayPath + ": " + jerr.message);
    return false;
  }
  Reader rd{displayPath, errors};
  if (!doc.is_object()) {
    rd.Error("(top)", "not an object");
    return false;
  }
  rd.Unknown(doc, "(top)", {"version", "stages"});
  auto stages = doc.find("stages");
  if (stages == doc.end() || !stages->is_array()) {
    rd.Error("stages", "missing or not a list");
    return false;
  }
  for (size_t si = 0; si < stages->size(); ++si) {
    const OrderedJson& js = (*stages)[si];
    SceneStageEntry st;
    st.key = "stages[" + std::to_string(si) + "]";
    if (!js.is_object()) {
      rd.Error(st.key, "not an object");
      continue;
    }
    rd.Unknown(js, st.key, {"stageNo", "origin", "size", "ground", "fence", "playerStart", "objects", "obstacles"});
    rd.Int(js, "stageNo", st.key, st.stageNo, true);
    rd.Vector(js, "origin", st.key, st.origin);
    Vec3 size(st.size);
    rd.Vector(js, "size", st.key, size);
    st.size = size;
    rd.Colour(js, "ground", st.key, st.groundColor);
    if (auto f = js.find("fence"); f != js.end()) {
      if (!f->is_object()) rd.Error(st.key + ".fence", "not an object");
      else {
        rd.Unknown(*f, st.key + ".fence", {"front", "back"});
        rd.Float(*f, "front", st.key + ".fence", st.gapFront);
        rd.Float(*f, "back", st.key + ".fence", st.gapBack);
      }
    }
    if (auto ps = js.find("playerStart"); ps != js.end()) {
      if (!ps->is_object()) rd.Error(st.key + ".playerStart", "not an object");
      else {
        rd.Unknown(*ps, st.key + ".playerStart", {"position", "rotation"});
        rd.Vector(*ps, "position", st.key + ".playerStart", st.playerStart, true);
        rd.Float(*ps, "rotation", st.key + ".playerStart", st.playerStartRotation);
        st.hasPlayerStart = true;
      }
    }
    if (auto objs = js.find("objects"); objs != js.end()) {
      if (!objs->is_array()) rd.Error(st.key + ".objects", "not a list");
      else
        for (size_t oi = 0; oi < objs->size(); ++oi) {
          const OrderedJson& jo = (*objs)[oi];
          SceneObjectEntry e;
          e.key = st.key + ".objects[" + std::to_string(oi) + "]";
          if (!jo.is_object()) {
            rd.Error(e.key, "not an object");
            continue;
          }
          rd.Unknown(jo, e.key, {"prefab", "index", "position", "rotation", "amount", "bays", "feedPoints", "stageNo", "animals", "note"});
          rd.Text(jo, "prefab", e.key, e.prefab, true);
          rd.Int(jo, "index", e.key, e.index);
          rd.Vector(jo, "position", e.key, e.position, true);
          rd.Float(jo, "rotation", e.key, e.rotation);
          rd.Int(jo, "amount", e.key, e.amount);
          rd.Int(jo, "bays", e.key, e.bays);
          rd.Int(jo, "feedPoints", e.key, e.feedPoints);
          rd.Int(jo, "stageNo", e.key, e.stageNo);
          if (auto an = jo.find("animals"); an != jo.end()) {
            if (!an->is_array()) rd.Error(e.key + ".animals", "not a list of animal indexes");
            else
              for (const OrderedJson& a : *an) {
                if (!a.is_number_integer()) {
                  rd.Error(e.key + ".animals", "not a list of animal indexes");
                  break;
                }
                e.animals.push_back(a.get<int>());
              }
          }
          st.objects.push_back(std::move(e));
        }
    }
    if (auto obs = js.find("obstacles"); obs != js.end()) {
      if (!obs->is_array()) rd.Error(st.key + ".obstacles", "not a list");
      else
        for (size_t oi = 0; oi < obs->size(); ++oi) {
          const OrderedJson& jo = (*obs)[oi];
          const std::string key = st.key + ".obstacles[" + std::to_string(oi) + "]";
          if (!jo.is_object()) {
            rd.Error(key, "not an object");
            continue;
          }
          SceneObstacle ob;
          rd.Unknown(jo, key, {"look", "position", "size", "rotation", "color"});
          rd.Text(jo, "look", key, ob.look);
          rd.Vector(jo, "position", key, ob.position, true);
          rd.Vector(jo, "size", key, ob.size);
          rd.Float(jo, "rotation", key, ob.rotation);
          ob.color = 0;
          rd.Colour(jo, "color", key, ob.color);
          static const char* kLooks[] = {"", "tree", "rock", "hay", "crate", "fence", "path", "flowers", "block"};
          if (std::find(std::begin(kLooks), std::end(kLooks), ob.look) == std::end(kLooks))
            rd.Error(key + ".look", "unknown look \"" + ob.look + "\"");
          st.obstacles.push_back(ob);
        }
    }
    out.stages.push_back(std::move(st));
  }
  return errors.size() == before;
}

bool ReadSceneFile(const std::string& path, SceneFile& out, std::vector<std::string>& errors) {
  std::string text;
  if (!CommonFunc::ReadTextFile(path, text)) {
    errors.push_back(path + ": cannot be read");
    return false;
  }
  return ParseSceneText(text, path, out, errors);
}

void CheckSceneAgainstTables(const SceneFile& scene, const TableData& tables, std::vector<std::string>& errors) {
  const std::string& file = scene.path;
  auto err = [&](const std::string& key, const std::string& why) { errors.push_back(file + ": " + key + ": " + why); };
  std::map<int, std::string> placed;  // index -> key
  std::set<int> stagesInFile;
  std::map<int, std::string> kindsPlaced;  // animal kind -> key of its pen
  for (const SceneStageEntry& st : scene.stages) {
    if (!stagesInFile.insert(st.stageNo).second) err(st.key + ".stageNo", "stage " + std::to_string(st.stageNo) + " twice");
    if (!tables.GetStageInfo(st.stageNo))
      err(st.key + ".stageNo", "stage " + std::to_string(st.stageNo) + " has no row in TableStage.csv");
    for (const SceneObjectEntry& o : st.objects) {
      const looks::PrefabInfo* prefab = looks::FindStagePrefab(o.prefab);
      if (!prefab && !eng::PrefabRegistry::Has(o.prefab)) err(o.key + ".prefab", "no prefab \"" + o.prefab + "\"");
      const std::string kind = prefab ? prefab->kind : "";
      if (kind == "passage") {
        if (o.stageNo < 1 || !tables.GetStageInfo(o.stageNo))
          err(o.key + ".stageNo", "passage to stage " + std::to_string(o.stageNo) + ", which has no row in TableStage.csv");
        continue;
      }
      if (o.index == 0) {
        err(o.key + ".index", "missing (every stage object carries its stage-object index)");
        continue;
      }
      auto [it, fresh] = placed.emplace(o.index, o.key);
      if (!fresh) err(o.key + ".index", std::to_string(o.index) + " is placed already at " + it->second);
      const TableStageObjectInfo* row = tables.GetStageObjectInfo(o.index);
      if (!row) {
        err(o.key + ".index", std::to_string(o.index) + " has no row in TableStageObject.csv");
        continue;
      }
      if (row->StageIndex != st.stageNo)
        err(o.key + ".index", std::to_string(o.index) + " belongs to stage " + std::to_string(row->StageIndex) +
                                  " (TableStageObject.csv) but is placed on stage " + std::to_string(st.stageNo));
      if (kind == "pen") {
        for (int a : o.animals) {
          if (!tables.GetAnimalInfo(a)) err(o.key + ".animals", std::to_string(a) + " has no row in TableAnimal.csv");
          else if (!tables.GetAnimalUpgradeInfo(a, 1))
            err(o.key + ".animals", std::to_string(a) + " has no level-1 row in TableAnimal.upgradeData.csv");
          // The saved animal records are per kind, so a kind lives in one pen.
          auto [k, first] = kindsPlaced.emplace(a, o.key);
          if (!first) err(o.key + ".animals", std::to_string(a) + " is sold already by the pen at " + k->second);
        }
      } else if (!o.animals.empty()) {
        err(o.key + ".animals", "only a pen sells animals");
      }
      if (kind == "gold" && o.amount <= 0) err(o.key + ".amount", "a gold pile needs an amount above 0");
      if (kind == "barn" || kind == "factory") {
        int rows = 0;
        while (tables.GetStorageInfo(o.index, rows + 1)) ++rows;
        if (o.bays != rows)
          err(o.key + ".bays", std::to_string(o.bays) + " bays, but TableStorage.csv has " + std::to_string(rows) +
                                   " rows for " + std::to_string(o.index));
        if (kind == "barn" && o.feedPoints < 1) err(o.key + ".feedPoints", "a barn's bays need at least one feed point");
      }
      if (kind == "factory" && tables.GetFactoryProduceList(o.index).empty())
        err(o.key + ".index", std::to_string(o.index) + " is a factory with no recipes in TableFactory.csv");
      if (kind == "factory" && !tables.GetFactoryUpgradeInfo(o.index, 1))
        err(o.key + ".index", std::to_string(o.index) + " is a factory with no level-1 row in TableFactory.upgradeData.csv");
    }
  }
  for (const TableStageObjectInfo* row : tables.stageObjectRows())
    if (!placed.count(row->Index))
      err("stages", "TableStageObject.csv row " + std::to_string(row->Index) + " (" + row->Name + ", stage " +
                        std::to_string(row->StageIndex) + ") has no object in the scene");
  for (const TableAnimalInfo& row : tables.animalRows())
    if (!kindsPlaced.count(row.Index))
      err("stages", "TableAnimal.csv row " + std::to_string(row.Index) + " (" + row.Name + ") is sold by no pen");
  for (const TableStageInfo& row : tables.stageRows())
    if (!stagesInFile.count(row.StageNo))
      err("stages", "TableStage.csv stage " + std::to_string(row.StageNo) + " has no stage in the scene");
}

bool BuildFarmScene(eng::Scene& scene, const SceneFile& file, std::string* error) {
  eng::NavMeshSystem& navSystem = eng::NavMeshSystem::Of(scene);
  eng::NavMeshBuilder& nav = navSystem.builder();
  std::vector<std::string> problems;

  eng::Scene::BuildScope build(scene);
  StageManager* sm = StageManager::Find();
  if (!sm) {
    if (error) *error = file.path + ": no stage manager to hold the stages (the game is not built)";
    return false;
  }
  eng::GameObject* root = sm->gameObject();

  // Meadow under and around the fields.
  float minZ = 0, maxZ = 0, maxX = 0;
  for (const SceneStageEntry& st : file.stages) {
    minZ = std::min(minZ, st.origin.z - st.size.z * 0.5f);
    maxZ = std::max(maxZ, st.origin.z + st.size.z * 0.5f);
    maxX = std::max(maxX, std::abs(st.origin.x) + st.size.x * 0.5f);
  }
  eng::GameObject* meadow = scene.Create("Meadow", root);
  meadow->transform()->setLocalPosition(Vec3(0, -0.02f, (minZ + maxZ) * 0.5f));
  auto* mr = meadow->AddComponent<eng::MeshRenderer>(
      eng::MeshShape::Plane(maxX * 2 + 80, maxZ - minZ + 80), eng::Color::Hex(0x79ad4f));
  mr->set_castShadows(false);

  for (const SceneStageEntry& st : file.stages) {
    eng::GameObject* sgo = scene.Create("Stage" + std::to_string(st.stageNo), root);
    sgo->transform()->setLocalPosition(st.origin);
    Stage* stage = sgo->AddComponent<Stage>();
    BuildField(scene, *sgo, st, st.gapFront, st.gapBack, nav);
    if (st.hasPlayerStart) {
      eng::GameObject* start = scene.Create("PlayerStartPos", sgo);
      start->transform()->setLocalPosition(st.playerStart);
      start->transform()->setLocalEulerAngles(Vec3(0, st.playerStartRotation, 0));
      stage->PlayerStartPos = start;
    }
    for (const SceneObstacle& ob : st.obstacles) {
      const std::string look = ob.look == "block" ? "" : ob.look;
      looks::BuildScenery(scene, sgo, look, ob.position, ob.size, ob.rotation, ob.color);
      const Vec3 p = st.origin + ob.position;
      if (look == "path") {
        nav.AddGroundRect(p.x - ob.size.x * 0.5f, p.z - ob.size.z * 0.5f, p.x + ob.size.x * 0.5f, p.z + ob.size.z * 0.5f);
      } else if (look == "tree") {
        nav.AddCylinderObstacle(p, std::max(0.3f, ob.size.x * 0.25f), ob.size.y);
      } else if (look != "flowers") {
        const Vec3 half = look == "fence" ? Vec3(ob.size.x * 0.5f, 0.6f, 0.15f) : ob.size * 0.5f;
        nav.AddBoxObstacle(p + Vec3(0, half.y, 0), half, eng::math::Euler(0, ob.rotation, 0));
      }
    }
    for (const SceneObjectEntry& o : st.objects) {
      eng::GameObject* go = eng::PrefabRegistry::Instantiate(scene, o.prefab, sgo->transform());
      if (!go) {
        problems.push_back(file.path + ": " + o.key + ".prefab: no prefab \"" + o.prefab + "\"");
        continue;
      }
      go->transform()->setLocalPosition(o.position);
      go->transform()->setLocalEulerAngles(Vec3(0, o.rotation, 0));
      if (o.index) go->set_name(go->name() + "_" + std::to_string(o.index));
      if (auto* base = go->GetComponent<StageObjectBase>()) base->ObjectIndex = o.index;
      if (auto* gold = go->GetComponent<StageInitGold>()) gold->amount = o.amount;
      if (auto* passage = go->GetComponent<StageDoorProductRefresh>()) passage->stageNo = o.stageNo;
      if (auto* pen = go->GetComponent<FacilityPen>()) pen->SetAnimalKinds(o.animals);
      if (o.bays > 0) {
        const looks::PrefabInfo* info = looks::FindStagePrefab(o.prefab);
        if (info && info->kind == "factory") {
          // A factory's bays stand in its material storage.
          eng::Transform* unlocked = go->transform()->Find("UnlockState");
          eng::Transform* storage = unlocked ? unlocked->Find("Storage") : nullptr;
          if (storage) looks::BuildFactoryStorageBays(*storage->gameObject(), o.bays);
        } else {
          looks::BuildBarnBays(*go, o.bays, std::max(1, o.feedPoints));
        }
      }
      // Signs face the camera whichever way their building is turned.
      for (StageObjectLock* lock : go->GetComponentsInChildren<StageObjectLock>(true))
        if (eng::GameObject* sign = lock->sign.get()) sign->transform()->setRotation(eng::math::Identity());
      // A gate's door blocks by its own collider while shut; the mesh keeps
      // the lane through it, or nobody could find a way to the next farm.
      if (const looks::PrefabInfo* info = looks::FindStagePrefab(o.prefab); info && info->footprint.x > 0 && info->kind != "gate") {
        const Vec3 p = st.origin + o.position;
        const Vec3 half = info->footprint * 0.5f;
        nav.AddBoxObstacle(p + Vec3(0, half.y, 0), half, eng::math::Euler(0, o.rotation, 0));
      }
    }
    sm->AddStage(stage);
  }
  if (!problems.empty()) {
    if (error) {
      error->clear();
      for (const auto& p : problems) *error += p + "\n";
    }
    return false;
  }
  std::string navError;
  if (!navSystem.Rebuild(&navError)) eng::Log::Warning("Farm navigation mesh: " + navError);
  return true;
}

bool LoadFarmScene(eng::Scene& scene, const std::string& path, std::string* error) {
  SceneFile file;
  std::vector<std::string> errors;
  if (ReadSceneFile(path, file, errors)) {
    const TableDataManager* tdm = TableDataManager::Find();
    if (tdm && tdm->loaded()) {
      CheckSceneAgainstTables(file, *tdm, errors);
    } else {
      // The scene is built before the start-up chain reads the tables: check
      // against a private read of the same files.
      TableData tables;
      std::string why;
      const std::string dir = tdm ? tdm->TablesDir() : TableDataManager::DefaultTablesDir();
      if (tables.LoadFrom(dir, &why)) CheckSceneAgainstTables(file, tables, errors);
      else eng::Log::Warning("Scene check skipped, the tables do not load: " + why);
    }
  }
  if (!errors.empty()) {
    if (error) {
      error->clear();
      for (size_t i = 0; i < errors.size(); ++i) *error += (i ? "\n" : "") + errors[i];
    }
    for (const auto& e : errors) eng::Log::Error(e);
    return false;
  }
  return BuildFarmScene(scene, file, error);
}

}  // namespace farm
