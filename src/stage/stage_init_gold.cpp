#include "stage/stage_init_gold.h"

#include "core/game_message_process.h"
#include "core/ports.h"
#include "stage/game_play_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/core/game_object.h"
#include "platform/physics/collider.h"
#include "platform/random/random.h"
#include "stage/looks/coin_flight.h"
#include "stage/stage_manager.h"
#include "stage/stage_object_contact.h"

namespace farm {

namespace {
constexpr int kTutorialInitGold = 0;
}

void StageInitGold::Start() {
  goldList.clear();
  for (CoinFlight* c : gameObject()->GetComponentsInChildren<CoinFlight>(true)) goldList.emplace_back(c->gameObject());
}

void StageInitGold::Load() {
  StageObjectBase::Load();
  if (!trigger) trigger = gameObject()->GetComponent<eng::Collider>();
  if (UserDataManager::instance()->IsStageObjectRemove(ObjectIndex)) {
    complete = true;
    gameObject()->SetActive(false);
    if (eng::Collider* c = trigger.get()) c->set_enabled(false);
    return;
  }
  if (tableInfo && tableInfo->OpenFacility > 0)
    GameMessageProcess::Send(MessageDefine::SetFacilityState, tableInfo->OpenFacility, 0);
}

void StageInitGold::UnlockCheat() { Collect(); }

void StageInitGold::OnTriggerEnter(eng::Collider& other) {
  if (Ports::player().IsBody(other)) Collect();
}

void StageInitGold::Collect() {
  if (complete) return;
  complete = true;
  UserDataManager* udm = UserDataManager::instance();
  udm->AddGold(amount);
  if (auto* found = GamePlayManager::Find()) found->HapticTick();
  StageManager* sm = StageManager::Find();

  if (goldList.empty()) Start();
  eng::GameObject* target = Ports::player().Object();
  const float angle = eng::Random::Range(0.0f, 360.0f);
  auto first = std::make_shared<bool>(true);
  for (size_t i = 0; i < goldList.size(); ++i) {
    eng::GameObject* coin = goldList[i].get();
    if (!coin) continue;
    CoinFlight* flight = coin->GetComponent<CoinFlight>();
    if (!flight || !target || !sm) continue;
    coin->transform()->SetParent(sm->transform(), true);
    flight->Fan(angle, static_cast<int>(i), 10, target, [first] {
      if (!*first) return;
      *first = false;
      Ports::hud().SetGold(UserDataManager::instance()->Gold());
    });
  }
  goldList.clear();

  udm->UnlockStageObject(ObjectIndex);
  udm->AddStageObjectRemove(ObjectIndex);
  if (eng::Collider* c = trigger.get()) c->set_enabled(false);
  gameObject()->SetActive(false);
  Ports::tutorial().Next(kTutorialInitGold);
  if (tableInfo && tableInfo->OpenFacility > 0)
    GameMessageProcess::Send(MessageDefine::SetFacilityState, tableInfo->OpenFacility, 1);
}

}  // namespace farm
