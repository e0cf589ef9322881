#pragma once
// The people at the factory's lines: a chef where goods are cooked, an
// engineer where fertilizer is made. The first one always stands there; each
// hired manager is one more. They work while a recipe runs and idle otherwise,
// picking a new idle every 10 s.
#include <vector>

#include "platform/core/component.h"
#include "platform/core/ref.h"

namespace eng {
class Animator;
class GameObject;
}

namespace farm {

class LineFigure : public eng::Component {
 public:
  static constexpr float kIdleRefresh = 10.0f;
  eng::Ref<eng::Animator> animator;
  bool working = false;

  virtual void PlayWork();
  virtual void PlayIdle();
  void Update() override;

 protected:
  virtual const char* WorkState() const = 0;
  float idleTime_ = 0;
};

// Cooks with the pan in hand; idle, the pan rests on the table.
class Chef : public LineFigure {
 public:
  eng::Ref<eng::GameObject> handPan, tablePan, cooking;
  void Awake() override;
  void PlayWork() override;
  void PlayIdle() override;

 protected:
  const char* WorkState() const override { return "Cooking"; }
};

class Engineer : public LineFigure {
 protected:
  const char* WorkState() const override { return "Fertilizer"; }
};

// The factory's set of figures; `Active` follows whether anything runs.
class FactoryActivation : public eng::Component {
 public:
  std::vector<eng::Ref<LineFigure>> figures;  // the first always shown
  // Shows the first figure and one more per manager (as many as there are).
  void SetManagers(int managers);
  void Active(bool enable);
  int shown() const;

 private:
  bool active_ = false;
};

namespace figures {
// A chef or an engineer under `parent` at `at` (local), facing local -z.
LineFigure* MakeFigure(eng::GameObject& parent, bool chef, int look);
}

}  // namespace farm
