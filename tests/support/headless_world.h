#pragma once
// A whole game in a test: the engine systems, every manager, the design tables
// and a scene file, run headless in exact 1/60 s frames. Scenario tests walk
// the player through the real joystick path and read results from the save
// and the stage objects.
//
//   farm::test::HeadlessWorld w;          // small test tables and test farm
//   ASSERT_TRUE(w.Start()) << w.error;    // start-up chain until play begins
//   w.WalkTo(w.PadOf(1002));              // steer with the joystick
//   w.Run(3.0);
//
// Worlds made one after another with the same dataDir see each other's saves
// (a restart). One world at a time: it owns the active scene and the
// process-wide store.
#include <functional>
#include <memory>
#include <string>

#include "platform/core/math.h"

namespace eng {
class FrameLoop;
class GameObject;
class Scene;
}

namespace farm {

class Facility;
class Player;
class StageManager;
class StageObjectBase;

namespace test {

struct HeadlessWorldOptions {
  std::string dataDir;     // "" = a fresh folder for this world
  std::string tablesDir;   // "" = tests/support/data/tables
  std::string scenePath;   // "" = tests/support/data/test_farm.json
  bool withPlayer = true;  // the farmer and the following camera
  bool withUi = false;     // a UI system (labels are then real text nodes)
  bool tutorial = false;   // a fresh game runs the guided tutorial (off: played as if it was done)
  unsigned long long seed = 1;
};

// A new empty folder under the system's temp directory, unique per process and tag.
std::string FreshDataDir(const std::string& tag);
std::string SupportDataPath(const std::string& name);
// The game's own tables and farm scene instead of the small test ones.
HeadlessWorldOptions ShippedFarm();

class HeadlessWorld {
 public:
  explicit HeadlessWorld(HeadlessWorldOptions options = {});
  ~HeadlessWorld();
  HeadlessWorld(const HeadlessWorld&) = delete;
  HeadlessWorld& operator=(const HeadlessWorld&) = delete;

  // Built (scene file loaded) without an error; `error` says why not.
  bool built() const { return built_; }
  // Runs the start-up chain until play begins; false after maxSeconds.
  bool Start(double maxSeconds = 5);

  void Step(int frames = 1);
  void Run(double seconds);
  // Runs until pred() is true (checked after each frame); false on timeout.
  bool RunUntil(const std::function<bool()>& pred, double maxSeconds);

  // Joystick: axes in [-1, 1], x right, y up the screen.
  void Steer(eng::Vec2 axes);
  void Release();
  // Steers towards a world point until within `tolerance` (ground distance),
  // then lets go and waits for the farmer to stand still. False on timeout.
  bool WalkTo(const eng::Vec3& target, double maxSeconds = 10, float tolerance = 0.35f);

  eng::Scene& scene() { return *scene_; }
  Player* player() const;
  StageManager* stages() const;
  StageObjectBase* object(int index) const;
  Facility* facility(int index) const;
  // Where to stand to pay into a facility's lock.
  eng::Vec3 PadOf(int index) const;
  eng::Vec3 PlayerPosition() const;
  double seconds() const { return clock_; }

  std::string dataDir;
  std::string error;

 private:
  HeadlessWorldOptions options_;
  std::unique_ptr<eng::Scene> scene_;
  std::unique_ptr<eng::FrameLoop> loop_;
  double clock_ = 0;
  bool built_ = false;
};

}  // namespace test
}  // namespace farm
