// Which node a press reaches, what reaches the joystick, and the press/drag
// rules of buttons, scroll lists, toggles and sliders.
#include "platform/render/null/null_backend.h"
#include "platform/render/render_system.h"
#include "platform/ui/layout_group.h"
#include "platform/ui/scroll_rect.h"
#include "platform/ui/ui_dialog.h"
#include "ui_fixture.h"

namespace uitest {
namespace {

TEST_F(UIFixture, TopMostInteractableTargetTakesThePress) {
  int under = 0, over = 0;
  Button* a = MakeButton("under", Vec2(0), Vec2(300, 300), &under);
  Button* b = MakeButton("over", Vec2(100, 0), Vec2(300, 300), &over);
  Frame();
  const Vec2 overlap = Px(Vec2(540 + 50, 960));
  Tap(overlap);
  EXPECT_EQ(over, 1);  // the later sibling draws on top and takes it
  EXPECT_EQ(under, 0);

  // Sibling order decides, not creation order.
  a->gameObject()->transform()->SetAsLastSibling();
  Frame();
  Tap(overlap);
  EXPECT_EQ(under, 1);
  EXPECT_EQ(over, 1);

  // A hidden node takes nothing.
  a->gameObject()->SetActive(false);
  Frame();
  Tap(overlap);
  EXPECT_EQ(over, 2);
  EXPECT_EQ(ui->Raycast(overlap), b->GetComponent<Graphic>());
}

// A scene that draws nothing builds no mesh, yet its buttons still take taps;
// once it draws again the mesh comes back.
TEST_F(UIFixture, ANonDrawingSceneBuildsNoMeshButStillTakesTaps) {
  RenderSystem* rs = scene.AddSystem(std::make_unique<RenderSystem>(scene, std::make_unique<NullBackend>()));
  int clicks = 0;
  Button* b = MakeButton("button", Vec2(0), Vec2(300, 200), &clicks);
  rs->settings().collect = false;
  Frame();
  EXPECT_TRUE(ui->drawList().mesh.vertices.empty());
  const Vec2 p = Px(Vec2(540, 960));
  EXPECT_EQ(ui->Raycast(p), b->GetComponent<Graphic>());
  Tap(p);
  EXPECT_EQ(clicks, 1);

  rs->settings().collect = true;
  Frame();
  EXPECT_FALSE(ui->drawList().mesh.vertices.empty());
  Tap(p);
  EXPECT_EQ(clicks, 2);
}

// Without batching the hit-test list is built when first read, from the pass's
// rectangles: a node moved since answers where the pass put it, and a canvas
// destroyed since answers nothing instead of being walked.
TEST_F(UIFixture, ANonDrawingSceneHitTestsThePassItLastRan) {
  RenderSystem* rs = scene.AddSystem(std::make_unique<RenderSystem>(scene, std::make_unique<NullBackend>()));
  rs->settings().collect = false;
  int clicks = 0;
  Button* b = MakeButton("button", Vec2(0), Vec2(300, 200), &clicks);
  Frame();
  const Vec2 p = Px(Vec2(540, 960)), q = Px(Vec2(540, 960 + 600));
  b->GetComponent<RectTransform>()->anchoredPosition = Vec2(0, 600);
  EXPECT_EQ(ui->Raycast(p), b->GetComponent<Graphic>());
  EXPECT_EQ(ui->Raycast(q), nullptr);
  Frame();
  EXPECT_EQ(ui->Raycast(p), nullptr);
  EXPECT_EQ(ui->Raycast(q), b->GetComponent<Graphic>());

  Frame();
  DestroyImmediate(canvas);
  canvas = nullptr;
  EXPECT_EQ(ui->Raycast(q), nullptr);
  Frame();
  EXPECT_EQ(clicks, 0);
}

TEST_F(UIFixture, DecorationsWithoutRaycastDoNotBlockButOpaquePanelsDo) {
  int clicks = 0;
  MakeButton("button", Vec2(0), Vec2(300, 200), &clicks);
  RectTransform* deco = Box("deco", Vec2(0), Vec2(300, 200));
  Image* decoImg = deco->gameObject()->AddComponent<Image>();
  decoImg->raycastTarget = false;
  Text* label = Box("label", Vec2(0), Vec2(300, 200))->gameObject()->AddComponent<Text>();
  label->text = "Tap me";  // labels do not take presses by default
  Frame();
  const Vec2 p = Px(Vec2(540, 960));
  Tap(p);
  EXPECT_EQ(clicks, 1);

  // An invisible hit area on top blocks: colour alpha 0 still takes presses.
  decoImg->raycastTarget = true;
  decoImg->color = Color(1, 1, 1, 0);
  Frame();
  Tap(p);
  EXPECT_EQ(clicks, 1);
  Down(p);
  Frame();
  EXPECT_FALSE(Input::pointerSteering());  // claimed by the UI, even with no handler
  Up(p);
  Frame();

  // A canvas group that lets presses through makes the panel transparent to them.
  deco->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  Frame();
  Tap(p);
  EXPECT_EQ(clicks, 2);
}

TEST_F(UIFixture, PressesOnNoNodeSteerTheJoystick) {
  int clicks = 0;
  MakeButton("button", Vec2(0, 600), Vec2(200, 200), &clicks);
  Frame();
  const Vec2 empty = Px(Vec2(540, 300));
  Down(empty);
  Frame();
  EXPECT_TRUE(Input::pointerSteering());
  EXPECT_FALSE(ui->PointerOnUI(0));
  Move(empty + Vec2(0, -80));
  Frame();
  EXPECT_GT(Input::joystick().y, 0.5f);  // up the screen
  Up(empty + Vec2(0, -80));
  Frame();
  EXPECT_FALSE(Input::pointerSteering());

  // A press on the button never steers, however far it then moves.
  const Vec2 onButton = Px(Vec2(540, 960 + 600));
  Down(onButton);
  Frame();
  EXPECT_TRUE(ui->PointerOnUI(0));
  Move(onButton + Vec2(0, 300));
  Frame();
  EXPECT_FALSE(Input::pointerSteering());
  EXPECT_EQ(Input::joystick(), Vec2(0));
  Up(onButton + Vec2(0, 300));
  Frame();
  EXPECT_EQ(clicks, 0);  // released off the button
}

TEST_F(UIFixture, NonInteractableButtonSwallowsThePressWithoutClicking) {
  int under = 0, over = 0;
  MakeButton("under", Vec2(0), Vec2(300, 300), &under);
  Button* top = MakeButton("over", Vec2(0), Vec2(300, 300), &over);
  top->interactable = false;
  Frame();
  Tap(Px(Vec2(540, 960)));
  EXPECT_EQ(over, 0);
  EXPECT_EQ(under, 0);
  EXPECT_FALSE(top->Click());
  // A canvas group can switch a whole panel off too.
  top->interactable = true;
  top->gameObject()->AddComponent<CanvasGroup>()->interactable = false;
  Frame();
  Tap(Px(Vec2(540, 960)));
  EXPECT_EQ(over, 0);
}

TEST_F(UIFixture, PressedLookTintsAndScalesWithoutChangingWhatTheGameSet) {
  Button* b = MakeButton("b", Vec2(0), Vec2(300, 300), nullptr);
  b->transition = Selectable::Transition::ColorTintAndScale;
  Image* img = b->GetComponent<Image>();
  img->color = Color(1, 0.5f, 0.25f);
  Frame();
  Down(Px(Vec2(540, 960)));
  Frame();
  EXPECT_TRUE(b->isPressed());
  EXPECT_NEAR(b->rectTransform()->canvasBounds().w, 300 * b->pressedScale, 0.01f);
  EXPECT_EQ(img->color, Color(1, 0.5f, 0.25f));
  EXPECT_EQ(img->stateTint, b->pressedColor);
  Up(Px(Vec2(540, 960)));
  Frame();
  EXPECT_FALSE(b->isPressed());
  EXPECT_NEAR(b->rectTransform()->canvasBounds().w, 300, 0.01f);
}

// A list of buttons in a masked viewport.
struct ScrollList {
  ScrollRect* scroll;
  RectTransform* content;
  std::vector<int> clicks;
};

class ScrollFixture : public UIFixture {
 protected:
  ScrollList list;
  void SetUp() override {
    UIFixture::SetUp();
    list.clicks.assign(12, 0);
    RectTransform* view = Box("view", Vec2(0), Vec2(600, 800));
    view->gameObject()->AddComponent<Image>()->color = Color(0.2f, 0.2f, 0.2f);
    view->gameObject()->AddComponent<RectMask>();
    list.scroll = view->gameObject()->AddComponent<ScrollRect>();
    list.content = Box("content", Vec2(0), Vec2(0, 0), view);
    list.content->anchorMin = Vec2(0, 1);
    list.content->anchorMax = Vec2(1, 1);
    list.content->pivot = Vec2(0.5f, 1);
    list.content->gameObject()->AddComponent<VerticalLayout>()->fitContent = true;
    list.scroll->content = list.content;
    for (int i = 0; i < 12; ++i) {
      Button* b = MakeButton("row" + std::to_string(i), Vec2(0), Vec2(0, 150), nullptr, list.content);
      int* counter = &list.clicks[static_cast<size_t>(i)];
      b->onClick.AddListener([counter] { ++*counter; });
    }
    Frame(2);
  }
  Vec2 RowCenterPx(int i) {
    return CenterPx(list.content->gameObject()->transform()->GetChild(i)->gameObject()->GetComponent<RectTransform>());
  }
};

TEST_F(ScrollFixture, DragStartingOnAButtonScrollsTheListAndDoesNotClick) {
  EXPECT_NEAR(list.content->rect().h, 12 * 150, 0.01f);
  const Vec2 start = RowCenterPx(3);
  const float y0 = list.content->anchoredPosition.y;
  Drag(start, start + Vec2(0, -200));  // finger up the screen: content moves up
  EXPECT_EQ(list.clicks[3], 0);
  EXPECT_FALSE(list.scroll->dragging());
  // 200 px at half scale is 400 canvas units.
  EXPECT_NEAR(list.content->anchoredPosition.y - y0, 400, 40);
  Frame(120);  // inertia settles
  EXPECT_EQ(list.scroll->velocity(), Vec2(0));
  for (int c : list.clicks) EXPECT_EQ(c, 0);
}

TEST_F(ScrollFixture, TapAndSmallJitterClick) {
  Tap(RowCenterPx(2));
  EXPECT_EQ(list.clicks[2], 1);
  // Less than the drag threshold is still a tap.
  const Vec2 p = RowCenterPx(4);
  Down(p);
  Frame();
  Move(p + Vec2(3, 4));
  Frame();
  Up(p + Vec2(3, 4));
  Frame();
  EXPECT_EQ(list.clicks[4], 1);
  EXPECT_NEAR(list.content->anchoredPosition.y, 0, 0.01f);
}

TEST_F(ScrollFixture, ElasticEndsSpringBackAndMaskHidesRowsFromPresses) {
  const Vec2 start = RowCenterPx(1);
  Drag(start, start + Vec2(0, 300));  // pull down past the top
  EXPECT_LT(list.content->anchoredPosition.y, -1);
  Frame(90);
  EXPECT_NEAR(list.content->anchoredPosition.y, 0, 0.5f);

  // Row 8 is below the viewport: a press where it would be goes through the mask.
  const Vec2 hidden = RowCenterPx(8);
  EXPECT_FALSE(list.scroll->rectTransform()->ContainsScreenPoint(hidden));
  Down(hidden);
  Frame();
  EXPECT_TRUE(Input::pointerSteering());
  Up(hidden);
  Frame();
  EXPECT_EQ(list.clicks[8], 0);
}

TEST_F(ScrollFixture, ClampedListsStopAtTheirEnds) {
  list.scroll->movementType = ScrollRect::MovementType::Clamped;
  const Vec2 start = RowCenterPx(1);
  Down(start);
  Frame();
  for (int i = 1; i <= 5; ++i) {
    Move(start + Vec2(0, 60.0f * i));  // pulling down past the top
    Frame();
    EXPECT_GE(list.content->anchoredPosition.y, -0.01f);
  }
  Up(start + Vec2(0, 300));
  Frame();
  // A hard fling up stops at the bottom end.
  Drag(RowCenterPx(4), RowCenterPx(4) + Vec2(0, -400), 3);
  Frame(120);
  EXPECT_NEAR(list.content->anchoredPosition.y, 12 * 150 - 800, 0.5f);
  EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 0, 1e-3f);
}

TEST_F(ScrollFixture, ScrollToTopAfterRefillLandsOnTheNewTop) {
  list.scroll->SetVerticalNormalizedPosition(0);  // bottom
  Frame();
  EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 0, 1e-3f);
  EXPECT_NEAR(list.content->anchoredPosition.y, 12 * 150 - 800, 0.5f);
  // Add rows and scroll to the top in the same frame: applied after layout.
  for (int i = 0; i < 6; ++i) MakeButton("more" + std::to_string(i), Vec2(0), Vec2(0, 150), nullptr, list.content);
  list.scroll->ScrollToTop();
  EXPECT_NEAR(list.scroll->verticalNormalizedPosition(), 1, 1e-6f);
  Frame();
  EXPECT_NEAR(list.content->anchoredPosition.y, 0, 0.5f);
  list.scroll->SetVerticalNormalizedPosition(0);
  Frame(2);
  EXPECT_NEAR(list.content->anchoredPosition.y, 18 * 150 - 800, 0.5f);
}

