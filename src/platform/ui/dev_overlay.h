#pragma once
// Developer tools drawn with Dear ImGui on top of everything (never the
// game's own screens): windows added by name, hidden until toggled with F1
// or through the API. In a window it needs the SDL window and GL context
// (InitWindow) and the SDL events (ProcessEvent); headless it keeps its
// windows and can still run them without drawing (RunHeadless, for tests).
#include <functional>
#include <string>
#include <vector>

struct SDL_Window;
union SDL_Event;

namespace eng {

class RenderSystem;

class DevOverlay {
 public:
  static DevOverlay& Get();

  void AddWindow(const std::string& name, std::function<void()> draw);
  void RemoveWindow(const std::string& name);
  bool HasWindow(const std::string& name) const;

  bool visible() const { return visible_; }
  void SetVisible(bool v) { visible_ = v; }
  void Toggle() { visible_ = !visible_; }

  // Window mode: set up ImGui for this window and context (call with the
  // context current; null means the current one). False (logged) when the
  // backends fail or the context is GL ES (the packaged backend is desktop GL).
  bool InitWindow(SDL_Window* window, void* glContext);
  // Feed every SDL event. F1 toggles; returns true when the overlay took the
  // event (the pointer is over a developer window), so the game should not.
  bool ProcessEvent(const SDL_Event& e);
  // Draws into the render system's overlay pass.
  void AttachTo(RenderSystem& render);
  // Draws now (inside an overlay, with GL live).
  void Draw(int width, int height);
  void Shutdown();
  bool initialized() const { return initialized_; }

  // Runs the visible windows' functions in an ImGui frame that is not drawn.
  void RunHeadless(int width, int height, float dt = 1.0f / 60.0f);

  // Widgets for a window's draw function (only inside one).
  static bool Button(const char* label);
  static void Text(const std::string& text);
  static void Separator();
  static void SameLine();
  // True when a window's draw function is running now.
  static bool InWindow();

 private:
  DevOverlay() = default;
  void BuildWindows();
  struct Window {
    std::string name;
    std::function<void()> draw;
  };
  std::vector<Window> windows_;
  bool visible_ = false;
  bool initialized_ = false;
  bool headlessContext_ = false;
  bool attached_ = false;
};

}  // namespace eng
