#include "ui/rolling_number.h"

#include <cmath>

#include "core/common_func.h"
#include "platform/core/game_object.h"
#include "platform/time/time.h"
#include "platform/ui/text.h"

namespace farm {

void RollingNumber::PlayToTime(int next) {
  m_nextValue = static_cast<float>(next);
  if (!gameObject()->activeInHierarchy() || m_During <= 0) {
    SetValue(next);
    return;
  }
  // A new roll starts from what is shown now.
  if (isRolling) m_currentValue = shown_;
  target_ = m_nextValue;
  shown_ = m_currentValue;
  span_ = std::fabs(shown_ - target_);
  left_ = m_During;
  isRolling = true;
}

void RollingNumber::SetValue(int value) {
  m_currentValue = m_nextValue = shown_ = target_ = static_cast<float>(value);
  isRolling = false;
  Write(m_currentValue);
}

void RollingNumber::Update() {
  if (!isRolling) return;
  const float dt = eng::Time::deltaTime;
  if (shown_ != m_nextValue) {
    float step = span_ * dt / m_During;
    if (std::fabs(shown_ - m_nextValue) < step)
      shown_ = m_nextValue;
    else
      shown_ += shown_ < m_nextValue ? step : -step;
  }
  Write(shown_);
  if (left_ < 0) {
    m_currentValue = m_nextValue;
    isRolling = false;
    Write(target_);
    return;
  }
  left_ -= dt;
}

void RollingNumber::Write(float value) {
  eng::Text* t = m_numberText.get();
  if (!t) return;
  std::string s = CommonFunc::GetResouceAmount(static_cast<long long>(value));
  if (plusText) s = "+" + s;
  if (t->text != s) t->text = std::move(s);
}

}  // namespace farm
