#pragma once
// The panel a windowed run shows when it cannot go on (see Application::Fail):
// the reason and a Quit button, over everything else on screen, across the
// bottom of the screen so a loading cover above it stays in view.
#include <functional>
#include <string>

namespace eng {

class GameObject;
class RenderSystem;
class Scene;

// Adds a UI system to the scene first when it has none (drawn in `render`'s
// overlay when given). `onQuit` runs when the button is pressed.
GameObject* ShowFailurePanel(Scene& scene, RenderSystem* render, const std::string& message,
                             std::function<void()> onQuit);

}  // namespace eng
