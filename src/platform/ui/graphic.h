#pragma once
// Something the UI draws on a node: an Image or a Text. It can be the target
// of presses (raycastTarget) even when fully transparent, which is how
// invisible hit areas are made.
#include <cstdint>

#include "platform/ui/ui_component.h"
#include "platform/ui/ui_mesh.h"
#include "platform/ui/ui_types.h"

namespace eng {

class Graphic : public UIComponent {
 public:
  Color color{1, 1, 1, 1};
  bool raycastTarget = true;

  // Builds the geometry in the node's local space; vertex colours are the
  // graphic's colours times `modulate` (press looks, canvas-group alpha).
  virtual void Populate(UIMesh& out, const Color& modulate) = 0;

  // The look of a pressed or disabled control, multiplied in without
  // changing `color` (so what the game set still reads back).
  Color stateTint{1, 1, 1, 1};

  // Drawn in the last layout pass (active, not culled, not clipped away, some alpha).
  bool drawnLastFrame() const;

 protected:
  void Link(RectTransform& rt) override;
  void Unlink(RectTransform& rt) override;

 private:
  friend class UISystem;
  int64_t drawnFrame_ = -1;
};

}  // namespace eng
