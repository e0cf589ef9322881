#pragma once
// The small things of the factory's trade: a finished good (`Product`), where
// a pile stands (`StackInfoNormal`), the belt goods ride (`FactoryConveyor`)
// and a stored material the storage makes again at load (`StoredMaterial`).
#include <type_traits>
#include <vector>

#include "platform/core/component.h"
#include "platform/core/math.h"
#include "platform/core/ref.h"
#include "stage/carry_items.h"
#include "stage/stack_layout.h"

namespace eng {
class GameObject;
class Transform;
}

namespace farm {

// A pile's place in the scene: its items rest at the shared layout's slots
// from this object's position.
class StackInfoNormal : public eng::Component {
 public:
  StackLayout layout;

  int GetSlotCount() const { return layout.GetSlotCount(); }
  // World position of slot `index`.
  eng::Vec3 GetSlot(int index) const;
  // The same in the layout's own parent space (for local flights).
  eng::Vec3 GetLocalSlot(int index) const;
};

// One finished good.
class Product : public eng::Component {
 public:
  int productIndex = 0;

  void SetInfo(int index) { productIndex = index; }
  int GetIndex() const { return productIndex; }
  // The item row's price, 0 without a row.
  int GetPrice() const;
  // Flies in its parent's space to `point` (the one carry flight), then
  // `finish` (a callable; nullptr or an empty std::function for none). It is kept in the
  // flight's routine frame, so its captures allocate nothing.
  template <class Finish>
  void Throw(const eng::Vec3& point, float time, Finish finish) {
    flying_ = true;
    eng::Ref<Product> self(this);
    StartRoutine(FlyCarried(self, FlightTo(point, time), KeepAlways{}, [self, finish = std::move(finish)]() mutable {
      if (Product* p = self.get()) p->flying_ = false;
      if constexpr (!std::is_null_pointer_v<Finish>) {
        if constexpr (std::is_constructible_v<bool, Finish&>)
          if (!finish) return;
        finish();
      }
    }));
  }
  bool flying() const { return flying_; }

 private:
  CarryFlight FlightTo(const eng::Vec3& point, float time) const;
  bool flying_ = false;
};

// A belt that carries finished goods from the machine past its points to the
// counter, at an even speed on the level of its first point.
class FactoryConveyor : public eng::Component {
 public:
  std::vector<eng::Ref<eng::GameObject>> movePoint;
  float moveSpeed = 5;
  static constexpr float kReach = 0.2f;  // close enough to a point to head for the next

  // Puts `item` on the first point and moves it along; `finish` at the end.
  void StartMove(Product* item, Action finish);
  int moving() const { return moving_; }

 private:
  eng::Routine Move(eng::Ref<Product> item, Action finish);
  int moving_ = 0;
};

// A material lying in a storage that the storage made from the save.
class StoredMaterial : public ProductItem {
 public:
  int itemIndex = 0;
  eng::Ref<Stage> stage;
  Stage* GetStage() const override { return stage.get(); }
  int GetItemIndex() const override { return itemIndex; }
  void ThrowToHouse() override;
};

namespace goods {
// A colour that tells items apart at a glance.
unsigned ItemColour(int itemIndex);
// Makes a good of `itemIndex` under `parent` at local `pos` (a small crate in
// the item's colour with a band).
// Null when its prefab is not registered (RegisterGoodPrefabs).
Product* MakeGood(eng::GameObject& parent, int itemIndex, const eng::Vec3& pos);
void RegisterGoodPrefabs();
// A material of `itemIndex` (a round piece in the item's colour).
StoredMaterial* MakeMaterial(eng::GameObject& parent, int itemIndex, Stage* stage, const eng::Vec3& pos);
// Turns off every collider under `go` (a thing now held by a container).
void CollidersOff(eng::GameObject& go);
}  // namespace goods

}  // namespace farm
