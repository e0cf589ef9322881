/*
 * Checks how pointer events, keys and an override turn into joystick axes. Most tests queue events
 * with Push, call Step to end one frame and begin the next, and then read the axes. Input is
 * static, so the fixture resets it around each test. The last test leaves the frame calls to a
 * FrameLoop with an InputSystem and reads the result from a component.
 */
#include <gtest/gtest.h>

#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"

using namespace eng;

namespace {

// Drag length in pixels that gives full deflection: 100 pixels give an axis of 1, 50 give 0.5.
constexpr float R = 100.0f;

struct InputFixture : ::testing::Test {
  void SetUp() override {
    Input::Reset();
    // A fixed radius keeps the expected axes independent of the screen size.
    Input::SetJoystickRadius(R);
  }
  void TearDown() override { Input::Reset(); }
  static void Push(PointerEvent::Type t, int id, float x, float y) { Input::PushPointer({t, id, Vec2(x, y)}); }
  // EndFrame has to come first. Events pushed before this call survive it and are the ones visible
  // after BeginFrame.
  static void Step() {
    Input::EndFrame();
    Input::BeginFrame();
  }
};

void ExpectAxes(Vec2 got, Vec2 want) {
  EXPECT_NEAR(got.x, want.x, 1e-4f);
  EXPECT_NEAR(got.y, want.y, 1e-4f);
}

TEST_F(InputFixture, FloatingStickFollowsTheDrag) {
  Push(PointerEvent::Type::Down, 0, 500, 1000);
  Step();
  EXPECT_TRUE(Input::joystickActive());
  // The stick has no fixed place: its origin is where the finger went down, so a press without a
  // drag gives zero axes.
  EXPECT_EQ(Input::joystickOrigin(), Vec2(500, 1000));
  ExpectAxes(Input::joystick(), Vec2(0, 0));

  struct Case {
    Vec2 to, axes;
  };
  // Positions are absolute, measured against the origin (500, 1000). The last one is offset by
  // (300, -400), length 500, which scales to (0.6, 0.8) once y is flipped.
  const Case cases[] = {
      {{600, 1000}, {1, 0}},        // right
      {{500, 950}, {0, 0.5f}},      // up the screen is +y
      {{450, 1050}, {-0.5f, -0.5f}},
      {{800, 600}, {0.6f, 0.8f}},   // far out: clamped onto the unit circle
  };
  for (const Case& c : cases) {
    Push(PointerEvent::Type::Move, 0, c.to.x, c.to.y);
    Step();
    ExpectAxes(Input::joystick(), c.axes);
  }
  Push(PointerEvent::Type::Up, 0, 800, 600);
  Step();
  EXPECT_FALSE(Input::joystickActive());
  ExpectAxes(Input::joystick(), Vec2(0));
}

TEST_F(InputFixture, ClaimedPressesDoNotSteer) {
  // The UI claims presses in its top bar.
  Input::SetPointerClaimer([](const PointerEvent& e) { return e.pos.y < 200; });
  Push(PointerEvent::Type::Down, 1, 300, 100);
  // A drag of 100 pixels, which would read as full right if this finger steered.
  Push(PointerEvent::Type::Move, 1, 400, 100);
  Step();
  EXPECT_FALSE(Input::joystickActive());
  ExpectAxes(Input::joystick(), Vec2(0));
  EXPECT_EQ(Input::pointerEvents().size(), 2u);  // the UI still sees them

  // A second finger on open ground steers while the first stays on the button.
  Push(PointerEvent::Type::Down, 2, 300, 1200);
  // 100 pixels down the screen is full deflection with y at -1. The large move of finger 1 in the
  // same frame must not add to it.
  Push(PointerEvent::Type::Move, 2, 300, 1300);
  Push(PointerEvent::Type::Move, 1, 900, 100);
  Step();
  EXPECT_TRUE(Input::pointerSteering());
  ExpectAxes(Input::joystick(), Vec2(0, -1));
  // The claimed finger lifting changes nothing.
  Push(PointerEvent::Type::Up, 1, 900, 100);
  Step();
  ExpectAxes(Input::joystick(), Vec2(0, -1));
}

TEST_F(InputFixture, OverrideWinsAndReleases) {
  Push(PointerEvent::Type::Down, 0, 100, 100);
  Push(PointerEvent::Type::Move, 0, 200, 100);
  Step();
  // There is no Step after this call, so an override counts at once, even with a finger down.
  Input::SetJoystickOverride(true, Vec2(0.3f, 0.4f));
  ExpectAxes(Input::joystick(), Vec2(0.3f, 0.4f));
  // Too long a vector is scaled to length 1, keeping its direction: (3, 4) has length 5 and
  // becomes (0.6, 0.8).
  Input::SetJoystickOverride(true, Vec2(3, 4));
  ExpectAxes(Input::joystick(), Vec2(0.6f, 0.8f));
  Input::SetJoystickOverride(false);
  ExpectAxes(Input::joystick(), Vec2(1, 0));  // back to the finger
}

TEST_F(InputFixture, KeysSteerWhenNoFingerDoes) {
  EXPECT_FALSE(Input::joystickActive());
  Input::SetKey(Input::KeyW, true);
  Input::SetKey(Input::KeyRight, true);
  // Up and right together would have length 1.41, so each axis is scaled to 0.707. Keys count
  // without a Step.
  ExpectAxes(Input::joystick(), Vec2(0.70710678f, 0.70710678f));
  EXPECT_TRUE(Input::joystickActive());
  Input::SetKey(Input::KeyS, true);  // W and S cancel
  ExpectAxes(Input::joystick(), Vec2(1, 0));
  Input::ReleaseAll();
  EXPECT_FALSE(Input::joystickActive());
}

TEST_F(InputFixture, DefaultRadiusScalesWithTheScreen) {
  // Zero drops the fixed radius from SetUp and brings in the default, 151.2 pixels on a 1080 by
  // 1920 screen.
  Input::SetJoystickRadius(0);
  // Screen is shared with other tests, so its size is saved here and put back at the end. The
  // check between does not stop the test on failure, so the restore is reached.
  int w = Screen::width, h = Screen::height;
  Screen::width = 1080;
  Screen::height = 1920;
  EXPECT_NEAR(Input::joystickRadius(), 151.2f, 1e-3f);
  Screen::width = w;
  Screen::height = h;
}

// Seen from a component: input is settled before Update; back lasts one frame.
struct Reader : Component {
  Vec2 axes{0};
  int backs = 0;
  void Update() override {
    axes = Input::joystick();
    // Adds up over frames, so a press that lasted longer than one frame would show as a count
    // above 1.
    backs += Input::backPressed() ? 1 : 0;
  }
};

TEST_F(InputFixture, FrameLoopFeedsComponentsInOrder) {
  Scene scene;
  Scene::SetActive(&scene);
  scene.AddSystem(std::make_unique<InputSystem>());
  FrameLoop loop(scene);
  auto* r = scene.Create("r")->AddComponent<Reader>();
  // Down and move arrive in the same frame, and both have to be applied before Update for the axes
  // to read full right.
  Push(PointerEvent::Type::Down, 0, 10, 10);
  Push(PointerEvent::Type::Move, 0, 10 + R, 10);
  Input::PressBack();
  loop.Frame(1.0f / 60, 1.0 / 60);
  ExpectAxes(r->axes, Vec2(1, 0));
  EXPECT_EQ(r->backs, 1);
  EXPECT_TRUE(Input::pointerEvents().empty());  // cleared after the frame
  // No new events are pushed for this frame: the held finger keeps steering, while the back press
  // is gone.
  loop.Frame(1.0f / 60, 2.0 / 60);
  EXPECT_EQ(r->backs, 1);
  ExpectAxes(r->axes, Vec2(1, 0));  // still held
}

}  // namespace
