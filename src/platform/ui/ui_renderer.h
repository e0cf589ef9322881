#pragma once
// Where the UI's draw list goes: nowhere (headless) or to GL. The draw list
// is built by the layout pass either way, so headless runs batch the same.
#include <memory>
#include <string>

#include "platform/ui/ui_mesh.h"

namespace eng {

class UIRenderer {
 public:
  virtual ~UIRenderer() = default;
  // Draws into the bound target of targetWidth x targetHeight pixels.
  virtual void Draw(const UIDrawList& list, int targetWidth, int targetHeight) = 0;
  virtual int drawCalls() const = 0;
  virtual const char* name() const = 0;
};

class NullUIRenderer : public UIRenderer {
 public:
  void Draw(const UIDrawList& list, int, int) override { calls_ = static_cast<int>(list.batches.size()); }
  int drawCalls() const override { return calls_; }
  const char* name() const override { return "null"; }

 private:
  int calls_ = 0;
};

// The GL 3.3 core / GL ES 3.0 renderer, for the current context. Null with
// the reason in *error when the shaders or entry points are not there.
std::unique_ptr<UIRenderer> CreateGlUIRenderer(std::string* error);

}  // namespace eng
