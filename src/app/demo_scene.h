#pragma once
// A small stand-in scene shown until the game is wired in: a field, a few
// solid boxes, a farmer steered by the joystick, a following camera.
namespace eng {
class Scene;
}

namespace farm {

void BuildDemoScene(eng::Scene& scene, bool autoplay);

}  // namespace farm