TEST_F(UIFixture, ToggleGroupKeepsOneOn) {
  GameObject* groupGo = Node("group")->gameObject();
  ToggleGroup* group = groupGo->AddComponent<ToggleGroup>();
  std::vector<Toggle*> toggles;
  std::vector<int> changes(3, 0);
  for (int i = 0; i < 3; ++i) {
    RectTransform* rt = Box("t" + std::to_string(i), Vec2(-300 + 300 * i, 0), Vec2(200, 200));
    rt->gameObject()->AddComponent<Image>();
    Toggle* t = rt->gameObject()->AddComponent<Toggle>();
    Image* check = Box("check", Vec2(0), Vec2(80, 80), rt)->gameObject()->AddComponent<Image>();
    check->raycastTarget = false;
    t->graphic = check;
    t->SetGroup(group);
    t->onValueChanged.AddListener([&changes, i](bool) { ++changes[static_cast<size_t>(i)]; });
    toggles.push_back(t);
  }
  toggles[0]->SetIsOn(true);
  Frame();
  Tap(CenterPx(toggles[2]->rectTransform()));
  EXPECT_FALSE(toggles[0]->isOn());
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_EQ(group->ActiveToggle(), toggles[2]);
  EXPECT_FALSE(toggles[0]->graphic->enabled());  // the check mark follows
  EXPECT_TRUE(toggles[2]->graphic->enabled());
  // Tapping the one that is on keeps it on.
  Tap(CenterPx(toggles[2]->rectTransform()));
  EXPECT_TRUE(toggles[2]->isOn());
  EXPECT_EQ(changes, (std::vector<int>{2, 0, 1}));
}

