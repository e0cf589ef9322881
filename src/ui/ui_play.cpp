#include "ui/ui_play.h"

#include <algorithm>
#include <cmath>

#include "core/common_func.h"
#include "data/table_data_manager.h"
#include "data/ui_localize.h"
#include "platform/core/game_object.h"
#include "platform/crypto/utf8.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/time/time.h"
#include "platform/ui/image.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui/world_label.h"
#include "progression/npc_dialog_manager.h"
#include "stage/stage_manager.h"
#include "ui/ui_front.h"
#include "ui/ui_manager.h"
#include "ui/ui_sale_ready_list.h"
#include "ui/ui_widgets.h"

namespace farm {

using eng::Color;
using eng::Vec2;
using eng::Vec3;

namespace {

// A hidden indicator node that follows a world point.
template <class T>
T* Indicator(eng::RectTransform* parent, const char* name, Vec2 size) {
  eng::RectTransform* rt = eng::NewUINode(*parent->gameObject()->scene(), name, parent);
  rt->sizeDelta = size;
  rt->pivot = Vec2(0.5f, 0);
  auto* wl = rt->gameObject()->AddComponent<eng::WorldLabel>();
  wl->viaMainCamera = true;  // projected again only when the camera or the point moved
  T* t = rt->gameObject()->AddComponent<T>();
  rt->gameObject()->SetActive(false);
  return t;
}

eng::Image* Gauge(eng::RectTransform* rt, Color fill) {
  ui::Img(rt, "Back", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(130, 26), "panel", Color(0, 0, 0, 0.6f))->raycastTarget = false;
  eng::Image* g = ui::Img(rt, "Fill", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(122, 18), "", fill);
  g->type = eng::Image::Type::Filled;
  g->raycastTarget = false;
  return g;
}

UIAnimalState* MakeAnimalState(eng::RectTransform* p) {
  auto* s = Indicator<UIAnimalState>(p, "AnimalState", Vec2(90, 90));
  eng::RectTransform* rt = ui::Rect(s->gameObject());
  eng::Image* h = ui::Img(rt, "Hungry", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(90, 90), "feed");
  h->raycastTarget = false;
  eng::Image* st = ui::Img(rt, "Stun", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(90, 90), "star", Color::Hex(0xffe14d));
  st->raycastTarget = false;
  s->hungry = h->gameObject();
  s->stun = st->gameObject();
  return s;
}

UIBearAttack* MakeBearAttack(eng::RectTransform* p) {
  auto* b = Indicator<UIBearAttack>(p, "BearAttack", Vec2(100, 100));
  ui::Img(ui::Rect(b->gameObject()), "Mark", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(100, 100), "emoji_angry")->raycastTarget =
      false;
  return b;
}

UIStunRecover* MakeStunRecover(eng::RectTransform* p) {
  auto* s = Indicator<UIStunRecover>(p, "StunRecover", Vec2(130, 26));
  s->gauge = Gauge(ui::Rect(s->gameObject()), Color::Hex(0x7ed957));
  return s;
}

UIWildAnimalHP* MakeWildHp(eng::RectTransform* p) {
  auto* s = Indicator<UIWildAnimalHP>(p, "WildAnimalHP", Vec2(130, 26));
  s->gauge = Gauge(ui::Rect(s->gameObject()), Color::Hex(0xe5533d));
  return s;
}

UIFacilityInfo* MakeFacilityInfo(eng::RectTransform* p) {
  auto* f = Indicator<UIFacilityInfo>(p, "FacilityInfo", Vec2(420, 90));
  eng::RectTransform* rt = ui::Rect(f->gameObject());
  eng::Image* bg = ui::Img(rt, "Back", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(420, 90), "panel", Color(1, 1, 1, 0.85f));
  bg->raycastTarget = false;
  eng::Image* icon = ui::Img(rt, "Icon", Vec2(0, 0.5f), Vec2(50, 0), Vec2(76, 76), "");
  icon->raycastTarget = false;
  eng::Text* t = ui::Label(rt, "Name", Vec2(0.5f, 0.5f), Vec2(40, 0), Vec2(320, 80), 38);
  t->color = Color::Hex(0x2b2b2b);
  t->bold = true;
  t->gameObject()->AddComponent<UILocalize>();
  f->icon = icon;
  f->textDesc = t;
  return f;
}

UIWildAnimalAlert* MakeWildAlert(eng::RectTransform* p) {
  eng::RectTransform* rt = eng::NewUINode(*p->gameObject()->scene(), "WildAnimalAlert", p);
  rt->Stretch();
  auto* a = rt->gameObject()->AddComponent<UIWildAnimalAlert>();
  eng::Image* pointer = ui::Img(rt, "Pointer", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(130, 130), "circle", Color::Hex(0xe5533d));
  pointer->raycastTarget = false;
  eng::RectTransform* pr = ui::Rect(pointer->gameObject());
  ui::Img(pr, "Face", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(90, 90), "emoji_angry")->raycastTarget = false;
  eng::Image* arrow = ui::Img(pr, "Arrow", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(200, 200), "arrow", Color::Hex(0xe5533d));
  arrow->raycastTarget = false;
  a->ui = pointer->gameObject();
  a->arrow = arrow->gameObject();
  pointer->gameObject()->SetActive(false);
  rt->gameObject()->SetActive(false);
  return a;
}

// A bubble's label is sized for the longest line any speaker can say, in any
// language, so the pooled bubbles never grow their buffers in play. False
// while the tables are not loaded yet.
bool ReserveForLongestLine(eng::Text& t) {
  const TableDataManager* tdm = TableDataManager::Find();
  if (!tdm || tdm->npcDialogRows().empty()) return false;
  size_t bytes = 0, chars = 0;
  auto fit = [&](const std::string& line) {
    bytes = std::max(bytes, line.size());
    chars = std::max(chars, eng::Utf8CodePointCount(line));
  };
  for (const NPCDialogInfo& row : tdm->npcDialogRows()) {
    fit(row.Dialog);
    for (LanguageType lang : {LanguageType::KOR, LanguageType::ENG})
      if (const LocalizeInfo* info = tdm->GetLanguageText(row.DialogLocalize, lang)) fit(info->text);
  }
  t.Reserve(bytes, chars);
  return true;
}

UINPCDialog* MakeNpcDialog(eng::RectTransform* p) {
  auto* d = Indicator<UINPCDialog>(p, "NPCDialog", Vec2(340, 130));
  d->label()->keepInsideParent = true;  // a customer at the screen's edge still says it in full
  d->label()->insideInset = eng::Vec4(0, 0, 0, UIFront::kTopBand);  // and not under the HUD's counters
  eng::RectTransform* rt = ui::Rect(d->gameObject());
  eng::Image* bubble = ui::Img(rt, "Msg", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(340, 120), "panel", Color(1, 1, 1, 0.95f));
  bubble->raycastTarget = false;
  eng::Text* t = ui::Label(ui::Rect(bubble->gameObject()), "Text", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(310, 110), 34);
  t->color = Color::Hex(0x2b2b2b);
  t->gameObject()->AddComponent<UILocalize>();
  d->partMsg = bubble->gameObject();
  d->textMessage = t;
  eng::RectTransform* er = ui::Node(rt, "Emoji", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(120, 120));
  ui::Img(er, "Back", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(120, 120), "circle", Color(1, 1, 1, 0.95f))->raycastTarget = false;
  eng::Image* face = ui::Img(er, "Face", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(96, 96), "");
  face->raycastTarget = false;
  auto* emoji = er->gameObject()->AddComponent<UIEmoji>();
  emoji->imageEmoji = face;
  for (const char* key : {"smile", "laugh", "love", "sad", "angry", "surprise", "music"})
    emoji->type.push_back({key, std::string("emoji_") + key});
  d->partEmoji = emoji;
  return d;
}

}  // namespace

// ---- indicators ----

void UIIndicator::Follow(eng::GameObject* target, const Vec3& offset) {
  if (eng::WorldLabel* l = label()) {
    l->target = target;
    l->worldOffset = offset;
  }
}

void UIIndicator::SetWorldPoint(const Vec3& point) {
  if (eng::WorldLabel* l = label()) {
    l->target = nullptr;
    l->worldOffset = Vec3(0);
    l->worldPoint = point;
  }
}

eng::WorldLabel* UIIndicator::label() const { return GetComponent<eng::WorldLabel>(); }

void UIAnimalState::SetHungry() {
  ui::Show(hungry.get(), true);
  ui::Show(stun.get(), false);
}

void UIAnimalState::SetStun() {
  ui::Show(hungry.get(), false);
  ui::Show(stun.get(), true);
}

void UIStunRecover::SetGauge(float value) {
  if (eng::Image* g = gauge.get()) g->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

void UIWildAnimalHP::SetGauge(float value) {
  if (eng::Image* g = gauge.get()) g->fillAmount = std::clamp(value, 0.0f, 1.0f);
}

namespace {
// The table names a picture per facility; ours are drawn under the game's icon names.
std::string FacilitySprite(const std::string& img) {
  static const std::pair<const char*, const char*> kMap[] = {
      {"Icon_StartGold", "coin"},       {"Icon_HenHouse", "chicken"},    {"Icon_CowBarn", "cow"},
      {"Icon_PigPen", "pig"},           {"Icon_SheepPen", "sheep"},      {"Icon_Barn", "feed"},
      {"Icon_Factory", "bread"},        {"Icon_DeliveryFactory", "cheese"}, {"Icon_UpgradeCenter", "star"},
      {"Icon_KeeperCenter", "feed"},    {"Icon_GathererCenter", "egg"},  {"Icon_MissionBoard", "mission"},
      {"Icon_Gate", "lock"},            {"Icon_GoatPen", "milk"},        {"Icon_LlamaPen", "wool"},
      {"Icon_BullRanch", "cow"},        {"Icon_DuckPond", "egg"},        {"Icon_RabbitHutch", "heart"},
      {"Icon_OstrichPen", "egg"}};
  for (const auto& [from, to] : kMap)
    if (img == from) return to;
  return img;
}
}  // namespace

void UIFacilityInfo::SetInfo(const std::string& name, int name2, const std::string& img) {
  if (eng::Text* t = textDesc.get()) {
    t->text = name;
    if (auto* loc = t->GetComponent<UILocalize>()) loc->SetText(name2);
  }
  if (eng::Image* i = icon.get()) {
    i->sprite = FacilitySprite(img);
    ui::Show(i->gameObject(), !img.empty());
  }
}

void UIEmoji::SetEmoji(const std::string& key) {
  gameObject()->SetActive(false);
  for (const EmojiType& e : type) {
    if (e.type != key) continue;
    if (eng::Image* i = imageEmoji.get()) i->sprite = e.image;
    gameObject()->SetActive(true);
    return;
  }
}

void UINPCDialog::SetMessage(int msg, eng::GameObject* link, Action onFinish) {
  ui::Show(partMsg.get(), true);
  if (UIEmoji* e = partEmoji.get()) e->gameObject()->SetActive(false);
  if (eng::Text* t = textMessage.get()) {
    // The bubbles are made before the tables load: sized at their first line.
    if (!sized_) sized_ = ReserveForLongestLine(*t);
    if (auto* loc = t->GetComponent<UILocalize>()) loc->SetText(msg);
  }
  linkPos = link;
  Follow(link, Vec3(0, 2.6f, 0));
  finish = std::move(onFinish);
  time = duration;
  gameObject()->SetActive(true);
}

void UINPCDialog::SetEmoji(const std::string& key, eng::GameObject* link, Action onFinish) {
  ui::Show(partMsg.get(), false);
  if (UIEmoji* e = partEmoji.get()) e->SetEmoji(key);
  linkPos = link;
  Follow(link, Vec3(0, 2.6f, 0));
  finish = std::move(onFinish);
  time = duration;
  gameObject()->SetActive(true);
}

void UINPCDialog::Update() {
  time -= eng::Time::deltaTime;
  // A bubble whose speaker is gone goes back at once, never following a dead object.
  if (time > 0 && linkPos) return;
  Action done = std::move(finish);
  finish = nullptr;
  linkPos = nullptr;
  Follow(nullptr);
  UIManager* m = UIManager::Find();
  if (m && m->GetPlayUI())
    m->GetPlayUI()->ReturnNPCDialogUI(this);
  else
    gameObject()->SetActive(false);
  if (done) done();
}

OffScreenPointer PlaceOffScreenPointer(Vec3 v) {
  OffScreenPointer p;
  // Behind the camera the projection mirrors: flip it so the pointer still points the right way.
  if (v.z < 0) {
    v.x = 1 - v.x;
    v.y = 1 - v.y;
  }
  if (v.z >= 0 && v.x > 0.02f && v.x < 0.98f && v.y > 0.02f && v.y < 0.98f) return p;
  p.shown = true;
  p.viewport = Vec2(std::clamp(v.x, 0.09f, 0.91f), std::clamp(v.y, 0.05f, 0.95f));
  // Up the screen is y falling in viewport terms.
  p.degrees = CommonFunc::GetDegreeAxisZ(Vec3(v.x - 0.5f, 0.5f - v.y, 0));
  return p;
}

void UIWildAnimalAlert::UpdateState() {
  eng::GameObject* t = target.get();
  eng::Camera* cam = eng::Camera::main();
  if (!t || !cam) return;
  OffScreenPointer p = PlaceOffScreenPointer(cam->WorldToViewportPoint(t->transform()->position()));
  eng::GameObject* u = ui.get();
  ui::Show(u, p.shown);
  if (!p.shown || !u) return;
  eng::RectTransform* rt = ui::Rect(u);
  rt->SetAnchors(Vec2(p.viewport.x, 1 - p.viewport.y), Vec2(p.viewport.x, 1 - p.viewport.y));
  rt->anchoredPosition = Vec2(0);
  if (eng::GameObject* a = arrow.get()) a->transform()->setLocalEulerAngles(Vec3(0, 0, p.degrees));
}

}  // namespace farm

namespace farm {

// ---- pools ----

template <class T>
void IndicatorPool<T>::Prewarm(int count) {
  for (int i = 0; i < count; ++i)
    if (T* t = make(parent.get())) {
      ++made_;
      freeList.push_back(t);
    }
}

template <class T>
T* IndicatorPool<T>::Take() {
  T* item = nullptr;
  while (!freeList.empty() && !item) {
    item = freeList.front().get();
    freeList.erase(freeList.begin());
  }
  if (!item) {
    // An empty pool grows; the copy is tracked like the others so it comes back.
    if (!make || !parent) return nullptr;
    item = make(parent.get());
    ++made_;
  }
  useList.push_back(item);
  return item;
}

template <class T>
void IndicatorPool<T>::GiveBack(T* item) {
  for (size_t i = 0; i < useList.size(); ++i) {
    if (useList[i].get() != item) continue;
    useList.erase(useList.begin() + static_cast<std::ptrdiff_t>(i));
    item->gameObject()->SetActive(false);
    freeList.push_back(item);
    return;
  }
}

template class IndicatorPool<UIAnimalState>;
template class IndicatorPool<UIBearAttack>;
template class IndicatorPool<UIFacilityInfo>;
template class IndicatorPool<UIWildAnimalAlert>;
template class IndicatorPool<UIWildAnimalHP>;
template class IndicatorPool<UIStunRecover>;
template class IndicatorPool<UINPCDialog>;

// ---- the play layer ----

void UIPlay::Build(eng::RectTransform* root) {
  eng::Scene& scene = *root->gameObject()->scene();
  eng::RectTransform* indicators = eng::NewUINode(scene, "Indicators", root);
  indicators->Stretch();
  eng::RectTransform* bubbles = eng::NewUINode(scene, "NPCDialogBase", root);
  bubbles->Stretch();
  auto setup = [](auto& pool, eng::RectTransform* parent, auto make, int count) {
    pool.parent = parent;
    pool.make = make;
    pool.Prewarm(count);
  };
  setup(animalStatePool, indicators, &MakeAnimalState, 20);
  setup(bearAttackPool, indicators, &MakeBearAttack, 2);
  setup(facilityInfoPool, indicators, &MakeFacilityInfo, 6);
  setup(wildHpPool, indicators, &MakeWildHp, 6);
  setup(stunRecoverPool, indicators, &MakeStunRecover, 6);
  setup(npcDialogPool, bubbles, &MakeNpcDialog, 20);
  setup(wildAlertPool, root, &MakeWildAlert, 6);

  BuildSaleReadyList(root);

  // Build pointer: an arrow at the screen edge towards the building to buy.
  eng::Image* notice = ui::Img(root, "BuildNotice", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(130, 130), "circle", Color::Hex(0xfff3c4));
  notice->raycastTarget = false;
  eng::RectTransform* nr = ui::Rect(notice->gameObject());
  ui::Img(nr, "Coin", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(80, 80), "coin")->raycastTarget = false;
  eng::Image* arrow = ui::Img(nr, "Arrow", Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(210, 210), "arrow", Color::Hex(0xf5a623));
  arrow->raycastTarget = false;
  buildNotice = notice->gameObject();
  buildNoticeArrow = arrow->gameObject();
  notice->gameObject()->SetActive(false);

  // The floating stick, drawn under the thumb.
  eng::Image* base = ui::Img(root, "JoystickBase", Vec2(0, 0), Vec2(0, 0), Vec2(300, 300), "ring", Color(1, 1, 1, 0.55f));
  base->raycastTarget = false;
  eng::Image* knob = ui::Img(root, "JoystickKnob", Vec2(0, 0), Vec2(0, 0), Vec2(140, 140), "circle", Color(1, 1, 1, 0.75f));
  knob->raycastTarget = false;
  joystickBase = base->gameObject();
  joystickKnob = knob->gameObject();
  base->gameObject()->SetActive(false);
  knob->gameObject()->SetActive(false);

  eng::Image* hint = ui::Img(root, "MoveHint", Vec2(0.5f, 0.3f), Vec2(0, 0), Vec2(160, 160), "circle", Color(1, 1, 1, 0.6f));
  hint->raycastTarget = false;
  moveTutorialUI = hint->gameObject();
  hint->gameObject()->SetActive(false);
}

void UIPlay::AddWildAnimal(eng::GameObject* animal) {
  UIWildAnimalAlert* a = wildAlertPool.Take();
  if (!a) return;
  a->gameObject()->SetActive(true);
  a->SetTarget(animal);
}

void UIPlay::RemoveWildAnimal(eng::GameObject* animal) {
  for (const auto& ref : wildAlertPool.useList) {
    UIWildAnimalAlert* a = ref.get();
    if (!a || !a->IsTarget(animal)) continue;
    a->SetTarget(nullptr);
    ui::Show(a->ui.get(), false);
    wildAlertPool.GiveBack(a);
    return;
  }
}

bool UIPlay::wildAlertInUse() const { return !wildAlertPool.useList.empty(); }

bool UIPlay::ShowFacilityInfo(eng::GameObject* owner, const std::string& name, int nameId, const std::string& icon,
                              const Vec3& worldPoint) {
  UIFacilityInfo* label = nullptr;
  for (const FacilityLabel& l : facilityLabels_)
    if (l.owner.get() == owner) label = l.label.get();
  if (!label) {
    label = facilityInfoPool.Take();
    if (!label) return false;
    facilityLabels_.push_back({owner, label});
  }
  label->SetInfo(name, nameId, icon);
  label->SetWorldPoint(worldPoint);
  label->gameObject()->SetActive(true);
  return true;
}

void UIPlay::HideFacilityInfo(eng::GameObject* owner) {
  for (size_t i = 0; i < facilityLabels_.size(); ++i) {
    if (facilityLabels_[i].owner.get() != owner) continue;
    if (UIFacilityInfo* l = facilityLabels_[i].label.get()) facilityInfoPool.GiveBack(l);
    facilityLabels_.erase(facilityLabels_.begin() + static_cast<std::ptrdiff_t>(i));
    return;
  }
}

namespace {
template <class T>
T* FindOwned(std::vector<UIPlay::Owned<T>>& list, eng::GameObject* owner) {
  for (auto& o : list)
    if (o.owner.get() == owner) return o.item.get();
  return nullptr;
}

// Gives back the items of owners that asked (`owner`) or are gone (null owner).
template <class T>
void ReleaseOwned(std::vector<UIPlay::Owned<T>>& list, IndicatorPool<T>& pool, eng::GameObject* owner) {
  for (size_t i = list.size(); i-- > 0;) {
    eng::GameObject* o = list[i].owner.get();
    if (owner ? o != owner : o != nullptr) continue;
    if (T* item = list[i].item.get()) pool.GiveBack(item);
    list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
  }
}
}  // namespace

void UIPlay::ShowStateBadge(eng::GameObject* owner, int badge) {
  if (!owner) return;
  if (badge == 0) {
    ReleaseOwned(badges_, animalStatePool, owner);
    return;
  }
  UIAnimalState* s = FindOwned(badges_, owner);
  if (!s) {
    s = animalStatePool.Take();
    if (!s) return;
    badges_.push_back({owner, s});
    s->Follow(owner, Vec3(0, 2.4f, 0));
  }
  if (badge == 1) s->SetHungry();
  else s->SetStun();
  s->gameObject()->SetActive(true);
}

void UIPlay::ShowRecoverGauge(eng::GameObject* owner, float value) {
  if (!owner) return;
  if (value < 0) {
    ReleaseOwned(gauges_, stunRecoverPool, owner);
    return;
  }
  UIStunRecover* g = FindOwned(gauges_, owner);
  if (!g) {
    g = stunRecoverPool.Take();
    if (!g) return;
    gauges_.push_back({owner, g});
    g->Follow(owner, Vec3(0, 2.0f, 0));
  }
  g->SetGauge(value);
  g->gameObject()->SetActive(true);
}

void UIPlay::ShowRaiderBadge(eng::GameObject* raider, bool show) {
  if (!raider) return;
  if (!show) {
    ReleaseOwned(raiderBadges_, bearAttackPool, raider);
    return;
  }
  if (FindOwned(raiderBadges_, raider)) return;
  UIBearAttack* b = bearAttackPool.Take();
  if (!b) return;
  raiderBadges_.push_back({raider, b});
  b->Follow(raider, Vec3(0, 2.8f, 0));
  b->gameObject()->SetActive(true);
}

UINPCDialog* UIPlay::ShowSpeech(eng::GameObject* speaker, int textId, const std::string& emoji, Action finish) {
  UINPCDialog* d = npcDialogPool.Take();
  if (!d) return nullptr;
  if (const NPCDialogManager* m = NPCDialogManager::Find()) d->duration = m->duration;
  if (emoji.empty())
    d->SetMessage(textId, speaker, std::move(finish));
  else
    d->SetEmoji(emoji, speaker, std::move(finish));
  return d;
}

size_t UIPlay::ownedIndicatorCount() const { return badges_.size() + gauges_.size() + raiderBadges_.size(); }

void UIPlay::ShowTutorialUI(bool show) {
  ui::Show(moveTutorialUI.get(), show);
  tutorialHideAt_ = show ? static_cast<float>(eng::Time::time) + 2.0f : -1;
}

void UIPlay::UpdateJoystick() {
  const bool on = eng::Input::joystickActive() && eng::Input::joystickKnob() != eng::Input::joystickOrigin();
  eng::GameObject* base = joystickBase.get();
  eng::GameObject* knob = joystickKnob.get();
  ui::Show(base, on);
  ui::Show(knob, on);
  if (!on || !base || !knob) return;
  // The knob stays on the ring however far the thumb goes.
  const Vec2 origin = eng::Input::joystickOrigin();
  Vec2 d = eng::Input::joystickKnob() - origin;
  const float len = std::sqrt(d.x * d.x + d.y * d.y), radius = eng::Input::joystickRadius();
  if (len > radius && len > 0) d *= radius / len;
  ui::Rect(base)->SetScreenPosition(origin);
  ui::Rect(knob)->SetScreenPosition(origin + d);
}

void UIPlay::UpdateBuildEnableNotice() {
  eng::GameObject* notice = buildNotice.get();
  if (!notice) return;
  StageManager* sm = StageManager::Find();
  eng::GameObject* target = sm ? sm->buildEnableTarget() : nullptr;
  eng::Camera* cam = eng::Camera::main();
  if (!target || !cam || wildAlertInUse()) {
    ui::Show(notice, false);
    return;
  }
  OffScreenPointer p = PlaceOffScreenPointer(cam->WorldToViewportPoint(target->transform()->position()));
  ui::Show(notice, p.shown);
  if (!p.shown) return;
  eng::RectTransform* rt = ui::Rect(notice);
  rt->SetAnchors(Vec2(p.viewport.x, 1 - p.viewport.y), Vec2(p.viewport.x, 1 - p.viewport.y));
  rt->anchoredPosition = Vec2(0);
  if (eng::GameObject* a = buildNoticeArrow.get()) a->transform()->setLocalEulerAngles(Vec3(0, 0, p.degrees));
}

void UIPlay::Update() {
  UpdateJoystick();
  UpdateBuildEnableNotice();
  if (tutorialHideAt_ >= 0 && eng::Time::time >= tutorialHideAt_) ShowTutorialUI(false);
  // Indicators of owners that are gone go back to their pools.
  ReleaseOwned(badges_, animalStatePool, nullptr);
  ReleaseOwned(gauges_, stunRecoverPool, nullptr);
  ReleaseOwned(raiderBadges_, bearAttackPool, nullptr);
  for (size_t i = wildAlertPool.useList.size(); i-- > 0;)
    if (UIWildAnimalAlert* a = wildAlertPool.useList[i].get(); a && !a->target) {
      ui::Show(a->ui.get(), false);
      wildAlertPool.GiveBack(a);
    }
  // Labels of facilities that are gone go back to the pool.
  for (size_t i = facilityLabels_.size(); i-- > 0;)
    if (!facilityLabels_[i].owner) {
      if (UIFacilityInfo* l = facilityLabels_[i].label.get()) facilityInfoPool.GiveBack(l);
      facilityLabels_.erase(facilityLabels_.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

}  // namespace farm
