#pragma once
// Input of one frame: pointer events (mouse or touch), the floating joystick,
// keys. The application feeds raw events; the game and the UI read them.
#include <functional>
#include <vector>

#include "platform/core/math.h"

namespace eng {

struct PointerEvent {
  enum class Type { Down, Move, Up };
  Type type;
  int id;    // 0 for the mouse, 1 + finger index for touch
  Vec2 pos;  // pixels, origin at the top-left of the screen
};

class Input {
 public:
  // ---- fed by the application (or a test) before the frame ----
  static void PushPointer(const PointerEvent& e);
  static void SetKey(int key, bool down);  // key codes below
  static void PressBack();

  // ---- read during the frame ----
  static const std::vector<PointerEvent>& pointerEvents();
  // Joystick axes in [-1, 1]: x right, y up the screen (away from the viewer).
  static Vec2 joystick();
  static bool joystickActive();   // a finger or key is steering right now
  static Vec2 joystickOrigin();   // where the floating stick was pressed (pixels)
  static Vec2 joystickKnob();     // current finger position (pixels)
  static bool backPressed();      // the back key went down this frame
  // The parts joystick() picks from: override, else a held pointer, else keys.
  static Vec2 pointerAxes();
  static Vec2 keyAxes();          // WASD / arrows, clamped to the unit disc
  static bool pointerSteering();  // a pointer holds the floating stick
  static float joystickRadius();  // the set radius, else 14% of the screen's short side

  // A press the claimer accepts belongs to the UI and never steers the joystick.
  using PointerClaimer = std::function<bool(const PointerEvent& press)>;
  static void SetPointerClaimer(PointerClaimer c);

  // Tests and the autoplay bot steer directly; nullopt-like: pass active=false to release.
  static void SetJoystickOverride(bool active, Vec2 axes = Vec2(0));

  // Radius of the floating stick in pixels at which the axes reach 1.
  static void SetJoystickRadius(float px);

  // Called by the frame loop's first system: turns this frame's events into state.
  static void BeginFrame();
  // Clears the per-frame events after the frame.
  static void EndFrame();
  // Lets go of the stick, claimed pointers and keys (the window lost focus).
  static void ReleaseAll();
  static void Reset();

  enum Key { KeyW, KeyA, KeyS, KeyD, KeyUp, KeyLeft, KeyDown, KeyRight, KeyCount };
};

}  // namespace eng
