#include "platform/input/input.h"

#include <algorithm>

#include "platform/render/screen.h"

namespace eng {

namespace {

struct State {
  std::vector<PointerEvent> pending;  // pushed since the last BeginFrame
  std::vector<PointerEvent> frame;    // this frame's events
  std::vector<int> claimed;           // pointers held by the UI
  Input::PointerClaimer claimer;
  bool keys[Input::KeyCount] = {};
  bool backPending = false;
  bool backThisFrame = false;

  bool stickHeld = false;
  int stickPointer = -1;
  Vec2 origin{0, 0};
  Vec2 knob{0, 0};
  float radius = 0;  // 0: derived from the screen size

  bool overrideOn = false;
  Vec2 overrideAxes{0, 0};
};

State& S() {
  static State s;
  return s;
}

Vec2 ClampDisc(Vec2 v) {
  float len = glm::length(v);
  return len > 1.0f ? v / len : v;
}

bool Claimed(const State& s, int id) { return std::find(s.claimed.begin(), s.claimed.end(), id) != s.claimed.end(); }

}  // namespace

void Input::PushPointer(const PointerEvent& e) { S().pending.push_back(e); }

void Input::SetKey(int key, bool down) {
  if (key >= 0 && key < KeyCount) S().keys[key] = down;
}

void Input::PressBack() { S().backPending = true; }

const std::vector<PointerEvent>& Input::pointerEvents() { return S().frame; }

float Input::joystickRadius() {
  const State& s = S();
  if (s.radius > 0) return s.radius;
  // About a thumb's swing: 14% of the short side of the screen.
  return std::max(8.0f, 0.14f * static_cast<float>(std::min(Screen::width, Screen::height)));
}

Vec2 Input::pointerAxes() {
  const State& s = S();
  if (!s.stickHeld) return Vec2(0);
  Vec2 d = s.knob - s.origin;
  // Screen y grows downwards; the stick's y is "up the screen".
  return ClampDisc(Vec2(d.x, -d.y) / joystickRadius());
}

Vec2 Input::keyAxes() {
  const State& s = S();
  float x = static_cast<float>((s.keys[KeyD] || s.keys[KeyRight]) - (s.keys[KeyA] || s.keys[KeyLeft]));
  float y = static_cast<float>((s.keys[KeyW] || s.keys[KeyUp]) - (s.keys[KeyS] || s.keys[KeyDown]));
  return ClampDisc(Vec2(x, y));
}

Vec2 Input::joystick() {
  const State& s = S();
  if (s.overrideOn) return ClampDisc(s.overrideAxes);
  if (s.stickHeld) return pointerAxes();
  return keyAxes();
}

bool Input::joystickActive() {
  const State& s = S();
  if (s.overrideOn || s.stickHeld) return true;
  Vec2 k = keyAxes();
  return k.x != 0 || k.y != 0;
}

Vec2 Input::joystickOrigin() { return S().origin; }
Vec2 Input::joystickKnob() { return S().knob; }
bool Input::pointerSteering() { return S().stickHeld; }
bool Input::backPressed() { return S().backThisFrame; }

void Input::SetPointerClaimer(PointerClaimer c) { S().claimer = std::move(c); }

void Input::SetJoystickOverride(bool active, Vec2 axes) {
  State& s = S();
  s.overrideOn = active;
  s.overrideAxes = active ? axes : Vec2(0);
}

void Input::SetJoystickRadius(float px) { S().radius = px > 0 ? px : 0; }

void Input::BeginFrame() {
  State& s = S();
  s.frame.swap(s.pending);
  s.pending.clear();
  s.backThisFrame = s.backPending;
  s.backPending = false;
  for (const PointerEvent& e : s.frame) {
    switch (e.type) {
      case PointerEvent::Type::Down:
        if (s.claimer && s.claimer(e)) {
          if (!Claimed(s, e.id)) s.claimed.push_back(e.id);
        } else if (!s.stickHeld) {
          // The floating stick appears where the thumb lands.
          s.stickHeld = true;
          s.stickPointer = e.id;
          s.origin = e.pos;
          s.knob = e.pos;
        }
        break;
      case PointerEvent::Type::Move:
        if (s.stickHeld && e.id == s.stickPointer) s.knob = e.pos;
        break;
      case PointerEvent::Type::Up:
        if (s.stickHeld && e.id == s.stickPointer) {
          s.stickHeld = false;
          s.stickPointer = -1;
          s.knob = s.origin;
        }
        s.claimed.erase(std::remove(s.claimed.begin(), s.claimed.end(), e.id), s.claimed.end());
        break;
    }
  }
}

void Input::EndFrame() {
  State& s = S();
  s.frame.clear();
  s.backThisFrame = false;
}

void Input::ReleaseAll() {
  State& s = S();
  s.stickHeld = false;
  s.stickPointer = -1;
  s.knob = s.origin;
  s.claimed.clear();
  for (bool& k : s.keys) k = false;
}

void Input::Reset() { S() = State{}; }

}  // namespace eng
