#pragma once
// The car store: a counter whose goods are sold in bulk to a delivery truck.
// The farmer stands at the counter for half a second, the bell rings, every
// good is loaded onto the waiting truck, the truck drives off and back, and the
// sale's value is thrown out as several gold drops as it leaves.
#include <vector>

#include "core/scene_singleton.h"
#include "factory/facility_factory.h"

namespace farm {

class Transporter : public eng::Component {
 public:
  eng::Ref<StackInfoNormal> stackInfo;        // load layout on the bed
  eng::Ref<eng::GameObject> scale;      // the loading bed; loaded goods ride on it
  eng::Ref<eng::GameObject> goldStartPoint;
  std::vector<eng::Ref<Product>> productList;
  bool ready = true;
  float startClip = 0.6f;  // the start's length when the truck has no "Truck_Start" clip

  void AddProduct(Product* good, float delay, Action finish);
  // Drives to `point` and back at `moveSpeed`.
  void StartMove(const eng::Vec3& point, float moveSpeed, Action finish);
  bool IsReady() const { return ready; }
  eng::Vec3 GetGoldStartPoint() const;

 private:
  eng::Routine Trip(eng::Vec3 point, float moveSpeed, Action finish);
  void PlayClip(const char* name);
};

class FactoryStoreCar : public FactoryInventory {
 public:
  eng::Ref<Transporter> transporter;
  eng::Ref<eng::GameObject> waitPoint, movePoint;
  float moveSpeed = 5;

  void Load(FacilityFactory* factory, int index) override;
  void Update() override;
  void OpenPopup() override;
  void ClosePopup() override;
  void RequestSell();

 private:
  void LoadTruck();
  void StartCar();
  int loading_ = 0;
  int soldCount_ = 0;
  int64_t soldValue_ = 0;
};

}  // namespace farm
