#include "ui/ui_manager.h"

#include "platform/time/time.h"

namespace farm {

void UIManager::Ready() { loadingCover_ = true; }

void UIManager::LoadComplete() { loadingCover_ = false; }

void UIManager::ShowLoadingAdsReward(bool show) {
  adsCover_ = show;
  adsCoverSince_ = eng::Time::realtimeSinceStartup;
}

void UIManager::ShowLoadingMessage(const std::string& text) { loadingMessage_ = text; }

void UIManager::Update() {
  // The ad cover never traps the player: it gives up after 10 s of real time.
  if (adsCover_ && eng::Time::realtimeSinceStartup - adsCoverSince_ >= 10.0) adsCover_ = false;
}

}  // namespace farm
