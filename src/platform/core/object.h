#pragma once
// Base of everything that lives in a scene and can be pointed at weakly.
#include <cstdint>
#include <string>
#include <vector>

namespace eng {

class Object;

// Slot table behind Ref<T>: a slot holds the live object and a generation that
// bumps on destruction, so a stale handle reads null without touching freed memory.
class ObjectRegistry {
 public:
  struct Slot {
    Object* obj = nullptr;
    uint32_t gen = 1;
  };
  static uint32_t Register(Object* o);
  static void Unregister(uint32_t slot);
  static Object* Lookup(uint32_t slot, uint32_t gen) {
    if (slot >= slots_.size()) return nullptr;
    const Slot& s = slots_[slot];
    return s.gen == gen ? s.obj : nullptr;
  }
  static uint32_t Generation(uint32_t slot) { return slots_[slot].gen; }

 private:
  // Every handle read looks here, so no call and no guard: constant-initialised,
  // it is ready before any static constructor runs.
  static inline std::vector<Slot> slots_;
  static std::vector<Slot>& slots() { return slots_; }
  static std::vector<uint32_t>& freeList();
};

class Object {
 public:
  Object();
  virtual ~Object();
  Object(const Object&) = delete;
  Object& operator=(const Object&) = delete;

  // Unique for the whole run, never reused (the host's instance id).
  int GetInstanceID() const { return instanceId_; }
  const std::string& name() const { return name_; }
  void set_name(std::string n) { name_ = std::move(n); }

  uint32_t refSlot() const { return slot_; }
  uint32_t refGen() const { return alive_ ? ObjectRegistry::Generation(slot_) : 0; }
  // Makes every handle to this object read null now, ahead of its deletion.
  void InvalidateHandles();
  bool handlesValid() const { return alive_; }
  // A recycled object starts over: a new instance id and a new generation, so
  // every handle taken before reads null.
  void RenewHandles();

 protected:
  std::string name_;

 private:
  int instanceId_;
  uint32_t slot_;
  bool alive_ = true;
};

}  // namespace eng
