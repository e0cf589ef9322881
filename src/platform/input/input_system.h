#pragma once
// The frame loop's first system: turns the events fed since the last frame into
// this frame's input state, and clears the per-frame events afterwards.
#include "platform/core/scene.h"
#include "platform/input/input.h"

namespace eng {

class InputSystem : public SceneSystem {
 public:
  void FrameBegin() override { Input::BeginFrame(); }
  void FrameEnd() override { Input::EndFrame(); }
};

}  // namespace eng
