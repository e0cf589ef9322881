#include "core/game_manager.h"

#include "core/game_play_manager.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/user_data_manager.h"
#include "platform/device/device.h"
#include "platform/log/log.h"
#include "services/analytics.h"
#include "services/quillmoor_ad_mediation.h"
#include "services/quillmoor_event.h"
#include "ui/ui_manager.h"

namespace farm {

void GameManager::Awake() {
  SceneSingleton<GameManager>::Awake();
  if (m_Instance != this) return;
  eng::Device::SetKeepAwake(true);
  eng::Device::SetTargetFrameRate(60);
  // Only plain errors go to analytics; warnings, asserts and exceptions do not.
  logToken_ = eng::Log::Subscribe([](const std::string& message, const std::string& stack, eng::LogKind kind) {
    if (kind != eng::LogKind::Error) return;
    if (Analytics::IsInstance()) Analytics::instance()->LogErrorEvent(message + " " + stack);
  });
}

void GameManager::OnDestroy() {
  if (logToken_) eng::Log::Unsubscribe(logToken_);
  logToken_ = 0;
  SceneSingleton<GameManager>::OnDestroy();
}

void GameManager::OnGameStart() {
  GameManager* gm = instance();
  // Once per launch: a second call would run the whole start-up chain again.
  if (!gm || gm->started_) return;
  gm->started_ = true;
  if (auto* ui = UIManager::instance()) ui->Ready();
  QuillmoorAdMediation::instance()->Initialize(
      [](bool) {
        Analytics::instance()->Initialize(true, [] {
          Analytics::instance()->InitAttribution();
          if (auto* g = GameManager::instance()) {
            g->Delay(0.5f, [] {
              eng::Log::Info("StartLoad");
              if (auto* g2 = GameManager::instance()) g2->LoadStart();
            });
          }
        });
      },
      [](bool) {});
}

void GameManager::LoadStart() { StartRoutine(LoadStart2()); }

eng::Routine GameManager::LoadStart2() {
  co_await eng::WaitSeconds{0.5};
  auto* udm = UserDataManager::instance();
  if (TestABType == "A") {
    udm->SetABTest(1);
  } else if (TestABType == "B") {
    udm->SetABTest(2);
  }
  ABTestType = udm->GetABTest();
  if (ABTestType == 1) {
    Analytics::instance()->SetCustomDimension("ABType_A");
  } else if (ABTestType == 2) {
    Analytics::instance()->SetCustomDimension("ABType_B");
  }
  Load([this] { LoadComplete(); });
}

void GameManager::Load(Action /*action: completion always goes to LoadComplete*/) {
  loadList_.clear();
  loadList_.push_back([](Action next) {
    TableDataManager* tables = TableDataManager::instance();
    tables->Load(std::move(next));
    // A data error stops start-up with the cover up; the player is told why.
    if (!tables->lastError().empty()) {
      if (auto* ui = UIManager::instance()) ui->ShowLoadingMessage(tables->lastError());
    }
  });
  LoadProcess(loadList_);
}

void GameManager::LoadProcess(std::deque<Loader>& loadList) {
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

void GameManager::LoadComplete() {
  if (loadCompleted_) return;
  loadCompleted_ = true;
  eng::Log::Info("GameManager LoadComplete");
  LocalizeManager::instance()->ChangeLanguage();
  UserDataManager::instance()->Load(nullptr);
  if (auto* ui = UIManager::instance()) {
    ui->LoadComplete();
    // A save that could not be read was set aside: the player is told what happened.
    const LoadNotice& notice = UserDataManager::instance()->lastLoadNotice();
    if (!notice.message.empty()) ui->ShowNotice(notice.message);
  }
  GamePlayManager::instance()->LoadInit();
  if (isFirstRun) {
    isFirstRun = false;
    Analytics::instance()->LogProgressionEvent(ProgressionStatus::Start, "1");
    Analytics::instance()->LogProgressionEvent(ProgressionStatus::Fail, "0");
    QuillmoorEvent::instance()->SendEvent("GameStartFirst");
  } else {
    QuillmoorEvent::instance()->SendEvent("GameStart");
  }
  // Only the first Included row is handled, and it is owned, not worn.
  for (const DecoInfo& d : TableDataManager::instance()->GetDecoList()) {
    const DecoInfo* deco = &d;
    if (deco->PriceTypeEnum == PriceType::Included) {
      if (!UserDataManager::instance()->GetDecoInfo(deco->DecoID)) UserDataManager::instance()->UnlockDeco(deco->DecoID);
      break;
    }
  }
}

void GameManager::Delay(float delay, Action action) { StartRoutine(DelayRoutine(delay, std::move(action))); }

eng::Routine GameManager::DelayRoutine(float delay, Action action) {
  co_await eng::WaitSeconds{delay};
  if (action) action();
}

std::string GameManager::GetABTypeString() const {
  if (ABTestType == 1) return "A";
  if (ABTestType == 2) return "B";
  return "";
}

}  // namespace farm
