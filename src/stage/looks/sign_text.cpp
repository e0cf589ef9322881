/*
 * Shows a sign's text as a label that lives on a shared root canvas and not under the sign.
 * Because of that split, the enable, disable and destroy hooks must pass each change on to the
 * label by hand. The public fields hold the wanted state; Ensure creates the label once and Apply
 * copies the fields onto it.
 */
#include "stage/looks/sign_text.h"

#include "platform/core/game_object.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/world_label.h"

namespace farm {

namespace {
constexpr const char* kCanvasName = "StageLabels";
}

// Finds the canvas by name among the scene's roots, so signs share it without a cached pointer;
// roots already marked destroyed are passed over.
eng::RectTransform* StageLabelCanvas(eng::Scene& scene) {
  eng::UISystem* ui = scene.GetSystem<eng::UISystem>();
  if (!ui) return nullptr;
  for (eng::GameObject* r : scene.roots())
    if (!r->isDestroyed() && r->name() == kCanvasName)
      if (auto* rt = r->GetComponent<eng::RectTransform>()) return rt;
  // Below the HUD's canvases.
  eng::GameObject* go = ui->CreateCanvas(kCanvasName, -100);
  return go->GetComponent<eng::RectTransform>();
}

void SignText::Set(const std::string& t) {
  if (t == text) return;
  text = t;
  Apply();
}

void SignText::SetColor(const eng::Color& c) {
  color = c;
  Apply();
}

void SignText::SetWorldPoint(const eng::Vec3& p) {
  worldPoint = p;
  if (eng::WorldLabel* w = label_.get()) w->worldPoint = p;
}

eng::Text* SignText::label() const {
  eng::WorldLabel* w = label_.get();
  return w ? w->gameObject()->GetComponent<eng::Text>() : nullptr;
}

// Without a scene or a UI system label_ stays null, and the next OnEnable tries again.
void SignText::Ensure() {
  if (label_ || !scene()) return;
  eng::RectTransform* canvas = StageLabelCanvas(*scene());
  if (!canvas) return;
  eng::WorldLabel* w = eng::WorldLabel::Create(canvas, text, fontSize, nullptr);  // the main camera's view
  if (!w) return;
  w->gameObject()->set_name("Sign:" + gameObject()->name());
  w->referenceDepth = 22;
  label_ = w;
  Apply();
}

void SignText::Apply() {
  eng::WorldLabel* w = label_.get();
  if (!w) return;
  // worldPoint is copied either way, but a set target marks the sign as following its object.
  if (follow) w->target = gameObject();
  else w->target = nullptr;
  w->worldPoint = worldPoint;
  w->worldOffset = worldOffset;
  if (eng::Text* t = w->gameObject()->GetComponent<eng::Text>()) {
    t->text = text;
    t->color = color;
    t->fontSize = fontSize;
    t->bold = true;
  }
}

void SignText::OnEnable() {
  Ensure();
  if (eng::WorldLabel* w = label_.get()) w->gameObject()->SetActive(true);
}

void SignText::OnDisable() {
  if (eng::WorldLabel* w = label_.get()) w->gameObject()->SetActive(false);
}

// The label is no child of the sign, so it would outlive it unless destroyed here.
void SignText::OnDestroy() {
  if (eng::WorldLabel* w = label_.get()) eng::Destroy(w->gameObject());
}

}  // namespace farm
