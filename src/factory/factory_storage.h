#pragma once
// The factory's material storage: carriers walking into its zone throw their
// products in, one per put interval; each stored product is a saved material of
// the factory, piled on the bay in use. It grows bay by bay, each bought with
// gold, and tells the factory whether someone is still unloading.
#include <vector>

#include "core/game_message.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/carry_items.h"

namespace eng {
class Collider;
class GameObject;
}

namespace farm {

class FacilityFactory;
class PlayerBase;
class SignText;
class StorageFactoryLevel;
struct TableAssemlyInfo;

class FactoryStorage : public MaterialReceiver {
 public:
  eng::Ref<SignText> textAmount;                          // "count/capacity"
  std::vector<eng::Ref<StorageFactoryLevel>> levels;      // bay 1 first
  std::vector<eng::Ref<eng::GameObject>> rangeUI;         // drop-zone markers
  eng::Ref<FacilityFactory> factory;
  int linkFactoryIndex = 0;
  int maxAmount = 0;
  std::vector<eng::Ref<ProductItem>> materialAllocList;  // bottom first
  eng::Ref<StorageFactoryLevel> currentLevel;
  std::vector<eng::Ref<PlayerBase>> contactPlayer;

  void Awake() override;
  void OnDestroy() override;

  void Load(FacilityFactory* factory, int index);
  void UpgradeCapacity();
  bool CheckStage(const Stage* stage) const override;
  bool AddMaterial(ProductItem* item, Action finish) override;
  // Sends the recipe's materials from the top of the pile down into the machine
  // at `targetPoint`; the rest close up.
  void GetMaterial(const eng::Vec3& targetPoint, const TableAssemlyInfo& info);
  bool IsIdle() const;
  void CollectPlayerProduct(PlayerBase* carrier);
  void UpgradeStorage(int lv);
  void UpdateUnlockGold(int gold);
  void OnMessage(const GameMessage& message);
  eng::GameObject* GetTutorialTarget() const;

  int count() const { return static_cast<int>(materialAllocList.size()); }
  bool loaded() const { return loaded_; }
  void CollectLevels();

  void OnTriggerEnter(eng::Collider& other) override;
  void OnTriggerExit(eng::Collider& other) override;

 private:
  // The saved level, kept within the bays (an edited record must not reach past them).
  int CapacityLv() const;
  int AmountAt(int lv) const;
  void LayBays(int lv);
  void Relay();
  eng::Vec3 LocalSlot(int index) const;
  void UpdateLabel();
  int listener_ = 0;
  bool loaded_ = false;
};

}  // namespace farm
