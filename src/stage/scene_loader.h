#pragma once
// Builds the farm from its scene file (assets/scenes/farm.json): the stages,
// every stage object through its registered prefab, the ground and the solid
// obstacles. The file is checked against the design tables and every mismatch
// is reported with file and key.
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace eng {
class Scene;
class GameObject;
}

namespace farm {

class TableData;

// One stage object as the scene file places it.
struct SceneObjectEntry {
  std::string prefab;  // registered prefab path
  int index = 0;       // stage-object index (0: scenery with no row)
  eng::Vec3 position{0};
  float rotation = 0;  // yaw, degrees
  int amount = 0;      // gold pile
  int bays = 0;        // barn: feed bays; factory: storage bays
  int feedPoints = 0;  // barn: feed points per bay
  int stageNo = 0;     // passage: the stage behind it
  std::vector<int> animals;  // pen: the animal kinds its boards sell, in board order
  std::string key;     // where it is in the file, e.g. "stages[0].objects[3]"
};

struct SceneObstacle {
  std::string kind;  // "box", "cylinder"
  eng::Vec3 position{0};
  eng::Vec3 size{1};
  float rotation = 0;
  unsigned color = 0x8b5a35;
  std::string look;  // "tree", "rock", "crate", "hay", "fence", "" = plain
};

struct SceneStageEntry {
  int stageNo = 0;
  eng::Vec3 origin{0};
  eng::Vec3 size{30, 0, 40};  // fenced field, x by z
  eng::Vec3 playerStart{0};
  float playerStartRotation = 0;
  bool hasPlayerStart = false;
  float gapFront = 0, gapBack = 0;  // openings in the fence at +z and -z (0: closed)
  unsigned groundColor = 0x86c25a;
  std::vector<SceneObjectEntry> objects;
  std::vector<SceneObstacle> obstacles;
  std::string key;
};

struct SceneFile {
  std::string path;  // as reported in messages
  std::vector<SceneStageEntry> stages;
};

// Reads the file; false with every problem in `errors` ("<file>: <key>: why").
bool ReadSceneFile(const std::string& path, SceneFile& out, std::vector<std::string>& errors);
bool ParseSceneText(const std::string& text, const std::string& displayPath, SceneFile& out,
                    std::vector<std::string>& errors);
// Every disagreement between the file and the tables: an object whose index has
// no row, a row that no object carries, a stage with no table row, an object on
// the wrong stage, an unknown prefab, an index placed twice.
void CheckSceneAgainstTables(const SceneFile& scene, const TableData& tables, std::vector<std::string>& errors);

// Creates the stages and their objects under a "StageManager" root. False with
// the reasons in `error` (one per line) when the file can't be read or does not
// match the design tables (the loaded ones, else a private read of the same
// folder); nothing is built then.
bool LoadFarmScene(eng::Scene& scene, const std::string& path, std::string* error);
bool BuildFarmScene(eng::Scene& scene, const SceneFile& file, std::string* error);

// The shipped scene file (assets/scenes/farm.json).
std::string DefaultFarmScenePath();

}  // namespace farm
