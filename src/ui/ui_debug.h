#pragma once
// The developer panel, opened by the settings popup's hidden sequence: +1000
// gold, rewarded ads on or off, and the event client's developer window. It
// is drawn in the developer overlay (Dear ImGui on desktop); a build whose
// settings switch the panel off never opens it.
#include "core/scene_singleton.h"

namespace farm {

class QuillmoorUtilUI;

class UIDebug : public SceneSingleton<UIDebug> {
 public:
  static constexpr const char* kWindowName = "Developer";

  void Awake() override;
  void OnDestroy() override;

  // False (and nothing shown) when the build switched the panel off.
  bool OnOpen();
  void OnClose();
  void OnInfo();
  void OnAddGold();
  void OnAdsOff();
  void OnAdsOn();
  // The panel's contents, once per overlay frame.
  void Draw();
  // The event client's developer window (frame rate, play time, events).
  static void DrawUtilContents(QuillmoorUtilUI& util);

  bool panelShown() const { return shown_; }
  bool adsOff() const { return adsOff_; }

 private:
  int listener_ = 0;
  bool shown_ = false;
  bool adsOff_ = false;
};

}  // namespace farm
