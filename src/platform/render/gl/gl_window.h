#pragma once
// An SDL window with a GL context: OpenGL 3.3 core, or OpenGL ES 3.0 (the
// phone/web profile). Works under a real display, Xvfb, or SDL's offscreen driver.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace eng {

class GlWindow {
 public:
  struct Options {
    std::string title;
    int width = 540;
    int height = 960;
    bool hidden = false;     // tests and off-screen screenshots
    bool resizable = true;
    bool es = false;         // ask for OpenGL ES 3.0 instead of 3.3 core
    bool vsync = true;
  };

  // Null with a reason in *error when video, the window or the context fails.
  static std::unique_ptr<GlWindow> Create(const Options& o, std::string* error);
  ~GlWindow();
  GlWindow(const GlWindow&) = delete;
  GlWindow& operator=(const GlWindow&) = delete;

  void MakeCurrent();
  void Swap();
  // Drawable size in pixels (may differ from the window size on high-DPI screens).
  void DrawableSize(int& w, int& h) const;
  void WindowSize(int& w, int& h) const;
  bool es() const { return es_; }
  bool vsync() const { return vsync_; }
  uint32_t id() const;
  SDL_Window* sdl() const { return window_; }
  // "x11", "offscreen", ...
  static std::string VideoDriver();

 private:
  GlWindow() = default;
  SDL_Window* window_ = nullptr;
  void* context_ = nullptr;
  bool es_ = false;
  bool vsync_ = false;
};

}  // namespace eng
