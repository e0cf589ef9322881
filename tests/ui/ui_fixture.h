#pragma once
// A headless scene with input and the UI system, and helpers to build nodes
// and to press like a finger does.
#include <gtest/gtest.h>

#include <string>

#include "platform/core/frame_loop.h"
#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/input/input_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace uitest {

using namespace eng;

class UIFixture : public ::testing::Test {
 protected:
  Scene scene;
  FrameLoop loop{scene};
  UISystem* ui = nullptr;
  GameObject* canvas = nullptr;
  double now = 0;

  void SetUp() override {
    Time::Reset();
    Input::Reset();
    Scene::SetActive(&scene);
    Screen::width = 540;
    Screen::height = 960;
    scene.AddSystem(std::make_unique<InputSystem>());
    ui = scene.AddSystem(std::make_unique<UISystem>(scene));
    canvas = ui->CreateCanvas("Canvas");
  }
  void TearDown() override {
    Scene::SetActive(nullptr);
    Input::Reset();
  }

  void Frame(int n = 1) {
    for (int i = 0; i < n; ++i) {
      now += 1.0 / 60.0;
      loop.Frame(1.0f / 60.0f, now);
    }
  }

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