TEST_F(UIFixture, SliderFollowsTheFingerInsideItsRange) {
  RectTransform* rt = Box("slider", Vec2(0), Vec2(800, 80));
  rt->gameObject()->AddComponent<Image>();
  Slider* s = rt->gameObject()->AddComponent<Slider>();
  s->minValue = 10;
  s->maxValue = 20;
  RectTransform* fill = Node("fill", rt);
  fill->Stretch();
  s->fillRect = fill;
  float last = -1;
  s->onValueChanged.AddListener([&last](float v) { last = v; });
  Frame();
  const UIRect b = rt->screenBounds();
  Drag(Vec2(b.x + b.w * 0.25f, b.center().y), Vec2(b.x + b.w * 0.75f, b.center().y + 200));
  EXPECT_NEAR(s->value(), 17.5f, 0.05f);
  EXPECT_NEAR(last, 17.5f, 0.05f);
  Frame();
  EXPECT_NEAR(fill->canvasBounds().w, 800 * 0.75f, 1);
  s->SetValue(99);
  EXPECT_EQ(s->value(), 20);
}

TEST_F(UIFixture, DialogBlocksEverythingBelowAndCallsBackOnce) {
  int below = 0, confirmed = 0, cancelled = 0;
  MakeButton("below", Vec2(0), Vec2(1080, 1920), &below);
  UIDialog::Options o;
  o.title = "Exit?";
  o.message = "Do you want to exit the game?";
  o.onConfirm = [&] { ++confirmed; };
  o.onCancel = [&] { ++cancelled; };
  UIDialog* d = UIDialog::Open(scene, o);
  Frame();
  EXPECT_EQ(UIDialog::Current(scene), d);
  EXPECT_EQ(d->titleText()->text, "Exit?");
  Tap(Px(Vec2(100, 100)));  // outside the panel, on the dim cover
  EXPECT_EQ(below, 0);
  Tap(CenterPx(d->cancelButton()->rectTransform()));
  EXPECT_EQ(cancelled, 1);
  EXPECT_EQ(confirmed, 0);
  EXPECT_EQ(UIDialog::Current(scene), nullptr);
  Frame();
  Tap(Px(Vec2(100, 100)));
  EXPECT_EQ(below, 1);
}

