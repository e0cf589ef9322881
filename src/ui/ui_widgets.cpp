#include "ui/ui_widgets.h"

#include "core/ports.h"
#include "data/localize_manager.h"
#include "data/table_data_manager.h"
#include "data/ui_localize.h"
#include "platform/core/game_object.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace farm::ui {

eng::RectTransform* Node(eng::RectTransform* parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos,
                         eng::Vec2 size) {
  eng::RectTransform* rt = eng::NewUINode(*parent->gameObject()->scene(), name, parent);
  rt->SetAnchors(anchor, anchor);
  rt->anchoredPosition = pos;
  rt->sizeDelta = size;
  return rt;
}

eng::Image* Img(eng::RectTransform* parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size,
                const std::string& sprite, eng::Color color) {
  auto* img = Node(parent, name, anchor, pos, size)->gameObject()->AddComponent<eng::Image>();
  img->sprite = sprite;
  img->color = color;
  if (sprite == "panel") img->type = eng::Image::Type::Sliced;
  return img;
}

eng::Text* Label(eng::RectTransform* parent, const char* name, eng::Vec2 anchor, eng::Vec2 pos, eng::Vec2 size,
                 float fontSize, eng::TextAnchor align, eng::Color color) {
  auto* t = Node(parent, name, anchor, pos, size)->gameObject()->AddComponent<eng::Text>();
  t->fontSize = fontSize;
  t->alignment = align;
  t->color = color;
  return t;
}

eng::Button* OnClick(eng::GameObject* go, std::function<void()> action) {
  auto* b = go->AddComponent<eng::Button>();
  b->onClick.AddListener([action = std::move(action)] {
    Ports::sound().Play(SoundEffect::Click);
    if (action) action();
  });
  return b;
}

void Localize(eng::Text* text, int id, const std::string& fallback) {
  if (!text) return;
  text->text = fallback;
  UILocalize* loc = text->gameObject()->GetComponent<UILocalize>();
  if (!loc) loc = text->gameObject()->AddComponent<UILocalize>();
  loc->WordCode = id;
  // A hidden label takes its language (text and font) when first shown.
  if (text->gameObject()->activeInHierarchy()) loc->SetText(id);
}

std::string Tr(int id, const std::string& fallback) {
  auto* tables = TableDataManager::Find();
  auto* lm = LocalizeManager::Find();
  if (!tables || !lm) return fallback;
  const LocalizeInfo* info = tables->GetLanguageText(id, lm->GetLanguageType());
  return info && !info->text.empty() ? info->text : fallback;
}

eng::RectTransform* Rect(eng::GameObject* go) { return go ? go->GetComponent<eng::RectTransform>() : nullptr; }

eng::Vec2 ScreenCentre(eng::RectTransform* rt) {
  eng::UIRect r = rt->screenBounds();
  return r.min() + r.size() * 0.5f;
}

void Show(eng::GameObject* go, bool show) {
  if (go && go->activeSelf() != show) go->SetActive(show);
}

}  // namespace farm::ui
