#include "ui/screen_port.h"

#include "ui/ui_manager.h"

namespace farm {

bool ScreenPort::ShowLoadingAdsReward(bool show) {
  UIManager* ui = UIManager::Find();
  if (!ui) return false;
  ui->ShowLoadingAdsReward(show);
  return true;
}

bool ScreenPort::ShowInternetFail() {
  UIManager* ui = UIManager::Find();
  if (!ui) return false;
  ui->ShowNotice("No internet connection. Please try again later.", 3);
  return true;
}

}  // namespace farm
