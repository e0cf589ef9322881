/*
 * Carries the program from set-up to shutdown, in a window or headless. Run resets the shared
 * clock and input, makes its scene the active one and hands over to RunHeadless, which counts
 * fixed frames, or RunWindow, which steps by the wall clock. After the start hook, each frame
 * calls the frame hook and then the loop's own frame; Finish closes the run. Signals, window
 * events, headless failures and the failure panel all end it through quitRequested_, and g_running
 * lets Fail reach the current instance.
 */
#include "platform/app/application.h"

#include <SDL2/SDL.h>

#include <signal.h>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <emscripten/html5.h>
#endif

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "platform/device/app_info.h"
#include "platform/app/failure_panel.h"
#include "platform/device/device.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/log/log.h"
#include "platform/random/random.h"
#include "platform/render/gl/gl_backend.h"
#include "platform/render/gl/gl_window.h"
#include "platform/render/null/null_backend.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/startup_timing.h"
#include "platform/time/time.h"
#include "platform/ui/dev_overlay.h"

namespace eng {

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void SleepUntil(Clock::time_point t) {
  auto now = Clock::now();
  if (t <= now) return;
  // Sleep most of the way, then spin the last stretch for an even pace.
  auto coarse = t - std::chrono::microseconds(800);
  // With 5 ms to go this sleeps about 4.2 ms and yields through the rest; with less than 0.8 ms
  // left it only yields.
  if (coarse > now) std::this_thread::sleep_until(coarse);
  while (Clock::now() < t) std::this_thread::yield();
}

constexpr float kFrameDt = 1.0f / 60.0f;

// Set while a run is in progress and null otherwise, so Fail and the page callback can tell
// whether there is an instance to act on.
Application* g_running = nullptr;
std::string g_failure;
// A signal handler may do very little, so it just stores the number in a type it is allowed to
// write; CheckQuitSignal turns that into a quit between frames.
volatile std::sig_atomic_t g_quitSignal = 0;

void OnQuitSignal(int sig) { g_quitSignal = sig; }

// SIGTERM and SIGINT ask for the quit a closed window does; the handler is
// reset on entry, so a second one ends the program the usual way.
struct QuitSignals {
  // The handlers found on entry, put back by the destructor so that signals outside a run act as
  // before.
  struct sigaction oldTerm {}, oldInt {};
  QuitSignals() {
    // A signal left over from an earlier run would otherwise end this one at its first check.
    g_quitSignal = 0;
    struct sigaction sa {};
    sa.sa_handler = &OnQuitSignal;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESETHAND;
    sigaction(SIGTERM, &sa, &oldTerm);
    sigaction(SIGINT, &sa, &oldInt);
  }
  ~QuitSignals() {
    sigaction(SIGTERM, &oldTerm, nullptr);
    sigaction(SIGINT, &oldInt, nullptr);
  }
};

}  // namespace

// The first failure of a run wins: later messages are dropped, so the cause is not overwritten by
// what follows from it. With no run in progress only the message is stored. In a window the run
// goes on, and the next WindowStep puts up the panel.
void Application::Fail(const std::string& message) {
  if (g_running && g_running->failed_) return;
  g_failure = message;
  if (!g_running) return;
  g_running->failed_ = true;
  // Headless there is nobody to read a screen: the run ends here.
  if (g_running->options_.headless) g_running->quitRequested_ = true;
}

const std::string& Application::failure() { return g_failure; }

void Application::CheckQuitSignal() {
  if (g_quitSignal != 0) quitRequested_ = true;
}

// Called at each window step that is not quitting, but builds the panel once. Frames go on behind
// it until its callback asks for the quit, and Run still returns kFailed.
void Application::ShowFailure() {
  if (!failed_ || failureShown_) return;
  failureShown_ = true;
  ShowFailurePanel(scene_, render_, g_failure, [this] { quitRequested_ = true; });
}

Application::Application(AppOptions options) : options_(std::move(options)) {}

// inited is set only after SDL_Init has succeeded, so a failed start does not lead to SDL_Quit.
Application::SdlGuard::~SdlGuard() {
  if (inited) SDL_Quit();
}

// The active-scene pointer would dangle once scene_ is gone. If another scene has become active
// since, it is left alone.
Application::~Application() {
  if (Scene::active() == &scene_) Scene::SetActive(nullptr);
}

double Application::simulatedSeconds() const { return Time::unscaledTime; }

