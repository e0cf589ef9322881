#include "platform/ui/dev_overlay.h"

#include <algorithm>

#include <SDL2/SDL.h>
#ifndef __EMSCRIPTEN__
#include <backends/imgui_impl_opengl3.h>
#include <backends/imgui_impl_sdl.h>
#include <imgui.h>
#endif

#include "platform/log/log.h"
#include "platform/render/render_system.h"

namespace eng {

DevOverlay& DevOverlay::Get() {
  static DevOverlay d;
  return d;
}

void DevOverlay::AddWindow(const std::string& name, std::function<void()> draw) {
  for (Window& w : windows_)
    if (w.name == name) {
      w.draw = std::move(draw);
      return;
    }
  windows_.push_back(Window{name, std::move(draw)});
}

void DevOverlay::RemoveWindow(const std::string& name) {
  windows_.erase(std::remove_if(windows_.begin(), windows_.end(), [&](const Window& w) { return w.name == name; }),
                 windows_.end());
}

bool DevOverlay::HasWindow(const std::string& name) const {
  for (const Window& w : windows_)
    if (w.name == name) return true;
  return false;
}

#ifdef __EMSCRIPTEN__
// The page has no developer tools: windows are kept (the game adds them) but
// never drawn, and F1 only flips the flag.
bool DevOverlay::InitWindow(SDL_Window*, void*) { return false; }
bool DevOverlay::ProcessEvent(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
    Toggle();
    return true;
  }
  return false;
}
void DevOverlay::AttachTo(RenderSystem&) {}
void DevOverlay::BuildWindows() {}
bool DevOverlay::InWindow() { return false; }
bool DevOverlay::Button(const char*) { return false; }
void DevOverlay::Text(const std::string&) {}
void DevOverlay::Separator() {}
void DevOverlay::SameLine() {}
void DevOverlay::Draw(int, int) {}
void DevOverlay::RunHeadless(int, int, float) {}
void DevOverlay::Shutdown() {}
#else
bool DevOverlay::InitWindow(SDL_Window* window, void* glContext) {
  if (initialized_) return true;
  int profile = 0;
  SDL_GL_GetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, &profile);
  if (profile == SDL_GL_CONTEXT_PROFILE_ES) {
    // The packaged ImGui backend is built for desktop GL only.
    Log::Warning("Developer overlay: not available on a GL ES context");
    return false;
  }
  if (headlessContext_) {
    ImGui::DestroyContext();
    headlessContext_ = false;
  }
  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;  // no imgui.ini next to the program
  ImGui::StyleColorsDark();
  if (!glContext) glContext = SDL_GL_GetCurrentContext();
  if (!ImGui_ImplSDL2_InitForOpenGL(window, glContext)) {
    Log::Error("Developer overlay: the SDL backend did not start");
    ImGui::DestroyContext();
    return false;
  }
  if (!ImGui_ImplOpenGL3_Init("#version 330 core")) {
    Log::Error("Developer overlay: the OpenGL backend did not start");
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    return false;
  }
  initialized_ = true;
  return true;
}

bool DevOverlay::ProcessEvent(const SDL_Event& e) {
  if (e.type == SDL_KEYDOWN && e.key.keysym.sym == SDLK_F1 && !e.key.repeat) {
    Toggle();
    return true;
  }
  if (!initialized_) return false;
  ImGui_ImplSDL2_ProcessEvent(&e);
  if (!visible_) return false;
  const ImGuiIO& io = ImGui::GetIO();
  switch (e.type) {
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
    case SDL_MOUSEMOTION:
    case SDL_MOUSEWHEEL:
      return io.WantCaptureMouse;
    case SDL_KEYDOWN:
    case SDL_KEYUP:
    case SDL_TEXTINPUT:
      return io.WantCaptureKeyboard;
    default:
      return false;
  }
}

void DevOverlay::AttachTo(RenderSystem& render) {
  if (attached_) return;
  attached_ = true;
  render.AddOverlay([](const OverlayContext& ctx) {
    if (ctx.glLive) DevOverlay::Get().Draw(ctx.width, ctx.height);
  });
}

namespace {
bool inWindow = false;
}

void DevOverlay::BuildWindows() {
  for (size_t i = 0; i < windows_.size(); ++i) {
    std::function<void()> fn = windows_[i].draw;  // a window may add or remove windows
    if (ImGui::Begin(windows_[i].name.c_str())) {
      inWindow = true;
      if (fn) fn();
      inWindow = false;
    }
    ImGui::End();
  }
}

bool DevOverlay::InWindow() { return inWindow; }

bool DevOverlay::Button(const char* label) { return inWindow && ImGui::Button(label); }

void DevOverlay::Text(const std::string& text) {
  if (inWindow) ImGui::TextUnformatted(text.c_str(), text.c_str() + text.size());
}

void DevOverlay::Separator() {
  if (inWindow) ImGui::Separator();
}

void DevOverlay::SameLine() {
  if (inWindow) ImGui::SameLine();
}

void DevOverlay::Draw(int width, int height) {
  if (!initialized_ || !visible_) return;
  ImGui_ImplOpenGL3_NewFrame();
  ImGui_ImplSDL2_NewFrame();
  ImGui::GetIO().DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  ImGui::NewFrame();
  BuildWindows();
  ImGui::Render();
  ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
}

void DevOverlay::RunHeadless(int width, int height, float dt) {
  if (initialized_ || !visible_) return;
  if (!headlessContext_) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);  // a frame needs a built font atlas
    headlessContext_ = true;
  }
  ImGuiIO& io = ImGui::GetIO();
  io.DisplaySize = ImVec2(static_cast<float>(width), static_cast<float>(height));
  io.DeltaTime = dt > 0 ? dt : 1.0f / 60.0f;
  ImGui::NewFrame();
  BuildWindows();
  ImGui::Render();
}

void DevOverlay::Shutdown() {
  if (initialized_) {
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplSDL2_Shutdown();
    ImGui::DestroyContext();
    initialized_ = false;
  } else if (headlessContext_) {
    ImGui::DestroyContext();
    headlessContext_ = false;
  }
}

#endif  // __EMSCRIPTEN__

}  // namespace eng
