#pragma once
// OpenGL backend: flat-lit instanced primitives into an off-screen (multisampled)
// target, soft blob shadows, then a copy to the window. The target stays readable
// for screenshots. Needs a current context made by GlWindow.
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_backend.h"

namespace eng {

class GlBackend : public RenderBackend {
 public:
  // Compiles the shaders for the current context (ES 3.0 when `es`). Null with
  // the compiler's message in *error on failure.
  static std::unique_ptr<GlBackend> Create(bool es, std::string* error);
  ~GlBackend() override;

  bool live() const override { return true; }
  void Draw(const RenderFrame& frame) override;
  void Finish() override;
  bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) override;
  int drawCalls() const override { return drawCalls_; }
  const char* name() const override { return "gl"; }

  // Size of the window's drawable the frame is copied to (0: no copy, off-screen only).
  void SetPresentSize(int w, int h) {
    presentW_ = w;
    presentH_ = h;
  }
  int samples() const { return samples_; }

  // The shader sources as compiled for a profile (for checks and tools).
  static std::string ShaderSource(const char* body, bool es);

 private:
  struct Impl;
  GlBackend();
  std::unique_ptr<Impl> impl_;
  int drawCalls_ = 0;
  int samples_ = 0;
  int presentW_ = 0;
  int presentH_ = 0;
};

}  // namespace eng
