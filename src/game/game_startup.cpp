#include "game/game_startup.h"

#include <string>

#include "characters/player.h"
#include "characters/player_port.h"
#include "core/game_manager.h"
#include "core/ports.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "game/late_farm.h"
#include "platform/log/log.h"
#include "platform/time/startup_timing.h"
#include "presentation/camera_controller.h"
#include "progression/daily_mission_manager.h"
#include "services/analytics.h"
#include "services/quillmoor_ad_mediation.h"
#include "services/quillmoor_event.h"
#include "stage/game_play_manager.h"
#include "stage/stage_manager.h"
#include "ui/game_sound.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"

namespace farm {

void GameStartup::Awake() {
  SceneSingleton<GameStartup>::Awake();
  if (m_Instance != this) return;
  // Only plain errors go to analytics; warnings, asserts and exceptions do not.
  logToken_ = eng::Log::Subscribe([](const std::string& message, const std::string& stack, eng::LogKind kind) {
    if (kind != eng::LogKind::Error) return;
    if (Analytics* a = Analytics::Find()) a->LogErrorEvent(message + " " + stack);
  });
}

void GameStartup::OnDestroy() {
  if (logToken_) eng::Log::Unsubscribe(logToken_);
  logToken_ = 0;
  SceneSingleton<GameStartup>::OnDestroy();
}

void GameStartup::OnGameStart() {
  GameStartup* gs = instance();
  // Once per launch: a second call would run the whole start-up chain again.
  if (!gs || gs->started_) return;
  gs->started_ = true;
  UIManager::instance()->Ready();
  QuillmoorAdMediation::instance()->Initialize(
      [](bool) {
        Analytics::instance()->Initialize(true, [] {
          Analytics::instance()->InitAttribution();
          GameManager::instance()->Delay(0.5f, [] {
            eng::Log::Info("StartLoad");
            if (GameStartup* g = GameStartup::Find()) g->LoadStart();
          });
        });
      },
      [](bool) {});
}

void GameStartup::LoadStart() {
  UIManager::instance()->SetLoadingProgress(0.3f);
  StartRoutine(LoadStart2());
}

eng::Routine GameStartup::LoadStart2() {
  co_await eng::WaitSeconds{0.5};
  GameManager* gm = GameManager::instance();
  auto* udm = UserDataManager::instance();
  if (gm->TestABType == "A") {
    udm->SetABTest(1);
  } else if (gm->TestABType == "B") {
    udm->SetABTest(2);
  }
  gm->ABTestType = udm->GetABTest();
  if (gm->ABTestType == 1) {
    Analytics::instance()->SetCustomDimension("ABType_A");
  } else if (gm->ABTestType == 2) {
    Analytics::instance()->SetCustomDimension("ABType_B");
  }
  Load();
}

void GameStartup::Load() {
  loadList_.clear();
  loadList_.push_back([](Action next) {
    TableDataManager* tables = TableDataManager::instance();
    UIManager::instance()->SetLoadingProgress(0.6f);
    eng::StartupTiming::Scope timing("tables");
    tables->Load(std::move(next));
    // A data error stops start-up with the cover up; the player is told why.
    if (!tables->lastError().empty()) UIManager::instance()->ShowLoadingMessage(tables->lastError());
  });
  LoadProcess(loadList_);
}

void GameStartup::LoadProcess(std::deque<Loader>& loadList) {
  if (loadList.empty()) {
    LoadComplete();
    return;
  }
  Loader first = loadList.front();
  first([this, &loadList] {
    if (!loadList.empty()) loadList.pop_front();
    LoadProcess(loadList);
  });
}

void GameStartup::LoadComplete() {
  GameManager* gm = GameManager::instance();
  if (gm->loadCompleted()) return;
  gm->MarkLoadCompleted();
  eng::Log::Info("GameManager LoadComplete");
  LocalizeManager::instance()->ChangeLanguage();
  UserDataManager* udm = UserDataManager::instance();
  {
    eng::StartupTiming::Scope timing("record load");
    udm->Load(nullptr);
  }
  UIManager* ui = UIManager::instance();
  ui->LoadComplete();
  GameSound::instance()->ApplyStored();
  // A save that could not be read was set aside: the player is told what happened.
  if (const LoadNotice& notice = udm->lastLoadNotice(); !notice.message.empty()) ui->ShowNotice(notice.message);
  LoadInit();
  if (gm->isFirstRun) {
    gm->isFirstRun = false;
    Analytics::instance()->LogProgressionEvent(ProgressionStatus::Start, "1");
    Analytics::instance()->LogProgressionEvent(ProgressionStatus::Fail, "0");
    QuillmoorEvent::instance()->SendEvent("GameStartFirst");
  } else {
    QuillmoorEvent::instance()->SendEvent("GameStart");
  }
  // Only the first Included row is handled, and it is owned, not worn.
  for (const DecoInfo& deco : TableDataManager::instance()->GetDecoList()) {
    if (deco.PriceTypeEnum == PriceType::Included) {
      if (!udm->GetDecoInfo(deco.DecoID)) udm->UnlockDeco(deco.DecoID);
      break;
    }
  }
}

void GameStartup::LoadInit() {
  // Each later part's load joins here in this order: stages, the player, the
  // intro/free-gold/decoration (outside the tutorial), raids, daily missions.
  if (StageManager* sm = StageManager::Find()) sm->LoadInfo();
  if (Player* p = MyPlayer()) p->InitLoad();
  // A running tutorial has its own intro and brings these in when it ends.
  if (!Ports::tutorial().CheckTutorial()) {
    if (CameraController* cam = CameraController::Find(); cam && !IsLateFarmRecord()) cam->ChangeIntro2();
    if (UIFront* front = UIManager::instance()->GetFrontUI()) front->StartShowIdleGoldReward();
    GamePlayManager* gpm = GamePlayManager::instance();
    gpm->LoadDeco(UserDataManager::instance()->DecoNo());
  }
  DailyMissionManager::instance()->Load(true);
}

void GameStartup::EventLvUp(int prevLv, int currentLv) {
  for (int lv = prevLv + 1; lv <= currentLv; ++lv)
    Analytics::instance()->LogProgressionEvent(ProgressionStatus::Start, std::to_string(lv));
}

}  // namespace farm