std::string Application::NoDisplayMessage(const std::string& program) {
  return program +
         ": no display found (DISPLAY and WAYLAND_DISPLAY are not set), so no window can open.\n"
         "  Run headless:            " + program + " --headless --seconds 60 [--autoplay] [--report run.json]\n"
         "  Screenshot off-screen:   " + program + " --headless --screenshot shot.png --at 2\n"
         "  Window in a virtual X:   xvfb-run -a " + program + "\n";
}

// Opens the window, then the backend on top of it, and registers the render system that owns the
// backend. If the backend fails the window is released again, so on false neither is left behind
// and error is handed on by the caller.
bool Application::OpenGl(bool hidden, std::string& error) {
  StartupTiming::Scope timing("window and GL");
  GlWindow::Options wo;
  wo.title = AppInfo::Identity().title;
  wo.hidden = hidden;
  wo.width = options_.width > 0 ? options_.width : 540;
  wo.height = options_.height > 0 ? options_.height : 960;
  // Applies only when no size was asked for: a window from --size keeps its size even if it is
  // taller than the screen.
  if (!hidden && options_.width <= 0 && SDL_WasInit(SDL_INIT_VIDEO)) {
    // Keep the portrait window inside the screen (room for a title bar), same shape.
    SDL_Rect r;
    if (SDL_GetDisplayUsableBounds(0, &r) == 0 && r.h > 100 && wo.height > r.h - 48) {
      wo.height = r.h - 48;
      // Multiplying first matters in integers, since 540 / 960 alone is 0. With 768 usable pixels
      // the height becomes 720 and the width 405.
      wo.width = wo.height * 540 / 960;
    }
  }
  wo.resizable = !hidden;
  // A hidden window belongs to a headless run, which sets its own pace and should not wait for a
  // display.
  wo.vsync = !hidden;
#ifdef __EMSCRIPTEN__
  // The page sizes the canvas (full screen, portrait); WebGL2 is GL ES 3.0.
  double cssW = 0, cssH = 0;
  if (emscripten_get_element_css_size("#canvas", &cssW, &cssH) == EMSCRIPTEN_RESULT_SUCCESS && cssW > 0 && cssH > 0) {
    wo.width = static_cast<int>(cssW);
    wo.height = static_cast<int>(cssH);
  }
  wo.es = true;
#endif
  window_ = GlWindow::Create(wo, &error);
  if (!window_) return false;
  auto backend = GlBackend::Create(window_->es(), &error);
  if (!backend) {
    window_.reset();
    return false;
  }
  int dw = 0, dh = 0;
  window_->DrawableSize(dw, dh);
  // The drawable size is in pixels and can be larger than the window size on a dense display;
  // PumpEvents scales mouse positions by the ratio.
  Screen::width = dw;
  Screen::height = dh;
  if (!hidden) backend->SetPresentSize(dw, dh);
  render_ = scene_.AddSystem(std::make_unique<RenderSystem>(scene_, std::move(backend)));
  // A still is worth smooth edges even on a software rasteriser.
  if (!options_.screenshotPath.empty()) render_->settings().msaaSamples = 4;
  return true;
}

// The resets come first because clock and input are shared by the whole process and may hold
// values from an earlier run. The seed and the language are set before the mode is entered, so the
// start hook already runs with them.
int Application::Run(const Hooks& hooks) {
  StartupTiming::Reset();
  Time::Reset();
  Input::Reset();
  Scene::SetActive(&scene_);
  if (!options_.lang.empty()) Device::SetLanguageOverride(options_.lang);
  if (options_.seedSet) Random::Seed(options_.seed);
  scene_.AddSystem(std::make_unique<InputSystem>());
  QuitSignals signals;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // SDL's would turn them into its own quit event
  g_running = this;
  g_failure.clear();
  failed_ = failureShown_ = false;
  int rc = options_.headless ? RunHeadless(hooks) : RunWindow(hooks);
  // In a browser RunWindow does not come back here, so WebFrame repeats this step and the choice
  // of the exit code; keep the two in line.
  g_running = nullptr;
  // A failure reported through Fail overrides rc, for instance when the user has closed the
  // failure panel and the loop itself ended well.
  return failed_ ? kFailed : rc;
}

