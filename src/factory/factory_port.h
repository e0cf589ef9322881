#pragma once
// The factory's answers to the parts below it: a carrier leaving a stage
// unloads into that stage's storage, payment coins fly from the pool, and the
// stage's forwards reach its factory.
#include "core/ports.h"

namespace farm {

class FactoryCommercePort : public FactoryPort {
 public:
  bool CollectPlayerProduct(Stage* stage, PlayerBase* carrier) override;
  bool ThrowCoin(const eng::Vec3& from, const eng::Vec3& to) override;
  void AssembleProduct(Stage* stage, const TableAssemlyInfo& info) override;
  float CheckAssembleProduct(Stage* stage, int assembleIndex) const override;
  bool SellProduct(Stage* stage) override;
};

}  // namespace farm
