/*
 * Lays out, batches and hit-tests the canvases of one scene, and turns pointer events into handler
 * calls. A pass walks the node trees down from the root canvases, storing rectangles, opacity,
 * clips and a pass number on the nodes it reaches; a second walk, in draw order, fills the mesh
 * and the list that Raycast reads. Pointer events at the start of a frame are therefore tested
 * against an earlier pass. The pass number ties the steps together, since a node or list stamped
 * with an older one counts as stale.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>
#include <typeinfo>

#include "platform/core/game_object.h"
#include "platform/input/input.h"
#include "platform/log/log.h"
#include "platform/render/render_system.h"
#include "platform/render/screen.h"
#include "platform/time/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/selectable.h"
#include "platform/ui/ui_animation.h"
#include "platform/ui/ui_registry.h"
#include "platform/ui/world_label.h"

namespace eng {

namespace {

// The system whose Raycast is installed as the pointer claimer. The newest one constructed takes
// over, and a destructor removes the claimer only while it is still its own.
UISystem* g_claimOwner = nullptr;

// Stable and allocation-free for the handful of canvases a screen has.
template <class T, class Less>
void InsertionSort(std::vector<T>& v, Less less) {
  // An element moves left only past strictly greater ones: orders 5, 0a, 0b end as 0a, 0b, 5.
  for (size_t i = 1; i < v.size(); ++i)
    for (size_t j = i; j > 0 && less(v[j], v[j - 1]); --j) std::swap(v[j], v[j - 1]);
}

// Matches the exact type, so a class derived from RectTransform is not found. The tree walks skip
// a child for which this returns null, together with everything below it.
RectTransform* RectOf(GameObject* go) {
  for (const auto& c : go->components()) {
    const Component& ref = *c;
    if (typeid(ref) == typeid(RectTransform)) return static_cast<RectTransform*>(c.get());
  }
  return nullptr;
}

// The first object from `start` upwards with an enabled handler for `bit`.
GameObject* FindHandler(GameObject* start, uint32_t bit) {
  for (GameObject* go = start; go;) {
    if (go->activeInHierarchy() && !go->isDestroyed())
      for (const auto& c : go->components()) {
        if (!c->isActiveAndEnabled()) continue;
        auto* h = dynamic_cast<PointerHandler*>(c.get());
        if (h && (h->pointerEvents() & bit)) return go;
      }
    Transform* p = go->transform()->parent();
    go = p ? p->gameObject() : nullptr;
  }
  return nullptr;
}

// Calls every enabled handler of `bit` on go; handlers may destroy or disable
// anything meanwhile.
void Deliver(GameObject* go, uint32_t bit, PointerEventData& d) {
  if (!go) return;
  // One buffer used as a stack by nested calls. If an outer call holds entries 0 and 1, a handler
  // that delivers another event appends from 2 and shrinks back to 2 on return. Entries are read
  // by index because such growth can move the storage.
  thread_local std::vector<Ref<Component>> targets;
  const size_t base = targets.size();  // handlers may deliver events themselves
  for (const auto& c : go->components()) {
    auto* h = dynamic_cast<PointerHandler*>(c.get());
    if (h && (h->pointerEvents() & bit) && c->isActiveAndEnabled()) targets.emplace_back(c.get());
  }
  const size_t end = targets.size();
  for (size_t i = base; i < end; ++i) {
    Component* c = targets[i].get();
    if (!c || !c->isActiveAndEnabled()) continue;
    auto* h = dynamic_cast<PointerHandler*>(c);
    switch (bit) {
      case kPointerDown: h->OnPointerDown(d); break;
      case kPointerUp: h->OnPointerUp(d); break;
      case kPointerClick: h->OnPointerClick(d); break;
      case kPointerInitializeDrag: h->OnInitializePotentialDrag(d); break;
      case kPointerBeginDrag: h->OnBeginDrag(d); break;
      case kPointerDrag: h->OnDrag(d); break;
      case kPointerEndDrag: h->OnEndDrag(d); break;
      default: break;
    }
  }
  targets.resize(base);
}

}  // namespace

RectTransform* NewUINode(Scene& scene, const std::string& name, RectTransform* parent) {
  GameObject* go = scene.Create(name, parent ? parent->gameObject() : static_cast<GameObject*>(nullptr));
  return go->AddComponent<RectTransform>();
}

UISystem::UISystem(Scene& scene) : scene_(scene), alive_(std::make_shared<bool>(true)) {
  g_claimOwner = this;
  Input::SetPointerClaimer([this](const PointerEvent& e) { return Raycast(e.pos) != nullptr; });
}

UISystem::~UISystem() {
  if (g_claimOwner == this) {
    Input::SetPointerClaimer(nullptr);
    g_claimOwner = nullptr;
  }
}

GameObject* UISystem::CreateCanvas(const std::string& name, int sortingOrder, float match) {
  GameObject* go = scene_.Create(name);
  go->AddComponent<RectTransform>();
  Canvas* c = go->AddComponent<Canvas>();
  c->sortingOrder = sortingOrder;
  CanvasScaler* s = go->AddComponent<CanvasScaler>();
  s->matchWidthOrHeight = match;
  return go;
}

void UISystem::AttachTo(RenderSystem& render) {
  // Only the lifetime of alive_ matters, not the bool in it: it expires with this system, and the
  // callback checks that before it touches the captured this.
  std::weak_ptr<bool> alive = alive_;
  render.AddOverlay([this, alive](const OverlayContext& ctx) {
    if (alive.expired()) return;  // the render system may outlive this system
    DrawOverlay(ctx);
  });
}

void UISystem::SetRenderer(std::unique_ptr<UIRenderer> renderer) {
  renderer_ = std::move(renderer);
  // Counts as the one attempt, so setting a null renderer also keeps DrawOverlay from making a GL
  // one.
  glTried_ = true;
}

void UISystem::DrawOverlay(const OverlayContext& ctx) {
  // Leaves glTried_ alone, so the single attempt waits for a live context. A failed attempt is not
  // repeated, which keeps the error to one log line.
  if (!ctx.glLive) return;
  if (!renderer_ && !glTried_) {
    glTried_ = true;
    std::string err;
    renderer_ = CreateGlUIRenderer(&err);
    if (!renderer_) Log::Error("UI: no GL renderer (" + err + "); the UI is not drawn");
  }
  if (renderer_) renderer_->Draw(list_, ctx.width, ctx.height);
}

// ---------------------------------------------------------------- layout

void UISystem::AfterLateUpdate() { RunPass(Time::deltaTime, Time::unscaledDeltaTime, true); }

// Control looks still update and scroll views still tick, with zero time. The pass number rises as
// well, so this replaces the previous pass in full.
void UISystem::ForceLayout() { RunPass(0, 0, false); }

void UISystem::RunPass(float dt, float udt, bool advance) {
  ++passId_;
  if (advance) {
    UIRegistry<UIAnimation>::Compact();
    auto& anims = UIRegistry<UIAnimation>::list();
    // Indexed, with the size read again at each step, because advancing a clip may add entries and
    // move the vector, or turn entries into null.
    for (size_t i = 0; i < anims.size(); ++i)
      if (UIAnimation* a = anims[i]; a && a->scene() == &scene_) a->Advance(dt, udt);
  }
  UIRegistry<Selectable>::Compact();
  {
    auto& sel = UIRegistry<Selectable>::list();
    for (size_t i = 0; i < sel.size(); ++i)
      if (Selectable* s = sel[i]; s && s->scene() == &scene_) s->UpdateLook();
  }

  LayoutAll();

  // Scroll views move after their content is measured; moving lays out again.
  UIRegistry<ScrollRect>::Compact();
  bool moved = false;
  {
    auto& srs = UIRegistry<ScrollRect>::list();
    for (size_t i = 0; i < srs.size(); ++i) {
      ScrollRect* s = srs[i];
      if (!s || s->scene() != &scene_ || !s->isActiveAndEnabled()) continue;
      RectTransform* rt = s->rectTransform();
      // A view this pass did not reach, such as one under an inactive parent, has no fresh
      // rectangle to scroll in.
      if (!rt || rt->layoutFrame() != passId_) continue;
      // The compound assignment always evaluates Tick, so every view that gets here moves even
      // when an earlier one already set the flag.
      moved |= s->Tick(advance ? udt : 0.0f);
    }
  }
  if (moved) LayoutAll();

  // Batching, in draw order.
  list_.Clear();
  list_.width = Screen::width;
  list_.height = Screen::height;
  // Opened up front because ClipSlot and the closing code below both use batches.back().
  list_.batches.push_back(UIDrawBatch{});
  // Nested canvases with their own order are mixed in among the roots here. Orders 0, 5 (nested in
  // the first) and 2 are drawn as 0, 2, 5.
  InsertionSort(drawRoots_, [](const DrawRoot& a, const DrawRoot& b) {
    return a.order != b.order ? a.order < b.order : a.seq < b.seq;
  });
  // A scene whose render system collects nothing shows nothing: its mesh would
  // be thrown away, and the hit-test list waits for a press or a tap to read it.
  RenderSystem* rs = scene_.GetSystem<RenderSystem>();
  emit_ = !rs || rs->settings().collect;
  if (emit_) WalkDrawRoots();
  // ClipSlot closes a batch when it opens the next, so the last one is closed here. It can be
  // empty if the graphic that opened it added no geometry; with no indices at all, no batch is
  // left and nothing is drawn.
  UIDrawBatch& last = list_.batches.back();
  last.indexCount = static_cast<uint32_t>(list_.mesh.indices.size()) - last.indexStart;
  if (last.indexCount == 0 && list_.batches.size() > 1) list_.batches.pop_back();
  if (list_.mesh.indices.empty()) list_.batches.clear();
  stats_.vertices = static_cast<int>(list_.mesh.vertices.size());
  stats_.batches = static_cast<int>(list_.batches.size());
  stats_.glyphs = list_.glyphs;
}

void UISystem::WalkDrawRoots() {
  rays_.clear();
  stats_.graphics = 0;
  // Draw roots are held by Ref because this walk may run well after the pass, when a node may have
  // been destroyed.
  for (const DrawRoot& d : drawRoots_)
    if (RectTransform* rt = d.rt.get()) DrawNode(rt, true);
  raysPass_ = passId_;
  stats_.raycastTargets = static_cast<int>(rays_.size());
}

void UISystem::EnsureRays() const {
  // A pass that emitted has already walked and stamped the list, so going on means emit_ is off.
  // Before the first pass the stamps are -1 and 0, and the walk runs over an empty drawRoots_.
  if (raysPass_ == passId_) return;
  // Only the list is built here: the pass left the mesh out, and emit_ stays off.
  const_cast<UISystem*>(this)->WalkDrawRoots();
}

void UISystem::LayoutAll() {
  roots_.clear();
  for (Canvas* c : Canvas::all())
    if (c->scene() == &scene_ && c->isActiveAndEnabled() && c->isRootCanvas()) roots_.push_back(c);
  InsertionSort(roots_, [](Canvas* a, Canvas* b) { return a->sortingOrder < b->sortingOrder; });
  // Cleared on each run, so the second layout after scrolling replaces the first one's draw roots
  // and node count and does not add to them.
  drawRoots_.clear();
  drawSeq_ = 0;
  stats_.nodes = 0;
  passCameraFound_ = false;
  for (Canvas* c : roots_) {
    RectTransform* rt = c->rectTransform();
    if (!rt) continue;
    c->UpdateScale(Screen::width, Screen::height);
    const Vec2 size = c->size();
    // The root's rectangle is the whole canvas, with canvas space as its local space.
    const UIRect full(0, 0, size.x, size.y);
    Affine2 id;
    // Written again on every layout, so values set elsewhere on a root canvas's rectangle do not
    // last. Anchors 0 to 1 with no size offset span the canvas, and pivot 0 puts the local origin
    // at its bottom-left corner.
    rt->anchorMin = Vec2(0);
    rt->anchorMax = Vec2(1);
    rt->pivot = Vec2(0);
    rt->anchoredPosition = Vec2(0);
    rt->sizeDelta = Vec2(0);
    // Pushed before its children are visited, so it gets a lower seq than the canvases nested in
    // it, which draw on top when the orders are equal.
    drawRoots_.push_back(DrawRoot{Ref<RectTransform>(rt), c->sortingOrder, drawSeq_++});
    LayoutNode(rt, full, id, NodeState{}, c, c->sortingOrder);
    // The root ignores its own transform: the canvas is the screen.
    rt->SetLaidOut(full, id);
  }
}

// Works from parent to child: a node's rectangle and matrix must be final before its children are
// placed from them. pr and pm are the parent's rectangle and its matrix to canvas space, and in is
// the state inherited from above.
void UISystem::LayoutNode(RectTransform* rt, const UIRect& pr, const Affine2& pm, const NodeState& in, Canvas* root,
                          int order) {
  ++stats_.nodes;
  // Comes before the rectangle is computed, so a change of position made here counts in this pass.
  if (WorldLabel* w = rt->worldLabel_; w && w->isActiveAndEnabled()) {
    if (!passCameraFound_) {
      passCamera_ = cameraViews_.Now();
      passCameraFound_ = true;
    }
    w->Place(*rt, pr, pm, *root, passCamera_);
  }
  LayoutGroup* group = rt->layout_ && rt->layout_->isActiveAndEnabled() ? rt->layout_ : nullptr;
  // Sizing comes before Compute, so a new size goes into this rectangle. Arrange comes after it
  // and before the children are laid out, so they start from the positions it gives them.
  if (group) group->FitSize(*rt, pr);
  if (rt->ownCanvas_ == root) {
    rt->parentRectCache_ = pr;
    rt->parentToCanvas_ = pm;
    rt->SetLaidOut(pr, pm);
  } else {
    rt->Compute(pr, pm);
  }
  // Most nodes pass their parent's state on as it is; a group or a mask copies it.
  const NodeState* st = &in;
  NodeState own;
  if (CanvasGroup* g = rt->group_; g && g->isActiveAndEnabled()) {
    own = in;
    st = &own;
    // Under a parent alpha of 0.5, a group with alpha 0.5 yields 0.25, or 0.5 if it ignores its
    // parents. The inherited clip is kept in both cases, so ignoring parent groups does not escape
    // a mask.
    if (g->ignoreParentGroups) {
      own.alpha = g->alpha;
      own.interactable = g->interactable;
      own.blocks = g->blocksRaycasts;
    } else {
      own.alpha *= g->alpha;
      own.interactable = own.interactable && g->interactable;
      own.blocks = own.blocks && g->blocksRaycasts;
    }
  }
  rt->alpha_ = st->alpha;
  rt->interactable_ = st->interactable;
  rt->blocks_ = st->blocks;
  rt->hasClip_ = st->hasClip;
  rt->clip_ = st->clip;
  rt->canvas_ = root;
  rt->layoutFrame_ = passId_;
  // Runs after the node's own clip was stored above, so a mask limits its descendants but not its
  // own graphic. Nested masks intersect: an inherited clip over x 0 to 500 and a mask over 300 to
  // 800 leave 300 to 500.
  if (rt->mask_ && rt->mask_->isActiveAndEnabled()) {
    if (st != &own) {
      own = in;
      st = &own;
    }
    UIRect b = rt->canvasBounds();
    own.clip = own.hasClip ? own.clip.Intersect(b) : b;
    own.hasClip = true;
  }
  if (group) group->Arrange(*rt);
  // Such a canvas is still laid out in the root's space, with the inherited opacity and clip; only
  // its drawing moves to a separate layer. The name own hides the NodeState above, which st may
  // still point to.
  if (Canvas* own = rt->ownCanvas_; own && own != root && own->overrideSorting && own->isActiveAndEnabled()) {
    order = own->sortingOrder;
    drawRoots_.push_back(DrawRoot{Ref<RectTransform>(rt), order, drawSeq_++});
  }
  for (Transform* t : rt->gameObject()->transform()->children()) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->isDestroyed()) continue;
    if (RectTransform* c = RectOf(go)) LayoutNode(c, rt->rect_, rt->toCanvas_, *st, root, order);
  }
}

// ---------------------------------------------------------------- batching

uint8_t UISystem::ClipSlot(const RectTransform& rt) {
  // Slot 0 means no clip. Other clips go from canvas units with a bottom-left origin to pixels
  // with a top-left one: at scale 0.5 on a 1000-pixel screen, y 200 to 600 becomes top 700, height
  // 200.
  if (!rt.hasClip_) return 0;
  const Canvas& cv = *rt.canvas_;
  const float k = cv.scaleFactor();
  const float H = static_cast<float>(Screen::height);
  const UIRect& c = rt.clip_;
  const UIRect px(c.x * k, H - c.yMax() * k, c.w * k, c.h * k);
  UIDrawBatch* b = &list_.batches.back();
  for (int i = b->clipCount - 1; i >= 1; --i)
    if (b->clips[static_cast<size_t>(i)] == px) return static_cast<uint8_t>(i);
  // Slot 0 is reserved, so a batch holds 31 different clips and the next new one starts another
  // batch, where it takes slot 1.
  if (b->clipCount >= UIDrawBatch::kMaxClips) {
    // A new draw call once the clip table of this one is full.
    b->indexCount = static_cast<uint32_t>(list_.mesh.indices.size()) - b->indexStart;
    UIDrawBatch nb;
    nb.indexStart = static_cast<uint32_t>(list_.mesh.indices.size());
    list_.batches.push_back(nb);
    // The push may have moved the batches, so the pointer is fetched again.
    b = &list_.batches.back();
  }
  b->clips[static_cast<size_t>(b->clipCount)] = px;
  return static_cast<uint8_t>(b->clipCount++);
}

// The clip slot is taken before any geometry is added, because ClipSlot may end the current batch
// at the present index count. Were Populate first, the graphic's indices would fall in the old
// batch while its slot named a clip in the new one.
void UISystem::Emit(Graphic& g, const RectTransform& rt, const Color& modulate) {
  // Built straight into the frame's mesh (its indices count from there), then
  // moved from local space to screen pixels in place.
  const uint8_t slot = ClipSlot(rt);
  UIMesh& mesh = list_.mesh;
  const size_t v0 = mesh.vertices.size(), i0 = mesh.indices.size();
  g.Populate(mesh, modulate);
  if (mesh.indices.size() == i0) return;
  g.drawnFrame_ = passId_;
  const float k = rt.canvas_->scaleFactor();
  const float H = static_cast<float>(Screen::height);
  const Affine2& M = rt.toCanvas_;
  const uint32_t clipBits = static_cast<uint32_t>(slot) << 8;
  int glyphVerts = 0;
  for (size_t i = v0; i < mesh.vertices.size(); ++i) {
    UIVertex& v = mesh.vertices[i];
    const Vec2 c = M.Apply(v.pos);
    // The vertical axis flips here: at scale 0.5 and height 1000, canvas point (100, 300) lands on
    // pixel (50, 850).
    v.pos = Vec2(c.x * k, H - c.y * k);
    // Replaces only the clip byte and keeps mode and weight: 0x00010001 with slot 3 becomes
    // 0x00010301.
    v.params = (v.params & ~0xff00u) | clipBits;
    glyphVerts += (v.params & 0xff) == kUIModeGlyph;
  }
  list_.glyphs += glyphVerts / 4;
}

void UISystem::DrawNode(RectTransform* rt, bool isRoot) {
  if (!isRoot) {
    // This test has to match the one in LayoutNode that pushes a draw root. If they differed, a
    // nested canvas would be drawn twice or not at all.
    Canvas* own = rt->ownCanvas_;
    if (own && own->overrideSorting && own->isActiveAndEnabled() && own != rt->canvas_) return;  // its own layer
  }
  // Ends the whole branch, so descendants of a culled node are neither drawn nor hit.
  if (rt->culled || rt->layoutFrame_ != passId_) return;
  if (Graphic* g = rt->graphic_; g && g->isActiveAndEnabled()) {
    ++stats_.graphics;
    if (emit_ && rt->alpha_ > 0.001f && (!rt->hasClip_ || rt->canvasBounds().Overlaps(rt->clip_))) {
      Color mod = g->stateTint;
      mod.a *= rt->alpha_;
      Emit(*g, *rt, mod);
    }
    // Does not depend on the drawing test above, so a fully transparent graphic can still take
    // presses.
    if (g->raycastTarget && rt->blocks_)
      rays_.push_back(RayEntry{Ref<Graphic>(g), Ref<Canvas>(rt->canvas_), rt->toCanvas_.Inverse(), rt->rect_, rt->hasClip_,
                               rt->clip_});
  }
  for (Transform* t : rt->gameObject()->transform()->children()) {
    GameObject* go = t->gameObject();
    if (!go->activeSelf() || go->isDestroyed()) continue;
    if (RectTransform* c = RectOf(go)) DrawNode(c, false);
  }
}

// ---------------------------------------------------------------- input

Graphic* UISystem::Raycast(Vec2 px) const {
  EnsureRays();
  // The list is in draw order, so walking it backwards meets the top-most graphic first.
  for (size_t i = rays_.size(); i-- > 0;) {
    const RayEntry& e = rays_[i];
    Graphic* g = e.graphic.get();
    Canvas* c = e.canvas.get();
    // Checked again because things may have changed since the list was built; a target disabled
    // since then lets the one beneath it take the hit.
    if (!g || !c || !g->raycastTarget || !g->isActiveAndEnabled()) continue;
    const Vec2 cp = c->ScreenToCanvas(px);
    // The clip is compared in canvas space, but the rectangle in the node's local space, which
    // keeps the test exact for rotated or scaled nodes.
    if (e.hasClip && !e.clip.Contains(cp)) continue;
    if (!e.rect.Contains(e.inverse.Apply(cp))) continue;
    return g;
  }
  return nullptr;
}

GameObject* UISystem::HitObject(Vec2 px, float* scale) const {
  Graphic* g = Raycast(px);
  if (!g) return nullptr;
  if (scale) {
    RectTransform* rt = g->rectTransform();
    *scale = rt && rt->canvas() ? rt->canvas()->scaleFactor() : 1.0f;
  }
  return g->gameObject();
}

bool UISystem::PointerOnUI(int id) const {
  for (const PointerState& p : pointers_)
    if (p.id == id && p.active) return true;
  return false;
}

UISystem::PointerState* UISystem::StateFor(int id, bool create) {
  for (PointerState& p : pointers_)
    if (p.id == id) return &p;
  if (!create) return nullptr;
  // Entries stay after release and are reused by id. Adding one can move the others, so a returned
  // pointer is good only until the next creation.
  pointers_.push_back(PointerState{});
  pointers_.back().id = id;
  return &pointers_.back();
}

void UISystem::FrameBegin() {
  for (const PointerEvent& e : Input::pointerEvents()) {
    switch (e.type) {
      case PointerEvent::Type::Down: OnDown(e); break;
      case PointerEvent::Type::Move: OnMove(e); break;
      case PointerEvent::Type::Up: OnUp(e, false); break;
    }
  }
}

void UISystem::OnDown(const PointerEvent& e) {
  // The cancelled path sends up and end-drag to the old targets but no click, and keeps the last
  // known position.
  if (PointerState* old = StateFor(e.id, false); old && old->active) OnUp(e, true);  // a release we never saw
  float scale = 1;
  GameObject* hit = HitObject(e.pos, &scale);
  // No state is made active, so later moves and the release of this pointer are ignored here as
  // well.
  if (!hit) return;  // the joystick's
  PointerState& p = *StateFor(e.id, true);
  p.active = true;
  // OnMove divides by this, so it must be above zero.
  p.scale = scale > 0 ? scale : 1;
  p.data = PointerEventData{};
  p.data.pointerId = e.id;
  p.data.position = p.data.pressPosition = e.pos;
  p.data.hit = p.data.pressHit = hit;
  p.data.eligibleForClick = true;
  // The nearest object handling down takes the press; only when there is none does the nearest
  // click handler take it. OnUp compares against this object when it decides on a click.
  GameObject* press = FindHandler(hit, kPointerDown);
  if (press)
    Deliver(press, kPointerDown, p.data);
  else
    press = FindHandler(hit, kPointerClick);
  p.press.reset(press);
  // Looked up separately from the press, so a button inside a scroll view can hold the press while
  // the view is the candidate for the drag.
  GameObject* drag = FindHandler(hit, kPointerDrag);
  p.drag.reset(drag);
  if (drag) Deliver(drag, kPointerInitializeDrag, p.data);
}

void UISystem::OnMove(const PointerEvent& e) {
  PointerState* p = StateFor(e.id, false);
  if (!p || !p->active) return;
  p->data.delta = e.pos - p->data.position;
  p->data.position = e.pos;
  p->data.hit = HitObject(e.pos, nullptr);
  GameObject* drag = p->drag.get();
  if (drag && !p->data.dragging) {
    // Pixels are divided by the canvas scale, so the threshold feels alike on all screens: 30
    // pixels at scale 1.5 make 20 units, just enough to start a drag.
    const float moved = glm::length(e.pos - p->data.pressPosition) / p->scale;
    if (moved >= dragThreshold) {
      p->data.dragging = true;
      Deliver(drag, kPointerBeginDrag, p->data);
      // The drag belongs to the list: the pressed button lets go and will not click.
      GameObject* press = p->press.get();
      // When one object takes both press and drag it keeps the press, and may still be clicked on
      // release.
      if (press && press != drag) {
        Deliver(press, kPointerUp, p->data);
        p->press.reset();
        p->data.eligibleForClick = false;
      }
    }
  }
  // Also runs for the move that began the drag. The target is read again because the begin handler
  // may have destroyed it.
  if (p->data.dragging && (drag = p->drag.get())) Deliver(drag, kPointerDrag, p->data);
}

void UISystem::OnUp(const PointerEvent& e, bool cancelled) {
  PointerState* p = StateFor(e.id, false);
  if (!p || !p->active) return;
  if (!cancelled) {
    p->data.delta = e.pos - p->data.position;
    p->data.position = e.pos;
    p->data.hit = HitObject(e.pos, nullptr);
  }
  if (GameObject* press = p->press.get()) {
    // Handlers get up first, then click, then end-drag.
    Deliver(press, kPointerUp, p->data);
    // A click needs the release over the same control that took the press.
    if (!cancelled && p->data.eligibleForClick && press->activeInHierarchy() &&
        FindHandler(p->data.hit, kPointerClick) == press)
      Deliver(press, kPointerClick, p->data);
  }
  // dragging is set together with the begin event, so an end is sent only for a drag that began.
  if (p->data.dragging)
    if (GameObject* drag = p->drag.get()) Deliver(drag, kPointerEndDrag, p->data);
  // Cleared after the handlers have run: they receive p->data by reference, and PointerOnUI still
  // reports the pointer while they do.
  p->active = false;
  p->press.reset();
  p->drag.reset();
  p->data = PointerEventData{};
}

}  // namespace eng
