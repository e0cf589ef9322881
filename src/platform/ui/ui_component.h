#pragma once
// Base of the toolkit's components. Each links itself to its node's
// RectTransform when it wakes, so the layout pass finds graphics, layout
// groups, canvas groups and masks without searching component lists.
#include "platform/core/component.h"

namespace eng {

class RectTransform;

class UIComponent : public Component {
 public:
  // The node's RectTransform (added on wake when the node has none).
  RectTransform* rectTransform() const;

  void Awake() final;
  void OnDestroy() final;

 protected:
  virtual void OnAwake() {}
  virtual void OnDestroyed() {}
  // Attach to / detach from the node's RectTransform.
  virtual void Link(RectTransform& /*rt*/) {}
  virtual void Unlink(RectTransform& /*rt*/) {}

 private:
  mutable RectTransform* rt_ = nullptr;
};

}  // namespace eng
