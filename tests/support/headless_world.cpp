#include "support/headless_world.h"

#include <unistd.h>

#include <filesystem>

#include "characters/player.h"
#include "characters/player_port.h"
#include "characters/player_look.h"
#include "core/game_manager.h"
#include "game/game_startup.h"
#include "data/table_data_manager.h"
#include "game/farm_game.h"
#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/random/random.h"
#include "platform/render/camera.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"
#include "platform/ui/ui_system.h"
#include "progression/tutorial_manager.h"
#include "presentation/camera_controller.h"
#include "services/quillmoor_util.h"
#include "stage/facility.h"
#include "stage/scene_loader.h"
#include "stage/stage.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"
#include "stage/stage_object_lock.h"
#include "support/scratch_dir.h"

namespace farm {
namespace test {

std::string FreshDataDir(const std::string& tag) {
  static int serial = 0;
  return TempScratchDir("farm-world-" + tag, "-" + std::to_string(++serial));
}

std::string SupportDataPath(const std::string& name) { return std::string(FARM_SOURCE_DIR "/tests/support/data/") + name; }

HeadlessWorldOptions ShippedFarm() {
  HeadlessWorldOptions o;
  o.tablesDir = TableDataManager::DefaultTablesDir();
  o.scenePath = DefaultFarmScenePath();
  return o;
}

HeadlessWorld::HeadlessWorld(HeadlessWorldOptions options) : options_(std::move(options)) {
  dataDir = options_.dataDir.empty() ? FreshDataDir("w") : options_.dataDir;
  const std::string tables = options_.tablesDir.empty() ? SupportDataPath("tables") : options_.tablesDir;
  const std::string scenePath = options_.scenePath.empty() ? SupportDataPath("test_farm.json") : options_.scenePath;

  eng::Time::Reset();
  eng::Input::Reset();
  eng::Random::Seed(options_.seed);
  eng::Screen::width = 1080;
  eng::Screen::height = 1920;
  scene_ = std::make_unique<eng::Scene>();
  eng::Scene::SetActive(scene_.get());
  scene_->AddSystem(std::make_unique<eng::InputSystem>());
  if (options_.withUi) scene_->AddSystem(std::make_unique<eng::UISystem>(*scene_));

  GameOptions go;
  go.dataDir = dataDir;
  if (!BuildGame(*scene_, go, &error)) return;
  TutorialManager::instance()->offered = options_.tutorial;
  TableDataManager::instance()->SetTablesDir(tables);
  if (!LoadFarmScene(*scene_, scenePath, &error)) return;
  if (options_.withPlayer) {
    Player* p = CreatePlayer(*scene_);
    CreateGameCamera(*scene_, p);
  }
  loop_ = std::make_unique<eng::FrameLoop>(*scene_);
  built_ = true;
}

HeadlessWorld::~HeadlessWorld() {
  eng::Input::SetJoystickOverride(false);
  if (scene_) scene_->Quit();
  ShutdownGame();
  eng::Scene::SetActive(nullptr);
  scene_.reset();
  ResetAllSingletonsForNewRun();
}

bool HeadlessWorld::Start(double maxSeconds) {
  if (!built_) return false;
  // The app's order: the maker's utility (play-time timer, event client) first.
  QuillmoorUtil::OnGameStart();
  GameStartup::OnGameStart();
  const bool ok = RunUntil([] { return GameManager::instance()->loadCompleted(); }, maxSeconds);
  if (!ok && error.empty()) error = "start-up did not complete";
  return ok;
}

void HeadlessWorld::Step(int frames) {
  for (int i = 0; i < frames; ++i) {
    clock_ += 1.0 / 60.0;
    loop_->Frame(1.0f / 60.0f, clock_);
  }
}

void HeadlessWorld::Run(double seconds) { Step(static_cast<int>(seconds * 60.0 + 0.5)); }

bool HeadlessWorld::RunUntil(const std::function<bool()>& pred, double maxSeconds) {
  const int frames = static_cast<int>(maxSeconds * 60.0 + 0.5);
  for (int i = 0; i < frames; ++i) {
    Step();
    if (pred()) return true;
  }
  return pred();
}

void HeadlessWorld::Steer(eng::Vec2 axes) { eng::Input::SetJoystickOverride(true, axes); }
void HeadlessWorld::Release() { eng::Input::SetJoystickOverride(true, eng::Vec2(0)); }

bool HeadlessWorld::WalkTo(const eng::Vec3& target, double maxSeconds, float tolerance) {
  const int frames = static_cast<int>(maxSeconds * 60.0 + 0.5);
  for (int i = 0; i < frames; ++i) {
    const eng::Vec3 p = PlayerPosition();
    eng::Vec3 d = target - p;
    d.y = 0;
    const float dist = glm::length(d);
    if (dist <= tolerance) {
      Release();
      Step(2);
      return true;
    }
    // The stick is read relative to the camera's heading.
    const float yaw = Player::CameraYaw() * eng::kDeg2Rad;
    const float c = std::cos(yaw), s = std::sin(yaw);
    // World direction d = R(yaw) * (h, 0, v): invert the yaw.
    const eng::Vec2 axes(d.x * c - d.z * s, d.x * s + d.z * c);
    const float len = glm::length(axes);
    // Slow down close in so the last step does not overshoot the tolerance.
    Steer(len > 0 ? axes / len * (dist < 1.0f ? 0.5f : 1.0f) : eng::Vec2(0));
    Step();
  }
  Release();
  Step();
  return false;
}

Player* HeadlessWorld::player() const { return MyPlayer(); }

StageManager* HeadlessWorld::stages() const { return StageManager::Find(); }

StageObjectBase* HeadlessWorld::object(int index) const {
  StageManager* sm = stages();
  if (!sm) return nullptr;
  for (int i = 0; i < sm->stageCount(); ++i)
    if (Stage* s = sm->GetStage(i))
      if (StageObjectBase* o = s->FindObject(index)) return o;
  return nullptr;
}

Facility* HeadlessWorld::facility(int index) const { return dynamic_cast<Facility*>(object(index)); }

eng::Vec3 HeadlessWorld::PadOf(int index) const {
  Facility* f = facility(index);
  StageObjectLock* l = f ? f->GetLock() : nullptr;
  StageObjectContact* pad = l ? l->contact.get() : nullptr;
  return pad ? pad->transform()->position() : eng::Vec3(0);
}

eng::Vec3 HeadlessWorld::PlayerPosition() const {
  Player* p = player();
  return p ? p->transform()->position() : eng::Vec3(0);
}

}  // namespace test
}  // namespace farm
