#pragma once
// The UI root: the loading cover during start-up and the rewarded-ad cover.
// (The HUD and the popup layer join as their screens are built.)
#include <string>

#include "core/scene_singleton.h"

namespace farm {

class UIManager : public SceneSingleton<UIManager> {
 public:
  // Start-up: HUD and play layers shown, the loading cover on.
  void Ready();
  // Loading cover off, HUD and popup layer initialised.
  void LoadComplete();
  // The cover shown while a rewarded ad loads; it hides itself after 10 s.
  void ShowLoadingAdsReward(bool show);
  // A start-up failure the player must be told about (a data error keeps the cover up).
  void ShowLoadingMessage(const std::string& text);

  bool loadingCoverShown() const { return loadingCover_; }
  bool adsCoverShown() const { return adsCover_; }
  const std::string& loadingMessage() const { return loadingMessage_; }

  void Update() override;

 private:
  bool loadingCover_ = false;
  bool adsCover_ = false;
  double adsCoverSince_ = 0;
  std::string loadingMessage_;
};

}  // namespace farm
