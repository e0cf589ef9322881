#include "ui/ui_debug.h"

#include "core/game_message_process.h"
#include "core/game_settings.h"
#include "data/user_data_manager.h"
#include "platform/log/log.h"
#include "platform/ui/dev_overlay.h"
#include "services/ads_config.h"
#include "services/quillmoor_util_ui.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"

namespace farm {

void UIDebug::Awake() {
  SceneSingleton<UIDebug>::Awake();
  if (m_Instance != this) return;
  eng::Ref<UIDebug> self(this);
  listener_ = GameMessageProcess::instance()->AddListener(
      [self](const GameMessage& m) {
        UIDebug* d = self.get();
        if (!d) return;
        if (m.messageID == MessageDefine::EnableDebugUI) d->OnOpen();
        if (m.messageID == MessageDefine::DisableDebugUI) d->OnClose();
      },
      this);
  if (QuillmoorUtilUI* u = QuillmoorUtilUI::Find(); u && !u->drawContents)
    u->drawContents = [](QuillmoorUtilUI& q) { DrawUtilContents(q); };
}

void UIDebug::OnDestroy() {
  if (auto* bus = GameMessageProcess::Find(); bus && listener_) bus->RemoveListener(listener_);
  listener_ = 0;
  OnClose();
  SceneSingleton<UIDebug>::OnDestroy();
}

bool UIDebug::OnOpen() {
  if (!GameSettings::Main().devPanelEnabled) {
    eng::Log::Info("Developer panel refused: switched off in this build");
    return false;
  }
  if (shown_) return true;
  shown_ = true;
  eng::Ref<UIDebug> self(this);
  eng::DevOverlay::Get().AddWindow(kWindowName, [self] {
    if (UIDebug* d = self.get()) d->Draw();
  });
  eng::DevOverlay::Get().SetVisible(true);
  return true;
}

void UIDebug::OnClose() {
  if (!shown_) return;
  shown_ = false;
  eng::DevOverlay::Get().RemoveWindow(kWindowName);
}

void UIDebug::OnInfo() {
  if (QuillmoorUtilUI* u = QuillmoorUtilUI::Find()) {
    u->Show();
    u->ShowDebugWindow(true);
  }
}

void UIDebug::OnAddGold() {
  UserDataManager* udm = UserDataManager::instance();
  udm->AddGold(1000);
  if (UIManager* ui = UIManager::Find(); ui && ui->GetFrontUI()) ui->GetFrontUI()->SetGoldAmount(udm->Gold());
  GameMessageProcess::Send(MessageDefine::UpdateGold);
}

void UIDebug::OnAdsOff() {
  if (AdsConfig* a = AdsConfig::Find()) a->interstitialOn = false;
  adsOff_ = true;
}

void UIDebug::OnAdsOn() {
  if (AdsConfig* a = AdsConfig::Find()) a->interstitialOn = true;
  adsOff_ = false;
}

void UIDebug::Draw() {
  using O = eng::DevOverlay;
  UserDataManager* udm = UserDataManager::Find();
  if (udm) O::Text("Lv " + std::to_string(udm->Lv()) + "  gold " + std::to_string(udm->Gold()) + "  gem " +
                   std::to_string(udm->Gem()));
  if (O::Button("+1000 gold")) OnAddGold();
  O::SameLine();
  if (adsOff_ ? O::Button("Ads on") : O::Button("Ads off")) adsOff_ ? OnAdsOn() : OnAdsOff();
  O::SameLine();
  if (O::Button("Close")) OnClose();
  O::Separator();
  // The event client's developer window draws here.
  if (QuillmoorUtilUI* u = QuillmoorUtilUI::Find()) DrawUtilContents(*u);
}

void UIDebug::DrawUtilContents(QuillmoorUtilUI& u) {
  using O = eng::DevOverlay;
  if (O::Button("Info")) u.OnSelectDefaultInfo();
  O::SameLine();
  if (O::Button("Events")) u.OnSelectEvent();
  O::Text(u.fpsText() + "  play " + u.gameTimeText());
  if (u.part() == QuillmoorUtilUI::Part::Event) O::Text(u.eventText());
}

}  // namespace farm
