#pragma once
// The program's main loop. Owns the scene and the frame loop and runs them
//  - headless: exact 1/60 s frames, as fast as the CPU allows (or paced to the
//    wall clock), drawn by the null backend, or off-screen with GL when a
//    screenshot is asked for;
//  - in a window: SDL2 + OpenGL, real (capped) frame times paced to the target
//    frame rate, input from mouse, touch and keys, pause on focus loss or
//    minimise, quit on close.
// Either way SIGTERM and SIGINT are an orderly quit, as a closed window is
// (a second one ends the program at once).
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/app/app_options.h"
#include "platform/app/frame_stats.h"
#include "platform/core/frame_loop.h"
#include "platform/core/scene.h"

namespace eng {

class RenderSystem;
class GlWindow;

class Application {
 public:
  struct Hooks {
    std::function<void(Application&)> start;  // build the scene (after the systems exist)
    std::function<void(Application&)> frame;  // every frame, before the frame runs
    std::function<void(Application&)> quit;   // at exit, before the scene's quit
    // The browser build only: Run never returns there (the page owns the loop),
    // so what follows Run elsewhere runs here, with Run's result, if the run ends.
    std::function<void(Application&, int)> ended;
  };

  // Exit codes of Run.
  static constexpr int kOk = 0;
  static constexpr int kNoDisplay = 1;   // no window possible, or GL failed
  static constexpr int kFailed = 1;      // the screenshot could not be written, or Fail was called

  explicit Application(AppOptions options);
  ~Application();

  int Run(const Hooks& hooks);
  void RequestQuit() { quitRequested_ = true; }

  // A failure the run cannot go past (a store that cannot be written, a data
  // file that does not read). Headless, the run ends; in a window the reason
  // stays on screen with a Quit button until the player quits. Either way Run
  // returns kFailed and failure() holds the reason, for the program to print.
  // Callable from anywhere during a run (the first failure counts); outside
  // one it is only kept.
  static void Fail(const std::string& message);
  static const std::string& failure();

  Scene& scene() { return scene_; }
  RenderSystem* render() const { return render_; }
  const AppOptions& options() const { return options_; }
  const FrameStats& frameStats() const { return stats_; }
  int64_t frames() const { return frames_; }
  // Simulated (unscaled) seconds run so far: frames x 1/60 headless.
  double simulatedSeconds() const;
  bool windowed() const { return !options_.headless; }
  bool usesGl() const { return window_ != nullptr; }

  // The message printed when no display is there.
  static std::string NoDisplayMessage(const std::string& program);

 private:
  int RunHeadless(const Hooks& hooks);
  int RunWindow(const Hooks& hooks);
  bool OpenGl(bool hidden, std::string& error);
  bool MaybeScreenshot(bool& failed);
  void PumpEvents();
  // One frame of the window loop; false once the run should end.
  bool WindowStep(const Hooks& hooks, bool& failed);
#ifdef __EMSCRIPTEN__
  static void WebFrame(void* self);
  struct WebLoop {
    Application* app = nullptr;
    const Hooks* hooks = nullptr;
  };
  WebLoop web_;
#endif
  void RunStart(const Hooks& hooks);
  // Marks the first frame's end in the start-up timing, logs it, and prints
  // the phases when they were asked for.
  void FirstFrameDone();
  void CheckQuitSignal();
  void ShowFailure();
  void Finish(const Hooks& hooks);

  // Declared in teardown order reversed: the scene (and the GL objects of its
  // render system) goes before the window's context, which goes before SDL.
  struct SdlGuard {
    bool inited = false;
    ~SdlGuard();
  };
  AppOptions options_;
  SdlGuard sdl_;
  std::unique_ptr<GlWindow> window_;
  Scene scene_;
  FrameLoop loop_{scene_};
  FrameStats stats_;
  RenderSystem* render_ = nullptr;
  int64_t frames_ = 0;
  std::chrono::steady_clock::time_point windowStart_, windowLast_;
  bool quitRequested_ = false;
  bool failed_ = false;         // Fail was called in this run
  bool failureShown_ = false;
  bool screenshotDone_ = false;
  bool minimized_ = false;
  bool focused_ = true;
  std::vector<int64_t> fingers_;  // SDL finger id per touch slot (id = slot + 1)
};

}  // namespace eng
