#pragma once
// The store: a counter whose goods are bought by walking customers. They queue
// in a line; when the farmer stands at the counter for half a second the bell
// rings, every good is shared out among the queue, and one by one the
// customers step up, take their goods, throw a bag of gold worth them onto the
// floor and walk out.
#include <span>
#include <vector>

#include "core/customer_setting.h"
#include "factory/facility_factory.h"
#include "factory/gold_drop.h"
#include "platform/core/small_vector.h"

namespace farm {

class FactoryStorePeople;

class Customer : public eng::Component, public UnpaidGold {
 public:
  enum class State { enterMove = 0, waitMove = 1, wait = 2, buyMove = 3, buyWait = 4, exit = 5 };
  eng::Ref<eng::GameObject> hand;
  eng::Ref<FactoryInventory> inventory;
  State currentState = State::enterMove;
  eng::Vec3 initPos{0};
  float moveSpeedWait = 2, moveSpeedBuy = 4, buyWaitTime = 0, currentMoveSpeed = 2;
  eng::Vec3 moveTarget{0};
  // In place (a revived customer starts without room): the exit's points and a share of goods.
  eng::SmallVector<eng::Vec3, 4> passPoint;
  bool isMove = false;
  eng::Vec3 goldTarget{0};
  int buyCount = 1;
  eng::SmallVector<eng::Ref<Product>, 8> buyList;
  Action arriveCallback;
  std::function<void(Customer*)> buyFinish;
  // Idle speech while queuing, every few seconds drawn from this range.
  float dialogCheckTime = 0, dialogRefreshTime = 8;
  bool speaking = false;

  void SetInfo(FactoryInventory* inventory, int index, int buyCount, const CustomerSetting& setting);
  void MoveStart(bool enter, const eng::Vec3& target, Action arrive);
  void StartBuy(const eng::Vec3& target, const eng::Vec3& goldPoint, const std::vector<eng::Vec3>& passPoint,
                std::function<void(Customer*)> finish);
  // Takes the goods of a share (owes their price until its gold is thrown).
  void SetProduct(std::span<const eng::Ref<Product>> list);
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
  // A chance (the row's rate) to say a line of `category`.
  void ShowDialog(int category);
  int TakeUnpaid() override;
  int owed() const { return owed_; }

 private:
  void Arrive();
  void BuyFinish();
  void NextExit();
  void Face(const eng::Vec3& p);
  void Play(const char* state);
  void PlayIdle();
  int owed_ = 0;
  int landed_ = 0;
};

class FactoryStorePeople : public FactoryInventory {
 public:
  eng::Ref<eng::GameObject> customerWaitPos, customerBuyPos, customerExitPos1, customerExitPos2;
  CustomerSetting customerSetting;
  std::vector<eng::Vec3> customerWaitPosList;
  std::vector<eng::Vec3> customerExitPosList;
  std::vector<eng::Ref<Customer>> customerList;
  std::vector<eng::Ref<Customer>> customerBuyCompleteList;
  bool selling = false;
  float createInterval = 3;
  float queueSpacing = 0.9f;

  void Load(FacilityFactory* factory, int index) override;
  void Update() override;
  void OpenPopup() override;
  void ClosePopup() override;
  void CheckCreateCustomer();
  Customer* CreateCustomer();
  void RingBell();
  // Shares out every good on the counter among the queue (after the bell pose).
  void ShareOut();
  int queueLength() const { return static_cast<int>(customerList.size()); }
  int servingLength() const { return static_cast<int>(customerBuyCompleteList.size()); }
  eng::Vec3 QueuePlace(int i) const;

 private:
  void BuildPlaces();
  void BuyProduct(Customer* customer);
  void Prune();
  eng::Routine StartCreateCustomer();
  eng::Routine RequestSell();
  eng::RoutineHandle sellCo_, createCo_;
  // Kept from sale to sale: the bell's shares and the goods of one share.
  std::vector<int> shares_;
  std::vector<eng::Ref<Product>> picked_;
  // The most goods one customer can take: a share is at most a full counter.
  size_t handRoom_ = 0;
};

namespace people {
// A customer: a simple person in one of a few looks, with a hand to carry goods;
// null when the looks' prefabs are not registered.
Customer* MakeCustomer(eng::GameObject& parent, int look);
void RegisterCustomerPrefabs();
}

}  // namespace farm