TEST_F(UIFixture, OverrideSortingDrawsANestedCanvasAboveLaterSiblings) {
  int popup = 0, hud = 0;
  RectTransform* layer = Node("popups");
  Canvas* nested = layer->gameObject()->AddComponent<Canvas>();
  nested->overrideSorting = true;
  nested->sortingOrder = 10;
  MakeButton("popup", Vec2(0), Vec2(400, 400), &popup, layer);
  MakeButton("hud", Vec2(0), Vec2(400, 400), &hud);  // later in the hierarchy
  Frame();
  Tap(Px(Vec2(540, 960)));
  EXPECT_EQ(popup, 1);
  EXPECT_EQ(hud, 0);
}

}  // namespace
}  // namespace uitest

namespace uitest {
namespace {

TEST(UIEventList, ListenersMayChangeTheListWhileItRuns) {
  UIEvent<> e;
  std::vector<std::string> log;
  int self = 0;
  self = e.AddListener([&] {
    log.push_back("once");
    e.RemoveListener(self);
    e.AddListener([&] { log.push_back("added"); });
  });
  e.AddListener([&] { log.push_back("second"); });
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"once", "second"}));  // the new one waits for the next call
  log.clear();
  e.Invoke();
  EXPECT_EQ(log, (std::vector<std::string>{"second", "added"}));
  EXPECT_EQ(e.listenerCount(), 2u);
}

}  // namespace
}  // namespace uitest