// True means the shot was attempted, not that it was saved: both callers end the run on true, and
// failed carries a write error to the exit code. screenshotDone_ is set before saving, so a failed
// save is not tried again.
bool Application::MaybeScreenshot(bool& failed) {
  if (options_.screenshotPath.empty() || screenshotDone_) return false;
  // The tolerance absorbs rounding in the summed frame times; a clock a hair under the target
  // would otherwise take the shot one frame late.
  if (Time::unscaledTime + 1e-9 < options_.screenshotAt) return false;
  screenshotDone_ = true;
  if (!render_ || !render_->SaveScreenshot(options_.screenshotPath)) {
    std::fprintf(stderr, "could not save the screenshot to %s\n", options_.screenshotPath.c_str());
    failed = true;
  }
  return true;
}

void Application::RunStart(const Hooks& hooks) {
  StartupTiming::Scope timing("game start");
  if (hooks.start) hooks.start(*this);
}

// Called once, when frames_ reaches 1. The mark has to come before the output, which reads the
// time it records.
void Application::FirstFrameDone() {
  StartupTiming::MarkFirstFrame();
  if (options_.startupTiming) {
    std::fputs(StartupTiming::Report().c_str(), stderr);  // its first line is the log's line
    return;
  }
  char line[96];
  std::snprintf(line, sizeof line, "first frame at %.1f ms after process start",
                StartupTiming::firstFrameSeconds() * 1000.0);
  Log::Info(line);
}

// The quit hook runs before scene_.Quit, so the game can still save or report from the scene. The
// overlay goes last, and only if it was set up: headless runs and GL ES windows do without it.
void Application::Finish(const Hooks& hooks) {
  if (hooks.quit) hooks.quit(*this);
  scene_.Quit();
  if (DevOverlay::Get().initialized()) DevOverlay::Get().Shutdown();
}

int Application::RunHeadless(const Hooks& hooks) {
  const bool shot = !options_.screenshotPath.empty();
  if (shot) {
    // Off-screen GL: a hidden window, or SDL's offscreen driver without a display.
    std::string error;
    // SDL_Init(0) starts no subsystem by itself; recording its success makes SdlGuard quit SDL at
    // the end.
    if (!sdl_.inited) sdl_.inited = SDL_Init(0) == 0;
    if (!OpenGl(true, error)) {
      std::fprintf(stderr, "off-screen rendering failed: %s\n", error.c_str());
      return kNoDisplay;
    }
  } else {
    // There is no window to take a size from, so Screen is filled in here. The default is twice
    // the 540x960 that OpenGl asks for, so layouts see other numbers than in a screenshot run.
    Screen::width = options_.width > 0 ? options_.width : 1080;
    Screen::height = options_.height > 0 ? options_.height : 1920;
    render_ = scene_.AddSystem(std::make_unique<RenderSystem>(scene_, std::make_unique<NullBackend>()));
    // Nothing will be seen: no frame is collected.
    render_->settings().collect = false;
  }
  RunStart(hooks);

  double seconds = options_.seconds > 0 ? options_.seconds : AppOptions::kDefaultHeadlessSeconds;
  // Without --seconds a screenshot run lasts one frame past the shot: --at 2 gives 2 s plus 1/60
  // s, which rounds to 121 frames.
  if (shot && options_.seconds <= 0) seconds = options_.screenshotAt + kFrameDt;
  // Rounds to the nearest frame, with at least one: --seconds 0.001 comes to 0.06 frames and still
  // runs a single one.
  const int64_t total = std::max<int64_t>(1, static_cast<int64_t>(std::llround(seconds * 60.0)));
  const auto start = Clock::now();
  bool failed = false;
  for (int64_t i = 0; i < total && !quitRequested_ && !scene_.quitting() && !AppInfo::QuitRequested(); ++i) {
    CheckQuitSignal();
    if (quitRequested_) break;
    // Fast runs advance the "real" clock with the simulation so that anything
    // timed by it behaves as it would at full speed.
    double now = options_.realtime ? Seconds(start, Clock::now()) : static_cast<double>(i + 1) * kFrameDt;
    // Taken before the hook, so stats_ covers the game's own work per frame as well as the loop's,
    // but not the pacing sleep.
    auto t0 = Clock::now();
    if (hooks.frame) hooks.frame(*this);
    {
      StartupTiming::Scope timing("first frame");
      loop_.Frame(kFrameDt, now);
    }
    stats_.Add(Seconds(t0, Clock::now()) * 1000.0);
    if (++frames_ == 1) FirstFrameDone();
    if (MaybeScreenshot(failed)) break;
    // Each target is counted from start, not from the previous frame, so delays do not add up:
    // after a stall, frames run without sleeping until they are back on schedule.
    if (options_.realtime) SleepUntil(start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>((i + 1) * kFrameDt)));
  }
  Finish(hooks);
  return failed ? kFailed : kOk;
}

