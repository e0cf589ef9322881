#pragma once
// A way to put a frame on a screen (or nowhere).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/render_frame.h"

namespace eng {

class RenderBackend {
 public:
  virtual ~RenderBackend() = default;
  // True when a GL context is current and drawn into (overlays run then).
  virtual bool live() const = 0;
  // The 3D pass of one frame.
  virtual void Draw(const RenderFrame& frame) = 0;
  // After the overlays: make the frame readable and show it.
  virtual void Finish() {}
  // The last finished frame, RGBA, top row first.
  virtual bool ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height) { return false; }
  virtual int drawCalls() const = 0;
  virtual const char* name() const = 0;
};

}  // namespace eng
