#include "platform/app/failure_panel.h"

#include <memory>

#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace eng {

GameObject* ShowFailurePanel(Scene& scene, RenderSystem* render, const std::string& message,
                             std::function<void()> onQuit) {
  UISystem* ui = scene.GetSystem<UISystem>();
  if (!ui) {
    ui = scene.AddSystem(std::make_unique<UISystem>(scene));
    if (render) ui->AttachTo(*render);
  }
  // Above any canvas a game would make.
  GameObject* canvas = ui->CreateCanvas("FailurePanel", 30000);
  RectTransform* root = canvas->GetComponent<RectTransform>();

  RectTransform* panel = NewUINode(scene, "Panel", root);
  panel->SetAnchors(Vec2(0, 0), Vec2(1, 0.36f));
  panel->setOffsetMin(Vec2(0, 0));
  panel->setOffsetMax(Vec2(0, 0));
  panel->gameObject()->AddComponent<Image>()->color = Color(0.08f, 0.08f, 0.1f, 0.94f);

  RectTransform* textNode = NewUINode(scene, "Message", panel);
  textNode->SetAnchors(Vec2(0, 0.4f), Vec2(1, 1));
  textNode->setOffsetMin(Vec2(60, 0));
  textNode->setOffsetMax(Vec2(-60, -40));
  Text* text = textNode->gameObject()->AddComponent<Text>();
  text->text = message;
  text->fontSize = 40;
  text->alignment = TextAnchor::MiddleCenter;
  text->bestFit = true;
  text->bestFitMax = 40;
  text->bestFitMin = 18;
  text->color = Color(1, 1, 1, 1);

  RectTransform* buttonNode = NewUINode(scene, "Quit", panel);
  buttonNode->SetAnchors(Vec2(0.5f, 0.2f), Vec2(0.5f, 0.2f));
  buttonNode->sizeDelta = Vec2(360, 130);
  buttonNode->gameObject()->AddComponent<Image>()->color = Color(0.75f, 0.2f, 0.18f, 1);
  Button* button = buttonNode->gameObject()->AddComponent<Button>();
  button->onClick.AddListener(std::move(onQuit));
  RectTransform* labelNode = NewUINode(scene, "Label", buttonNode);
  labelNode->Stretch();
  Text* label = labelNode->gameObject()->AddComponent<Text>();
  label->text = "Quit";
  label->fontSize = 56;
  label->alignment = TextAnchor::MiddleCenter;
  label->color = Color(1, 1, 1, 1);
  return canvas;
}

}  // namespace eng
