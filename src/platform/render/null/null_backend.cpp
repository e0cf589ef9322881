/*
 * Counts a frame's draw calls and batch instances without drawing any of it.
 */
#include "platform/render/null/null_backend.h"

namespace eng {

void NullBackend::Draw(const RenderFrame& frame) {
  ++frames_;
  drawCalls_ = DrawCallsOf(frame);
  instances_ = 0;
  for (const RenderBatch& b : frame.batches) instances_ += static_cast<int>(b.count);
}

}  // namespace eng
