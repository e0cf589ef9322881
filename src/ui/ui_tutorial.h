#pragma once
// The tutorial's overlay: the line that says what to do next, and a hand that
// points at the floating marker on screen. It reads the running guide each
// frame; the guide itself knows nothing of the screen. A dimmer with a pointer
// at a screen point is kept for walkthroughs of the HUD's buttons.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class RectTransform;
class Text;
}  // namespace eng

namespace farm {

class UITutorial : public eng::Component {
 public:
  // Text ids of the step lines: kStepTextBase + the step's saved number.
  static constexpr int kStepTextBase = 17000;

  void Build(eng::RectTransform* root);
  void ShowPointer(eng::Vec2 screenPx);
  void Hide();
  bool shown() const;
  // The step line is up, and what it says.
  bool stepShown() const;
  const std::string& stepText() const { return text_; }
  // The hand is over the marker.
  bool handShown() const;

  void LateUpdate() override;

 private:
  void ShowStep(int step);
  eng::Ref<eng::GameObject> dim_, arrow_, banner_, hand_;
  eng::Ref<eng::Text> label_;
  std::string text_;
  int shownStep_ = -1;
  int shownLanguage_ = -1;
};

}  // namespace farm