int Application::RunWindow(const Hooks& hooks) {
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* driver = std::getenv("SDL_VIDEODRIVER");
  // An empty variable counts as unset. Missing variables alone don't stop the run: the driver must
  // also turn out to be offscreen, dummy or unnamed, so platforms that don't use them still get a
  // window.
  const bool displayEnv = (display && *display) || (wayland && *wayland);
  const bool explicitDriver = driver && *driver;
  // SDL can make mouse events out of touches and touches out of the mouse. With both off, a press
  // arrives once and in one form.
  SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
  SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fputs(NoDisplayMessage(AppInfo::Identity().name).c_str(), stderr);
    return kNoDisplay;
  }
  // Set before the checks below, so that SDL is also shut down when they return early.
  sdl_.inited = true;
  std::string drv = GlWindow::VideoDriver();
  // SDL falls back to its offscreen driver by itself; a window nobody sees is
  // not what was asked for unless the caller chose that driver.
  if (!displayEnv && !explicitDriver && (drv == "offscreen" || drv == "dummy" || drv.empty())) {
    std::fputs(NoDisplayMessage(AppInfo::Identity().name).c_str(), stderr);
    return kNoDisplay;
  }
  SDL_InitSubSystem(SDL_INIT_HAPTIC);  // rumble where a device has it; fine if absent
  std::string error;
  if (!OpenGl(false, error)) {
    const std::string& app = AppInfo::Identity().name;
    std::fprintf(stderr, "%s: could not open a window with OpenGL 3.3: %s\n%s", app.c_str(), error.c_str(),
                 NoDisplayMessage(app).c_str());
    return kNoDisplay;
  }
  // Developer tools: hidden until F1; desktop GL only.
  if (!window_->es() && DevOverlay::Get().InitWindow(window_->sdl(), nullptr)) DevOverlay::Get().AttachTo(*render_);
  RunStart(hooks);

  // Both clocks start after the game's start hook, so a long load is not counted as frame time.
  windowStart_ = windowLast_ = Clock::now();
#ifdef __EMSCRIPTEN__
  // The browser owns the loop: one frame per animation frame, and this never returns.
  web_ = {this, &hooks};
  // web_ holds a pointer to the caller's hooks, which must stay valid for as long as the browser
  // keeps calling WebFrame.
  emscripten_set_main_loop_arg(&Application::WebFrame, &web_, 0, 1);
  return kOk;
#else
  auto deadline = windowLast_;
  bool failed = false;
  while (!quitRequested_ && !scene_.quitting() && !AppInfo::QuitRequested()) {
    if (!WindowStep(hooks, failed)) break;
    if (minimized_) {
      // Nothing to show: wait for the window to come back without spinning.
      SDL_WaitEventTimeout(nullptr, 100);
      // Keeps the minimised time out of the next dt, and moves the deadline along so the pacing
      // starts afresh. The wait above removes nothing from the queue, so the event that ended it
      // is handled by the next WindowStep.
      windowLast_ = Clock::now();
      deadline = windowLast_;
      continue;
    }
    // Pace to the target rate (vsync may be absent, e.g. under Xvfb).
    auto period = std::chrono::duration_cast<Clock::duration>(
        std::chrono::duration<double>(1.0 / std::max(1, Device::targetFrameRate())));
    // Counting from the last deadline instead of from now holds the average rate: at 60 frames a
    // second, one that ends 2 ms late leaves about 14.7 ms for the next.
    deadline += period;
    auto after = Clock::now();
    if (deadline < after - period) deadline = after;  // fell behind: don't rush to catch up
    SleepUntil(deadline);
  }
  Finish(hooks);
  return failed ? kFailed : kOk;
#endif
}

