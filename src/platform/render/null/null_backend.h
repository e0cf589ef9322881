#pragma once
// Headless backend: draws nothing, counts what a GPU backend would draw.
#include "platform/render/render_backend.h"

namespace eng {

class NullBackend : public RenderBackend {
 public:
  bool live() const override { return false; }
  void Draw(const RenderFrame& frame) override;
  int drawCalls() const override { return drawCalls_; }
  const char* name() const override { return "null"; }

  int frames() const { return frames_; }
  int instances() const { return instances_; }

 private:
  int drawCalls_ = 0;
  int instances_ = 0;
  int frames_ = 0;
};

}  // namespace eng
