#pragma once
// A counter label that rolls to a new value over m_During seconds of game time
// and always ends on the exact target text.
#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace eng {
class Text;
}

namespace farm {

class RollingNumber : public eng::Component {
 public:
  float m_During = 1;
  eng::Ref<eng::Text> m_numberText;
  float m_currentValue = 0;
  float m_nextValue = 0;
  bool isRolling = false;
  bool plusText = false;

  // Rolls to `next` when the label is shown; a hidden label takes it at once.
  void PlayToTime(int next);
  // Shows `value` at once, no roll.
  void SetValue(int value);
  void SetPlus() { plusText = true; }
  float DurinTime() const { return m_During; }

  void Update() override;

 private:
  void Write(float value);
  float target_ = 0;
  float shown_ = 0;
  float span_ = 0;
  float left_ = 0;
};

}  // namespace farm
