#pragma once
// The UI root: the loading cover during start-up, the rewarded-ad cover and a
// line for notices the player must read (a restored save, a data error).
// (The HUD and the popup layer join as their screens are built.)
#include <string>

#include "core/scene_singleton.h"

namespace eng {
class GameObject;
class Text;
}  // namespace eng

namespace farm {

class UIManager : public SceneSingleton<UIManager> {
 public:
  // Start-up: HUD and play layers shown, the loading cover on.
  void Ready();
  // Loading cover off, HUD and popup layer initialised.
  void LoadComplete();
  // The cover shown while a rewarded ad loads; it hides itself after 10 s.
  void ShowLoadingAdsReward(bool show);
  // A start-up failure shown on the loading cover (a data error keeps it up).
  void ShowLoadingMessage(const std::string& text);
  // A notice over the play field for a few seconds.
  void ShowNotice(const std::string& text, float seconds = 6);

  bool loadingCoverShown() const { return loadingCover_; }
  bool adsCoverShown() const { return adsCover_; }
  const std::string& loadingMessage() const { return loadingMessage_; }
  const std::string& notice() const { return notice_; }
  bool noticeShown() const;

  void Update() override;

 private:
  void Build();  // the nodes, when a UI system is there

  bool loadingCover_ = false;
  bool adsCover_ = false;
  double adsCoverSince_ = 0;
  double noticeUntil_ = 0;
  std::string loadingMessage_;
  std::string notice_;
  bool built_ = false;
  eng::Ref<eng::GameObject> cover_, adsCoverNode_, noticeNode_, topBar_;
  eng::Ref<eng::Text> coverMessage_, noticeText_, levelText_, goldText_;
  int shownLv_ = -1, shownGold_ = -1;
};

}  // namespace farm