// One turn of the window loop, used by RunWindow and WebFrame alike; false means the run should
// end. Events come first, so a quit takes effect before another frame is drawn. While minimised it
// returns true without a frame, having still read the event that may bring the window back.
bool Application::WindowStep(const Hooks& hooks, bool& failed) {
  PumpEvents();
  CheckQuitSignal();
  if (quitRequested_) return false;
  ShowFailure();
  if (minimized_) return true;
  auto now = Clock::now();
  float dt = static_cast<float>(Seconds(windowLast_, now));
  windowLast_ = now;
  // The first step has no earlier frame to measure from, and a clock that has not moved gives 0;
  // both get the nominal 1/60 s.
  if (frames_ == 0 || dt <= 0) dt = kFrameDt;
  auto t0 = Clock::now();
  if (hooks.frame) hooks.frame(*this);
  {
    StartupTiming::Scope timing("first frame");
    loop_.Frame(dt, Seconds(windowStart_, now));
  }
  stats_.Add(Seconds(t0, Clock::now()) * 1000.0);
  if (++frames_ == 1) FirstFrameDone();
  // The result is kept until after the swap, so the captured frame also reaches the window before
  // the run ends.
  bool shotTaken = MaybeScreenshot(failed);
  window_->Swap();
  if (shotTaken) return false;
  const double limit = options_.seconds > 0 ? options_.seconds : -1;
  // Comes after MaybeScreenshot and uses the same tolerance, so --at equal to --seconds still gets
  // its shot.
  if (limit > 0 && Time::unscaledTime + 1e-9 >= limit) return false;
  return !scene_.quitting() && !AppInfo::QuitRequested();
}

#ifdef __EMSCRIPTEN__
// Stands in for RunWindow's loop and for the end of Run, since the browser calls it once per
// animation frame and nothing waits for a return value. The exit code goes to the ended hook
// instead.
void Application::WebFrame(void* arg) {
  WebLoop& w = *static_cast<WebLoop*>(arg);
  Application& app = *w.app;
  bool failed = false;
  // Frames can be skipped while the window is minimised, so the page is told on the step from 0 to
  // 1, which happens once, and not on the first call.
  const int64_t before = app.frames_;
  const bool goOn = app.WindowStep(*w.hooks, failed);
  if (before == 0 && app.frames_ == 1) EM_ASM({ if (Module.onFirstFrame) Module.onFirstFrame(); });
  if (goOn) return;
  // No more frames are scheduled before Finish takes the scene down. failed_ is read only
  // afterwards, with g_running still set during Finish, so a failure reported by the quit hook
  // still counts.
  emscripten_cancel_main_loop();
  app.Finish(*w.hooks);
  int rc = failed ? kFailed : kOk;
  if (app.failed_) rc = kFailed;
  g_running = nullptr;
  if (w.hooks->ended) w.hooks->ended(app, rc);
}

// The page going away (hidden, or unloading) pauses the game at once: the
// browser runs no more frames for a hidden page, so waiting for the next
// frame's events would be too late to save.
extern "C" EMSCRIPTEN_KEEPALIVE void eng_web_page_hidden(int hidden) {
  // The page can call this before a run has begun or after it has ended.
  if (!g_running) return;
  if (hidden) Input::ReleaseAll();
  Device::NotifyPause(hidden != 0);
}
#endif

