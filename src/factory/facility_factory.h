#pragma once
// The factory: a facility bought with gold that turns the materials in its
// storage into goods. Every 0.2 s it starts the most valuable recipe whose
// materials are in stock (one run of each recipe at a time), counts running
// recipes down in whole seconds (saved, so a restart resumes them) and puts
// the goods on its counter (`FactoryInventory`), which sells them.
#include <vector>

#include "core/game_message.h"
#include "core/scene_singleton.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/facility.h"

namespace eng {
class GameObject;
}

namespace farm {

class FactoryActivation;
class FactoryConveyor;
class FactoryStorage;
class Product;
class SignText;
class StackInfoNormal;
struct TableAssemlyInfo;

// The next purchase of the factory's panel: its price, the level (or count)
// now and the value it stands for now; not available at the top.
struct FactoryOffer {
  bool available = false;
  int price = 0;
  int level = 0;
  int value = 0;
};

struct FactoryAssemblyInfo {
  int assemblyIndex = 0;
  float remainTime = 0;
};

class FacilityFactory;

// The factory's outlet and sale counter; the stores derive from it.
class FactoryInventory : public eng::Component {
 public:
  static constexpr int kMaxText = 10030;
  eng::Ref<SignText> textAmount;      // "MAX" when full
  eng::Ref<eng::GameObject> sellPoint;  // where the seller stands
  eng::Ref<StackInfoNormal> stackInfo;      // slots of the goods pile
  eng::Ref<eng::GameObject> circleGauge;  // sale gauge ring, scaled as it drains
  eng::Ref<eng::GameObject> bell;
  eng::Ref<eng::GameObject> goldThrowArea;  // where payments land (its scale is the area)
  int showSellUIAmount = 20;
  eng::Ref<eng::GameObject> sellAlert;  // the pulsing "sell" marker
  eng::Ref<SignText> textGoldAmount;    // sale value of the goods on it
  eng::Ref<FacilityFactory> factory;
  int linkFactoryIndex = 0;
  int maxAmount = 0;
  std::vector<eng::Ref<Product>> assembleCompleteList;  // made, waiting to fly on
  std::vector<eng::Ref<Product>> productAllocList;      // on the counter, slot order
  int currentSlotIndex = 0;
  bool isSell = false, contact = false;
  float contactTime = 0;
  int64_t totalPrice = 0;
  float gaugeArc = 360;  // the gauge's arc in degrees (full when idle)

  void OnDestroy() override;
  virtual void Load(FacilityFactory* factory, int index);
  bool IsCreateEnable() const { return goodsCount() < maxAmount; }
  // Goods on the counter plus those on their way to it (the belt's too).
  int goodsCount() const {
    return static_cast<int>(productAllocList.size() + assembleCompleteList.size()) + flying_ + arriving_;
  }
  void CreateProduct(int productIndex, int amount, const eng::Vec3& pos);
  // A good set off along the belt; it reaches the counter with AddProduct.
  void ExpectProduct() { ++arriving_; }
  // A good that came along the belt joins the counter's queue.
  void AddProduct(Product* product);
  Stage* GetStage() const;
  virtual void OpenPopup() {}
  virtual void ClosePopup() {}
  virtual void AddProductComplete() {}
  bool loaded() const { return loaded_; }
  eng::Vec3 RandomGoldPoint() const;
  // The farmer's bell pose: held still for a second playing "Sell", then `finish`.
  static void RingBellPose(Action finish);

 protected:
  eng::Routine ProcessProduce();
  void RefreshLabels();
  void SetGauge(float degrees);
  // Takes `product` off the counter (the sale took it).
  void TakeOff(Product* product);
  void ClearGoods();
  bool loaded_ = false;
  int flying_ = 0;
  int arriving_ = 0;
  eng::RoutineHandle produceCo_;
};

class FacilityFactory : public Facility {
 public:
  static constexpr int kTutorialBuildFactory = 3;
  std::vector<eng::Ref<eng::GameObject>> factoryParts;  // part i shows when i < factoryLv
  eng::Ref<FactoryInventory> inventory;
  eng::Ref<FactoryStorage> storage;
  eng::Ref<eng::GameObject> materialEnterPos, productCompletePos;
  std::vector<eng::Ref<eng::GameObject>> movingParts;  // turn while a recipe runs
  eng::Ref<eng::GameObject> timerGauge;                // fills as the first run counts down
  eng::Ref<FactoryActivation> activation;              // the people at the lines
  eng::Ref<FactoryConveyor> conveyor;                  // goods ride it to the counter when set
  std::vector<FactoryAssemblyInfo> assemblyList;
  bool unlockFlag = false;
  int factoryLv = 0;
  float updateTime = 0, updateTimeAssemble = 0;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void Load() override;
  void UnlockComplete() override;

  FactoryStorage* GetStorage() const { return storage.get(); }
  // Starts a run; false when that recipe runs already or its materials are short.
  bool AssembleProduct(const TableAssemlyInfo& info);
  float CheckAssembleProduct(int assembleIndex) const;
  void CheckUpdateLevel();
  void OnFactoryMessage(const GameMessage& message);
  void OpenPopup();
  void ClosePopup();
  void UpgradeCapacity();
  // The storage's next level at the upgrade table's price; the next manager.
  FactoryOffer GetCapacityOffer() const;
  FactoryOffer GetManagerOffer() const;
  // Paid in gold; false (nothing charged) without the gold or at the top.
  bool BuyCapacity();
  bool HireManager();
  int managerCount() const { return managerCount_; }
  bool SellProduct() { return false; }
  eng::GameObject* GetStorageTarget() const;
  eng::GameObject* GetSellTarget() const;
  bool running() const { return !assemblyList.empty(); }

  // One auto-start check and one second of countdown (the frame cadence calls them).
  void AutoStart();
  void Countdown(float step);

 private:
  // The recipe whose materials, added up per item, are all in stock.
  bool HasMaterials(const TableAssemlyInfo& info) const;
  void Produce(const FactoryAssemblyInfo& assembly);
  void ShowParts(int lv);
  void SetWorking(bool on);
  int factoryListener_ = 0;
  int managerCount_ = 0;
  float spin_ = 0;
};

}  // namespace farm
