#include "factory/factory_port.h"

#include "factory/facility_factory.h"
#include "factory/factory_storage.h"
#include "factory/gold_drop.h"
#include "stage/stage.h"

namespace farm {

namespace {
FacilityFactory* Working(Stage* stage) {
  FacilityFactory* f = stage ? stage->GetFactory() : nullptr;
  return f && f->IsUnlock() ? f : nullptr;
}
}  // namespace

bool FactoryCommercePort::CollectPlayerProduct(Stage* stage, PlayerBase* carrier) {
  FacilityFactory* f = Working(stage);
  FactoryStorage* s = f ? f->GetStorage() : nullptr;
  if (!s || !s->loaded()) return false;
  s->CollectPlayerProduct(carrier);
  return true;
}

bool FactoryCommercePort::ThrowCoin(const eng::Vec3& from, const eng::Vec3& to) {
  GoldThrowManager* m = GoldThrowManager::Find();
  if (!m) return false;
  m->Throw(from, to);
  return true;
}

void FactoryCommercePort::AssembleProduct(Stage* stage, const TableAssemlyInfo& info) {
  if (FacilityFactory* f = Working(stage)) f->AssembleProduct(info);
}

float FactoryCommercePort::CheckAssembleProduct(Stage* stage, int assembleIndex) const {
  FacilityFactory* f = stage ? stage->GetFactory() : nullptr;
  return f ? f->CheckAssembleProduct(assembleIndex) : -1;
}

bool FactoryCommercePort::SellProduct(Stage* stage) {
  FacilityFactory* f = Working(stage);
  return f && f->SellProduct();
}

}  // namespace farm
