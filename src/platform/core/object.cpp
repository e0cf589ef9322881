#include "platform/core/object.h"

namespace eng {

namespace {
int g_nextInstanceId = 1;
}

std::vector<uint32_t>& ObjectRegistry::freeList() {
  static std::vector<uint32_t> f;
  return f;
}

uint32_t ObjectRegistry::Register(Object* o) {
  auto& fl = freeList();
  if (!fl.empty()) {
    uint32_t s = fl.back();
    fl.pop_back();
    slots()[s].obj = o;
    return s;
  }
  slots().push_back(Slot{o, 1});
  return static_cast<uint32_t>(slots().size() - 1);
}

void ObjectRegistry::Unregister(uint32_t slot) {
  Slot& s = slots()[slot];
  s.obj = nullptr;
  ++s.gen;
  freeList().push_back(slot);
}

Object::Object() : instanceId_(g_nextInstanceId++), slot_(ObjectRegistry::Register(this)) {}
Object::~Object() { InvalidateHandles(); }

void Object::InvalidateHandles() {
  if (!alive_) return;
  alive_ = false;
  ObjectRegistry::Unregister(slot_);
}

void Object::RenewHandles() {
  InvalidateHandles();
  instanceId_ = g_nextInstanceId++;
  slot_ = ObjectRegistry::Register(this);
  alive_ = true;
}

}  // namespace eng
