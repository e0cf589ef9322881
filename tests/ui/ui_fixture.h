#pragma once
// A headless scene with input and the UI system, and helpers to build nodes
// and to press like a finger does.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/scene_loop_test.h"

namespace uitest {

using namespace eng;

class UIFixture : public farm::test::SceneLoopTest {
 protected:
  UISystem* ui = nullptr;
  GameObject* canvas = nullptr;

  void SetUp() override {
    SceneLoopTest::SetUp();
    Input::Reset();
    Screen::width = 540;
    Screen::height = 960;
    scene.AddSystem(std::make_unique<InputSystem>());
    ui = scene.AddSystem(std::make_unique<UISystem>(scene));
    canvas = ui->CreateCanvas("Canvas");
  }
  void TearDown() override {
    Input::Reset();
    SceneLoopTest::TearDown();
  }

  // n frames of 1/60 s.
  void Frame(int n = 1) { Frames(n); }

  RectTransform* Node(const std::string& name, RectTransform* parent = nullptr) {
    return NewUINode(scene, name, parent ? parent : canvas->GetComponent<RectTransform>());
  }
  // A node anchored at the canvas centre, of this size and offset (canvas units).
  RectTransform* Box(const std::string& name, Vec2 pos, Vec2 size, RectTransform* parent = nullptr) {
    RectTransform* rt = Node(name, parent);
    rt->anchoredPosition = pos;
    rt->sizeDelta = size;
    return rt;
  }
  Button* MakeButton(const std::string& name, Vec2 pos, Vec2 size, int* clicks, RectTransform* parent = nullptr) {
    RectTransform* rt = Box(name, pos, size, parent);
    rt->gameObject()->AddComponent<Image>();
    Button* b = rt->gameObject()->AddComponent<Button>();
    if (clicks) b->onClick.AddListener([clicks] { ++*clicks; });
    return b;
  }

  // Screen pixel of a canvas point (the default canvas).
  Vec2 Px(Vec2 canvasPoint) const { return canvas->GetComponent<Canvas>()->CanvasToScreen(canvasPoint); }
  Vec2 CenterPx(const RectTransform* rt) const {
    UIRect b = rt->screenBounds();
    return b.center();
  }

  void Down(Vec2 px, int id = 0) { Input::PushPointer({PointerEvent::Type::Down, id, px}); }
  void Move(Vec2 px, int id = 0) { Input::PushPointer({PointerEvent::Type::Move, id, px}); }
  void Up(Vec2 px, int id = 0) { Input::PushPointer({PointerEvent::Type::Up, id, px}); }
  void Tap(Vec2 px) {
    Down(px);
    Frame();
    Up(px);
    Frame();
  }
  // A finger drag in `steps` frames.
  void Drag(Vec2 from, Vec2 to, int steps = 10) {
    Down(from);
    Frame();
    for (int i = 1; i <= steps; ++i) {
      Move(from + (to - from) * (static_cast<float>(i) / static_cast<float>(steps)));
      Frame();
    }
    Up(to);
    Frame();
  }
};

}  // namespace uitest
