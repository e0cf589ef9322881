#pragma once
// Text over a 3D sign (a price, a level, a name): a world-space label on the
// stage's label canvas that is visible exactly while the sign's object is. The
// text is kept here too, so it reads back without a UI.
#include <string>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "platform/render/material.h"

namespace eng {
class RectTransform;
class Scene;
class WorldLabel;
class Text;
}

namespace farm {

class SignText : public eng::Component {
 public:
  std::string text;
  eng::Color color{1, 1, 1, 1};
  float fontSize = 44;
  eng::Vec3 worldOffset{0, 0, 0};
  bool follow = true;  // follows the object; else stays at worldPoint
  eng::Vec3 worldPoint{0, 0, 0};

  void Set(const std::string& t);
  void SetColor(const eng::Color& c);
  void SetWorldPoint(const eng::Vec3& p);

  void OnEnable() override;
  void OnDisable() override;
  void OnDestroy() override;

  // The drawn label (null when the scene has no UI).
  eng::Text* label() const;

 private:
  void Ensure();
  void Apply();
  eng::Ref<eng::WorldLabel> label_;
};

// The canvas stage labels live on, made on first use; null without a UI system.
eng::RectTransform* StageLabelCanvas(eng::Scene& scene);

}  // namespace farm