// Empties SDL's queue into Input, Device and Screen. The mouse is pointer 0 and fingers are 1 and
// up, so they can't be confused.
void Application::PumpEvents() {
  SDL_Event e;
  int ww = 1, wh = 1;
  SDL_GetWindowSize(window_->sdl(), &ww, &wh);
  // Mouse positions come in window units and Screen is in pixels: with a window 540 wide and a
  // drawable of 1080, sx is 2 and x = 100 becomes 200.
  const float sx = static_cast<float>(Screen::width) / static_cast<float>(std::max(1, ww));
  const float sy = static_cast<float>(Screen::height) / static_cast<float>(std::max(1, wh));
  // Maps SDL's finger ids to small slots that stay the same while the finger is down; -1 marks a
  // free slot. Fingers A and B take 0 and 1; when A lifts, C gets 0 and B keeps 1. Without add an
  // unknown finger gives -1, and its event is dropped.
  auto fingerSlot = [&](SDL_FingerID id, bool add) -> int {
    for (size_t i = 0; i < fingers_.size(); ++i)
      if (fingers_[i] == id) return static_cast<int>(i);
    if (!add) return -1;
    for (size_t i = 0; i < fingers_.size(); ++i)
      if (fingers_[i] == -1) {
        fingers_[i] = id;
        return static_cast<int>(i);
      }
    fingers_.push_back(id);
    return static_cast<int>(fingers_.size() - 1);
  };
  // Two separate reasons to pause: a window that is restored but has no focus yet stays paused.
  auto updatePause = [&]() { Device::NotifyPause(minimized_ || !focused_); };

  while (SDL_PollEvent(&e)) {
    // Presses on a developer window stay there.
    if (DevOverlay::Get().initialized() && DevOverlay::Get().ProcessEvent(e)) continue;
    switch (e.type) {
      case SDL_QUIT:
        quitRequested_ = true;
        break;
      case SDL_WINDOWEVENT:
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: quitRequested_ = true; break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            focused_ = false;
            // The matching up events may go to another window from here on, so whatever is held is
            // let go now instead of staying pressed.
            Input::ReleaseAll();
            updatePause();
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED: focused_ = true; updatePause(); break;
          case SDL_WINDOWEVENT_MINIMIZED:
          case SDL_WINDOWEVENT_HIDDEN:
            minimized_ = true;
            Input::ReleaseAll();
            updatePause();
            break;
          case SDL_WINDOWEVENT_RESTORED:
          case SDL_WINDOWEVENT_SHOWN:
          case SDL_WINDOWEVENT_EXPOSED:
            // An exposed event also comes with ordinary redraws, so only a window that was
            // minimised changes the pause state.
            if (minimized_) {
              minimized_ = false;
              updatePause();
            }
            break;
          case SDL_WINDOWEVENT_SIZE_CHANGED: {
            int dw = 0, dh = 0;
            window_->DrawableSize(dw, dh);
            // An empty size is ignored, so Screen keeps its last usable one.
            if (dw > 0 && dh > 0) {
              Screen::width = dw;
              Screen::height = dh;
              if (auto* gl = dynamic_cast<GlBackend*>(render_->backend())) gl->SetPresentSize(dw, dh);
            }
            break;
          }
          default: break;
        }
        break;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        // Mouse events that stem from a touch are dropped here as well; they would double the
        // finger as pointer 0.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
        Input::PushPointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Type::Down : PointerEvent::Type::Up, 0,
                            Vec2(static_cast<float>(e.button.x) * sx, static_cast<float>(e.button.y) * sy)});
        break;
      case SDL_MOUSEMOTION:
        // Motion counts only with the left button held, so hovering sends no Move.
        if (e.motion.which == SDL_TOUCH_MOUSEID || !(e.motion.state & SDL_BUTTON_LMASK)) break;
        Input::PushPointer({PointerEvent::Type::Move, 0,
                            Vec2(static_cast<float>(e.motion.x) * sx, static_cast<float>(e.motion.y) * sy)});
        break;
      case SDL_FINGERDOWN:
      case SDL_FINGERMOTION:
      case SDL_FINGERUP: {
        int slot = fingerSlot(e.tfinger.fingerId, e.type == SDL_FINGERDOWN);
        if (slot < 0) break;
        PointerEvent::Type t = e.type == SDL_FINGERDOWN ? PointerEvent::Type::Down
                               : e.type == SDL_FINGERUP ? PointerEvent::Type::Up
                                                        : PointerEvent::Type::Move;
        // Finger positions run from 0 to 1, so they are scaled by Screen directly and not by sx
        // and sy.
        Input::PushPointer({t, slot + 1,
                            Vec2(e.tfinger.x * static_cast<float>(Screen::width), e.tfinger.y * static_cast<float>(Screen::height))});
        // Freed only after the Up has gone out under this slot's id; the next finger down may then
        // take it.
        if (t == PointerEvent::Type::Up) fingers_[static_cast<size_t>(slot)] = -1;
        break;
      }
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        bool down = e.type == SDL_KEYDOWN;
        switch (e.key.keysym.scancode) {
          case SDL_SCANCODE_W: Input::SetKey(Input::KeyW, down); break;
          case SDL_SCANCODE_A: Input::SetKey(Input::KeyA, down); break;
          case SDL_SCANCODE_S: Input::SetKey(Input::KeyS, down); break;
          case SDL_SCANCODE_D: Input::SetKey(Input::KeyD, down); break;
          case SDL_SCANCODE_UP: Input::SetKey(Input::KeyUp, down); break;
          case SDL_SCANCODE_LEFT: Input::SetKey(Input::KeyLeft, down); break;
          case SDL_SCANCODE_DOWN: Input::SetKey(Input::KeyDown, down); break;
          case SDL_SCANCODE_RIGHT: Input::SetKey(Input::KeyRight, down); break;
          case SDL_SCANCODE_ESCAPE:
          case SDL_SCANCODE_AC_BACK:
            // Acts on the press and skips key repeat, so holding the key goes back once.
            if (down && !e.key.repeat) Input::PressBack();
            break;
          default: break;
        }
        break;
      }
      default: break;
    }
  }
}

}  // namespace eng
