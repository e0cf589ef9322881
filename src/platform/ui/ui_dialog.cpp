/*
 * Builds a modal dialog out of ordinary UI nodes and carries the player's answer back to the
 * caller. Open closes the current dialog, creates the canvas, dimmer, panel, texts and buttons,
 * and only then adds the component that holds the options and references to those parts. Both
 * buttons lead through Close, whose closed_ flag makes the first answer final.
 */
#include "platform/ui/ui_dialog.h"

#include "platform/core/game_object.h"
#include "platform/ui/canvas.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/selectable.h"
#include "platform/ui/text.h"

namespace eng {

namespace {

RectTransform* Node(Scene& s, const char* name, GameObject* parent) {
  GameObject* go = s.Create(name, parent);
  return go->AddComponent<RectTransform>();
}

Text* Label(Scene& s, const char* name, GameObject* parent, const std::string& text, float size, const std::string& font) {
  RectTransform* rt = Node(s, name, parent);
  Text* t = rt->gameObject()->AddComponent<Text>();
  t->text = text;
  t->fontSize = size;
  t->alignment = TextAnchor::MiddleCenter;
  t->color = Color::Hex(0x3a2a1c);
  if (!font.empty()) t->font = font;
  return t;
}

// x is measured from the middle of the parent's bottom edge. Open passes 190 and -190, which puts
// two 340-wide buttons 380 apart and leaves a gap of 40 between them.
Button* MakeButton(Scene& s, const char* name, GameObject* parent, const std::string& text, Color color,
                   const std::string& font, float x) {
  RectTransform* rt = Node(s, name, parent);
  rt->anchorMin = rt->anchorMax = Vec2(0.5f, 0);
  rt->sizeDelta = Vec2(340, 130);
  rt->anchoredPosition = Vec2(x, 110);
  Image* img = rt->gameObject()->AddComponent<Image>();
  img->sprite = "panel";
  img->type = Image::Type::Sliced;
  img->color = color;
  Button* b = rt->gameObject()->AddComponent<Button>();
  b->transition = Selectable::Transition::ColorTintAndScale;
  Text* t = Label(s, "Label", rt->gameObject(), text, 50, font);
  t->rectTransform()->Stretch();
  t->color = Color(1, 1, 1);
  t->bold = true;
  return b;
}

}  // namespace

UIDialog* UIDialog::Current(Scene& scene) {
  for (UIDialog* d : scene.FindObjectsOfType<UIDialog>())
    if (!d->closed_) return d;
  return nullptr;
}

UIDialog* UIDialog::Open(Scene& scene, Options o) {
  if (UIDialog* old = Current(scene)) old->Close();
  Scene::BuildScope build(scene);
  GameObject* root = scene.Create("ModalDialog");
  root->AddComponent<RectTransform>();
  Canvas* canvas = root->AddComponent<Canvas>();
  canvas->sortingOrder = kSortingOrder;
  root->AddComponent<CanvasScaler>()->matchWidthOrHeight = 0.5f;

  // Created ahead of the panel, so it comes earlier among the root's children and is drawn beneath
  // it.
  RectTransform* dim = Node(scene, "Dim", root);
  dim->Stretch();
  dim->gameObject()->AddComponent<Image>()->color = Color(0, 0, 0, 0.55f);  // and swallows presses

  RectTransform* panel = Node(scene, "Panel", root);
  panel->sizeDelta = Vec2(880, 620);
  Image* bg = panel->gameObject()->AddComponent<Image>();
  bg->sprite = "panel";
  bg->type = Image::Type::Sliced;
  bg->color = Color::Hex(0xfbf6ec);

  Text* title = Label(scene, "Title", panel->gameObject(), o.title, 64, o.font);
  title->bold = true;
  RectTransform* trt = title->rectTransform();
  trt->anchorMin = Vec2(0, 1);
  trt->anchorMax = Vec2(1, 1);
  trt->pivot = Vec2(0.5f, 1);
  trt->sizeDelta = Vec2(-80, 110);
  trt->anchoredPosition = Vec2(0, -40);

  Text* msg = Label(scene, "Message", panel->gameObject(), o.message, 46, o.font);
  RectTransform* mrt = msg->rectTransform();
  mrt->Stretch(60, 200, 60, 160);

  Button* ok = MakeButton(scene, "Confirm", panel->gameObject(), o.confirmText, Color::Hex(0x4caf50), o.font, 190);
  Button* no = MakeButton(scene, "Cancel", panel->gameObject(), o.cancelText, Color::Hex(0x9e9e9e), o.font, -190);

  UIDialog* d = root->AddComponent<UIDialog>();
  // The move comes after the last label and button has read its text and font from o.
  d->options_ = std::move(o);
  d->title_.reset(title);
  d->message_.reset(msg);
  d->confirm_.reset(ok);
  d->cancel_.reset(no);
  // The listeners hold a Ref and test it on each click, so a click that arrives after the dialog
  // is gone does nothing.
  Ref<UIDialog> self(d);
  ok->onClick.AddListener([self] {
    if (UIDialog* x = self.get()) x->Confirm();
  });
  no->onClick.AddListener([self] {
    if (UIDialog* x = self.get()) x->Cancel();
  });
  return d;
}

void UIDialog::Close() {
  if (closed_) return;
  // Set before deactivation and destruction, so a repeated or nested call returns early and
  // Current already passes over this dialog.
  closed_ = true;
  gameObject()->SetActive(false);  // stops blocking at once
  Destroy(gameObject());
}

void UIDialog::Confirm() {
  if (closed_) return;
  // Copied to a local because Close destroys the object that owns options_. The callback runs once
  // closed_ is set, so it can open another dialog without this one being found and closed again.
  std::function<void()> cb = options_.onConfirm;
  Close();
  if (cb) cb();
}

void UIDialog::Cancel() {
  if (closed_) return;
  std::function<void()> cb = options_.onCancel;
  Close();
  if (cb) cb();
}

}  // namespace eng
