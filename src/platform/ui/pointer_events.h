#pragma once
// Pointer events as the UI delivers them. A component that wants them also
// derives from PointerHandler and says which ones it handles; events go to
// the top-most node under the pointer and bubble up to the first ancestor
// with a handler for that event (so a drag that starts on a button in a
// scroll list reaches the list, and the button's click is cancelled).
#include <cstdint>

#include "platform/core/math.h"

namespace eng {

class GameObject;

enum PointerEventBits : uint32_t {
  kPointerDown = 1u << 0,
  kPointerUp = 1u << 1,
  kPointerClick = 1u << 2,
  kPointerInitializeDrag = 1u << 3,
  kPointerBeginDrag = 1u << 4,
  kPointerDrag = 1u << 5,
  kPointerEndDrag = 1u << 6,
};

struct PointerEventData {
  int pointerId = 0;
  Vec2 position{0, 0};       // screen pixels, top-left origin
  Vec2 pressPosition{0, 0};
  Vec2 delta{0, 0};          // since the previous event of this pointer
  GameObject* hit = nullptr;       // the node under the pointer now
  GameObject* pressHit = nullptr;  // the node under the pointer at the press
  bool dragging = false;
  bool eligibleForClick = false;
};

class PointerHandler {
 public:
  virtual ~PointerHandler() = default;
  virtual uint32_t pointerEvents() const = 0;
  virtual void OnPointerDown(PointerEventData&) {}
  virtual void OnPointerUp(PointerEventData&) {}
  virtual void OnPointerClick(PointerEventData&) {}
  virtual void OnInitializePotentialDrag(PointerEventData&) {}
  virtual void OnBeginDrag(PointerEventData&) {}
  virtual void OnDrag(PointerEventData&) {}
  virtual void OnEndDrag(PointerEventData&) {}
};

}  // namespace eng
