#pragma once
// The UI root: the HUD, the play layer and the popup layer, the notices, the
// flying icons and the tutorial overlay, the loading cover (with a progress
// bar) and the rewarded-ad cover, and the back key.
#include <string>

#include "core/scene_singleton.h"

namespace eng {
class GameObject;
class Image;
class Text;
}  // namespace eng

namespace farm {

class UIFront;
class UIGoldGemThrow;
class UINotify;
class UIPlay;
class UIPopupManager;
class UITutorial;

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
  // The loading bar, 0..1.
  void SetLoadingProgress(float progress);
  // A notice over the play field for a few seconds.
  void ShowNotice(const std::string& text, float seconds = 6);
  // The back key: closes the top popup; false when none was open.
  bool GoToBack();

  UIFront* GetFrontUI() const;
  UIPlay* GetPlayUI() const;
  UIPopupManager* GetPopupManager() const;
  UINotify* GetNotify() const;
  UIGoldGemThrow* GetGoldGemThrow() const;
  UITutorial* GetTutorialUI() const;

  bool loadingCoverShown() const { return loadingCover_; }
  bool adsCoverShown() const { return adsCover_; }
  float loadingProgress() const { return progress_; }
  const std::string& loadingMessage() const { return loadingMessage_; }
  const std::string& notice() const { return notice_; }
  bool noticeShown() const;
  bool exitDialogShown() const;

  // Opens popup `name` once loading completes (the screenshot aid).
  void SetPopupOnLoad(const std::string& name) { popupOnLoad_ = name; }

  void Awake() override;
  void Update() override;

 private:
  std::string popupOnLoad_;
  void Build();
  void OpenExitDialog();

  bool loadingCover_ = false;
  bool adsCover_ = false;
  double adsCoverSince_ = 0;
  double noticeUntil_ = 0;
  float progress_ = 0;
  std::string loadingMessage_;
  std::string notice_;
  bool built_ = false;
  eng::Ref<eng::GameObject> cover_, adsCoverNode_, noticeNode_, exitDialog_;
  eng::Ref<eng::Text> coverMessage_, noticeText_;
  eng::Ref<eng::Image> progressFill_;
  eng::Ref<UIFront> front_;
  eng::Ref<UIPlay> play_;
  eng::Ref<UIPopupManager> popups_;
  eng::Ref<UINotify> notify_;
  eng::Ref<UIGoldGemThrow> throw_;
  eng::Ref<UITutorial> tutorial_;
};

// Checks `name` against the popups and has it open after loading; false with
// the list of names in `error` for an unknown one.
bool OpenPopupOnLoad(const std::string& name, std::string* error);

}  // namespace farm
