#include "platform/ui/canvas.h"

#include <algorithm>
#include <cmath>

#include "platform/core/game_object.h"
#include "platform/render/screen.h"
#include "platform/ui/rect_transform.h"

namespace eng {

namespace {
std::vector<Canvas*>& Registry() {
  static std::vector<Canvas*> v;
  return v;
}
}  // namespace

const std::vector<Canvas*>& Canvas::all() { return Registry(); }

void Canvas::OnEnable() { Registry().push_back(this); }

void Canvas::OnDisable() {
  auto& v = Registry();
  v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

void Canvas::Link(RectTransform& rt) { rt.ownCanvas_ = this; }
void Canvas::Unlink(RectTransform& rt) {
  if (rt.ownCanvas_ == this) rt.ownCanvas_ = nullptr;
}

const Canvas* Canvas::Root() const {
  const Canvas* root = this;
  for (Transform* t = gameObject()->transform()->parent(); t; t = t->parent())
    if (Canvas* c = t->gameObject()->GetComponent<Canvas>()) root = c;
  return root;
}

bool Canvas::isRootCanvas() const { return Root() == this; }
Canvas* Canvas::rootCanvas() const { return const_cast<Canvas*>(Root()); }

void Canvas::UpdateScale(int w, int h) {
  w = std::max(1, w);
  h = std::max(1, h);
  const CanvasScaler* s = GetComponent<CanvasScaler>();
  float k = s ? s->ScaleFor(w, h) : CanvasScaler::DefaultScale(w, h);
  if (!(k > 0)) k = 1;
  scale_ = k;
  pixelHeight_ = static_cast<float>(h);
  size_ = Vec2(static_cast<float>(w), static_cast<float>(h)) / k;
}

float Canvas::scaleFactor() const {
  const Canvas* r = Root();
  if (r->scale_ == 0) const_cast<Canvas*>(r)->UpdateScale(Screen::width, Screen::height);
  return r->scale_;
}

Vec2 Canvas::size() const {
  const Canvas* r = Root();
  if (r->scale_ == 0) const_cast<Canvas*>(r)->UpdateScale(Screen::width, Screen::height);
  return r->size_;
}

Vec2 Canvas::ScreenToCanvas(Vec2 px) const {
  const Canvas* r = Root();
  float k = scaleFactor();
  return Vec2(px.x / k, (r->pixelHeight_ - px.y) / k);
}

Vec2 Canvas::CanvasToScreen(Vec2 c) const {
  const Canvas* r = Root();
  float k = scaleFactor();
  return Vec2(c.x * k, r->pixelHeight_ - c.y * k);
}

float CanvasScaler::ScaleFor(int w, int h) const {
  if (mode == Mode::ConstantPixelSize) return constantScale > 0 ? constantScale : 1;
  return Compute(referenceResolution, matchWidthOrHeight, w, h);
}

float CanvasScaler::Compute(Vec2 reference, float match, int w, int h) {
  float rw = reference.x > 0 ? reference.x : 1080;
  float rh = reference.y > 0 ? reference.y : 1920;
  float m = std::clamp(match, 0.0f, 1.0f);
  // Blending the logarithms keeps a 2x wider and 2x shorter screen at scale 1
  // for an even match, which a plain average would not.
  float lw = std::log2(static_cast<float>(w) / rw);
  float lh = std::log2(static_cast<float>(h) / rh);
  return std::exp2(lw + (lh - lw) * m);
}

void CanvasGroup::Link(RectTransform& rt) { rt.group_ = this; }
void CanvasGroup::Unlink(RectTransform& rt) {
  if (rt.group_ == this) rt.group_ = nullptr;
}

void RectMask::Link(RectTransform& rt) { rt.mask_ = this; }
void RectMask::Unlink(RectTransform& rt) {
  if (rt.mask_ == this) rt.mask_ = nullptr;
}

}  // namespace eng
