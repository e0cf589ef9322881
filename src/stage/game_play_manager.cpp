#include "stage/game_play_manager.h"

#include <algorithm>

#include <string>

#include "core/ports.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/prefab.h"
#include "platform/device/device.h"
#include "platform/time/time.h"
#include "stage/stage_manager.h"

namespace farm {

void GamePlayManager::LoadDeco(int decoNo) {
  if (decoNo == 0) {
    if (createDeco) eng::DestroyImmediate(createDeco.get());
    createDeco = nullptr;
    return;
  }
  const DecoInfo* row = TableDataManager::instance()->GetDecoInfo(decoNo);
  if (!row) return;
  if (createDeco) {
    if (createDeco->name() == row->Prefab) return;
    eng::DestroyImmediate(createDeco.get());
    createDeco = nullptr;
  }
  eng::GameObject* go = eng::PrefabRegistry::Instantiate(*scene(), "Prefab\\Deco\\" + row->Prefab, transform());
  if (!go) return;
  go->set_name(row->Prefab);
  createDeco = go;
  Ports::player().PlaceDeco(go);
}

void GamePlayManager::HapticTick() {
  double now = eng::Time::realtimeSinceStartup;
  if (hapticTime >= 0 && now - hapticTime < 0.05) return;
  if (UserDataManager::instance()->GetVibState() == 0) eng::Device::HapticPulse();
  hapticTime = now;
}

void GamePlayManager::Update() { CheckFrameRate(eng::Time::deltaTime); }

void GamePlayManager::CheckFrameRate(float frameTime) {
  if (!checkFPS) {
    if (lowFPS) return;
    checkFPSTime += frameTime;
    if (checkFPSTime <= 3.0f) return;
    checkFPSTime = 0;
    checkFPS = true;
  }
  int fps = eng::math::FloorToInt(1.0 / static_cast<double>(frameTime));
  if (fps < 6) return;
  fpsCheck += fps;
  fpsCheckCount += 1;
  if (fpsCheckCount < 30) return;
  fpsList.push_back(static_cast<float>(fpsCheck / fpsCheckCount));
  if (fpsList.size() >= 3) {
    float sum = 0;
    for (float f : fpsList) sum += f;
    if (sum / 3.0f < 20.0f) {
      ApplyLowFps();
      lowFPS = true;
    }
    fpsList.clear();
  }
  checkFPS = false;
}

void GamePlayManager::ApplyLowFps() {
  if (StageManager* sm = StageManager::Find()) sm->SetRendererShadow(false);
  // The player's simple shadow joins when the character offers the switch.
}

void GamePlayManager::AddAnimalProduct(eng::GameObject* product) {
  if (product) productList.emplace_back(product);
}

void GamePlayManager::RemoveAnimalProduct(eng::GameObject* product) {
  // Dead entries go too, so the list never outgrows the products in play.
  productList.erase(std::remove_if(productList.begin(), productList.end(),
                                   [product](const eng::Ref<eng::GameObject>& r) { return !r || r.get() == product; }),
                    productList.end());
}

}  // namespace farm
