#pragma once
// The play layer: the joystick drawn where the thumb is, the pointer to a
// building the player can afford while it is off screen, and the pools of
// small indicators that float over characters and buildings.
#include <string>
#include <vector>

#include "core/scene_singleton.h"
#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"

namespace eng {
class GameObject;
class Image;
class RectTransform;
class Text;
class WorldLabel;
}  // namespace eng

namespace farm {

// An indicator over a world object; the owner takes it from its pool, fills it
// and gives it back.
class UIIndicator : public eng::Component {
 public:
  // Follows `target` at `offset` above it (world units); null stops following.
  void Follow(eng::GameObject* target, const eng::Vec3& offset = eng::Vec3(0, 2.2f, 0));
  void SetWorldPoint(const eng::Vec3& point);
  eng::WorldLabel* label() const;
};

class UIAnimalState : public UIIndicator {
 public:
  eng::Ref<eng::GameObject> hungry, stun;
  void SetHungry();
  void SetStun();
};

class UIStunRecover : public UIIndicator {
 public:
  eng::Ref<eng::Image> gauge;
  void SetGauge(float value);
};

class UIWildAnimalHP : public UIIndicator {
 public:
  eng::Ref<eng::Image> gauge;
  void SetGauge(float value);
};

class UIBearAttack : public UIIndicator {};

class UIFacilityInfo : public UIIndicator {
 public:
  eng::Ref<eng::Image> icon;
  eng::Ref<eng::Text> textDesc;
  // The name, then the language row of `name2` when there is one; the icon `img`.
  void SetInfo(const std::string& name, int name2, const std::string& img);
};

class UIEmoji : public eng::Component {
 public:
  struct EmojiType {
    std::string type;
    std::string image;
  };
  std::vector<EmojiType> type;
  eng::Ref<eng::Image> imageEmoji;
  // Shows the picture of the first entry with `key`; hidden when none matches.
  void SetEmoji(const std::string& key);
};

class UINPCDialog : public UIIndicator {
 public:
  eng::Ref<eng::GameObject> partMsg;
  eng::Ref<eng::Text> textMessage;
  eng::Ref<UIEmoji> partEmoji;
  Action finish;
  eng::Ref<eng::GameObject> linkPos;
  float time = 0;
  float duration = 2.5f;  // seconds a bubble lives

  void SetMessage(int msg, eng::GameObject* link, Action onFinish);
  void SetEmoji(const std::string& key, eng::GameObject* link, Action onFinish);
  void Update() override;

 private:
  bool sized_ = false;  // the label has room for the longest line
};

// The pointer to a raiding wild animal while it is off screen.
class UIWildAnimalAlert : public eng::Component {
 public:
  eng::Ref<eng::GameObject> arrow, ui;
  eng::Ref<eng::GameObject> target;
  void SetTarget(eng::GameObject* t) { target = t; }
  bool IsTarget(const eng::GameObject* t) const { return target.get() == t; }
  void UpdateState();
  void Update() override { UpdateState(); }
};

// Where an off-screen pointer goes for a target at viewport point `v` (x, y in
// 0..1, y down): hidden when on screen, else clamped to the border, with the
// arrow's turn (degrees, counter-clockwise) towards the target.
struct OffScreenPointer {
  bool shown = false;
  eng::Vec2 viewport{0.5f, 0.5f};
  float degrees = 0;
};
OffScreenPointer PlaceOffScreenPointer(eng::Vec3 viewport);

// A pool of indicators that tracks every copy it made, so each one comes back.
template <class T>
class IndicatorPool {
 public:
  eng::Ref<eng::GameObject> templ;
  eng::Ref<eng::RectTransform> parent;
  std::vector<eng::Ref<T>> freeList, useList;

  T* Take();
  void GiveBack(T* item);
  size_t made() const { return made_; }

  // Makes a hidden copy of the template (the builder the play layer sets).
  T* (*make)(eng::RectTransform* parent) = nullptr;

  void Prewarm(int count);

 private:
  size_t made_ = 0;
};

class UIPlay : public eng::Component {
 public:
  IndicatorPool<UIAnimalState> animalStatePool;
  IndicatorPool<UIBearAttack> bearAttackPool;
  IndicatorPool<UIFacilityInfo> facilityInfoPool;
  IndicatorPool<UIWildAnimalAlert> wildAlertPool;
  IndicatorPool<UIWildAnimalHP> wildHpPool;
  IndicatorPool<UIStunRecover> stunRecoverPool;
  IndicatorPool<UINPCDialog> npcDialogPool;
  eng::Ref<eng::GameObject> buildNotice, buildNoticeArrow, moveTutorialUI;
  eng::Ref<eng::GameObject> joystickBase, joystickKnob;

  void Build(eng::RectTransform* root);

  UIAnimalState* AllocAnimalStateUI() { return animalStatePool.Take(); }
  void ReturnAnimalStateUI(UIAnimalState* s) { animalStatePool.GiveBack(s); }
  UIBearAttack* AllocBearAttackUI() { return bearAttackPool.Take(); }
  void ReturnBearAttackUI(UIBearAttack* b) { bearAttackPool.GiveBack(b); }
  UIFacilityInfo* GetFacilityInfo() { return facilityInfoPool.Take(); }
  void ReturnFacilityInfo(UIFacilityInfo* f) { facilityInfoPool.GiveBack(f); }
  UIWildAnimalHP* AllocWildAnimalHPUI() { return wildHpPool.Take(); }
  void ReturnWildAnimalHPUI(UIWildAnimalHP* h) { wildHpPool.GiveBack(h); }
  UIStunRecover* AllocStunRecoverUI() { return stunRecoverPool.Take(); }
  void ReturnStunRecoverUI(UIStunRecover* s) { stunRecoverPool.GiveBack(s); }
  UINPCDialog* AllocNPCDialogUI() { return npcDialogPool.Take(); }
  void ReturnNPCDialogUI(UINPCDialog* d) { npcDialogPool.GiveBack(d); }

  void AddWildAnimal(eng::GameObject* animal);
  void RemoveWildAnimal(eng::GameObject* animal);
  bool wildAlertInUse() const;

  // The facility labels, keyed by the facility's object.
  bool ShowFacilityInfo(eng::GameObject* owner, const std::string& name, int nameId, const std::string& icon,
                        const eng::Vec3& worldPoint);
  void HideFacilityInfo(eng::GameObject* owner);

  // The per-owner indicators of the HUD port.
  void ShowStateBadge(eng::GameObject* owner, int badge);  // 0 gives it back, 1 hungry, 2 stun
  void ShowRecoverGauge(eng::GameObject* owner, float value);
  void ShowRaiderBadge(eng::GameObject* raider, bool show);
  UINPCDialog* ShowSpeech(eng::GameObject* speaker, int textId, const std::string& emoji, Action finish);
  size_t ownedIndicatorCount() const;

  void ShowTutorialUI(bool show);
  void Update() override;

  template <class T>
  struct Owned {
    eng::Ref<eng::GameObject> owner;
    eng::Ref<T> item;
  };

 private:
  std::vector<Owned<UIAnimalState>> badges_;
  std::vector<Owned<UIStunRecover>> gauges_;
  std::vector<Owned<UIBearAttack>> raiderBadges_;
  void UpdateJoystick();
  void UpdateBuildEnableNotice();
  struct FacilityLabel {
    eng::Ref<eng::GameObject> owner;
    eng::Ref<UIFacilityInfo> label;
  };
  std::vector<FacilityLabel> facilityLabels_;
  float tutorialHideAt_ = -1;
};

}  // namespace farm
