#pragma once
// Developer window of the maker utility: frame rate, play time and the last
// events of this run. Its window lives in the developer overlay (F1); the
// texts are kept here, readable, so tests and any drawer show the same thing.
#include <functional>
#include <string>

#include "core/scene_singleton.h"

namespace farm {

class QuillmoorUtilUI : public QuillmoorUtil::Immortal<QuillmoorUtilUI> {
 public:
  enum class Part { Default, Event };
  static constexpr const char* kWindowName = "QuillmoorUtil";
  static constexpr int kEventLines = 20;

  // Draws the window's contents inside the overlay's window; the overlay has
  // no widgets of its own yet, so whoever adds them sets this.
  std::function<void(QuillmoorUtilUI&)> drawContents;

  void OnInit() override;
  void Update() override;
  void OnDestroy() override;

  void Show();
  void Hide();
  void ShowFPS(bool show);
  void ShowDebugWindow(bool show);
  void OnCloseDebugWindow() { ShowDebugWindow(false); }
  void OnSelectDefaultInfo();
  void OnSelectEvent();
  void OnShowFPSToggle(bool on) { ShowFPS(on); }

  bool shown() const { return shown_; }
  bool fpsShown() const { return fpsShown_; }
  bool windowShown() const { return windowShown_; }
  Part part() const { return part_; }
  float smoothedFrameTime() const { return smoothed_; }
  // "(60fps 16.7ms )"
  const std::string& fpsText() const { return fpsText_; }
  // "90.4"
  const std::string& gameTimeText() const { return gameTimeText_; }
  // Newest first: "key p1 p2 p3 p4 p5 gameTime True\r\n" per event.
  const std::string& eventText() const { return eventText_; }

  // One frame's step with this frame time (Update passes the real one).
  void Step(float frameTime);

 private:
  void SyncOverlay();

  bool shown_ = false;
  bool fpsShown_ = false;
  bool windowShown_ = false;
  bool overlayAdded_ = false;
  Part part_ = Part::Default;
  float smoothed_ = 1.0f / 60.0f;
  std::string fpsText_;
  std::string gameTimeText_;
  std::string eventText_;
};

}  // namespace farm
