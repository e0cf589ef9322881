#pragma once
// Small builders for the game's screens, so each layer reads as its layout.
// Positions are canvas units from the anchor (1080 x 1920 reference, y up).
#include <functional>
#include <string>

#include "platform/core/math.h"
#include "platform/ui/ui_types.h"

namespace eng {
class Button;
class GameObject;
class Image;
class RectTransform;
class Text;
}  // namespace eng

namespace farm::ui {

eng::RectTransform* Node(eng::RectTransform* parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos,
                         eng::Vec2 size);
eng::Image* Img(eng::RectTransform* parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size,
                const std::string& sprite, eng::Color color = eng::Color(1, 1, 1, 1));
eng::Text* Label(eng::RectTransform* parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size,
                 float fontSize, eng::TextAnchor align = eng::TextAnchor::MiddleCenter,
                 eng::Color color = eng::Color(1, 1, 1, 1));
// A button on the node (its image takes the press); clicks also make the click sound.
eng::Button* OnClick(eng::GameObject* go, std::function<void()> action);
// The popups' pattern: the fallback literal first, then the language row of `id`
// when there is one (a missing row leaves the literal).
void Localize(eng::Text* text, int id, const std::string& fallback);
// The language table's text of `id` in the language in force, else `fallback`.
std::string Tr(int id, const std::string& fallback);

eng::RectTransform* Rect(eng::GameObject* go);
// The centre of a node in screen pixels (its last layout).
eng::Vec2 ScreenCentre(eng::RectTransform* rt);
void Show(eng::GameObject* go, bool show);

}  // namespace farm::ui
