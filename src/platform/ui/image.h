#pragma once
// A picture from the sprite library (or a plain colour) stretched over the
// node's rectangle: simple, nine-sliced (rounded panels) or filled (gauges,
// radial timers).
#include <string>

#include "platform/ui/graphic.h"

namespace eng {

struct Sprite;

class Image : public Graphic {
 public:
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal fills use Left/Right, vertical ones Bottom/Top, radial ones
  // start at any of the four edge midpoints.
  enum class FillOrigin { Bottom, Right, Top, Left };

  std::string sprite;  // empty: a plain colour
  Type type = Type::Simple;
  FillMethod fillMethod = FillMethod::Horizontal;
  FillOrigin fillOrigin = FillOrigin::Left;
  float fillAmount = 1;
  bool fillClockwise = true;
  bool fillCenter = true;       // sliced: draw the middle
  bool preserveAspect = false;  // simple: fit the picture, centred
  float pixelsPerUnitMultiplier = 1;  // sliced: border pixels per canvas unit

  void Populate(UIMesh& out, const Color& modulate) override;
  // Sizes the rectangle to the picture's pixels.
  void SetNativeSize();
  // The picture drawn (the stand-in when the name is unknown).
  const Sprite& resolvedSprite();
  bool spriteFound();

 private:
  void Resolve();
  void PopulateSimple(UIMesh& out, const UIRect& r, const UIRect& uv, uint32_t col);
  void PopulateSliced(UIMesh& out, const UIRect& r, const Sprite& s, uint32_t col);
  void PopulateFilled(UIMesh& out, const UIRect& r, const UIRect& uv, uint32_t col);
  std::string resolvedName_;
  int spriteId_ = -1;
  bool found_ = false;
  bool resolved_ = false;
};

}  // namespace eng
