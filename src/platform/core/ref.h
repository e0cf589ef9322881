#pragma once
// Weak handle to a scene object or component: reads null once the target is gone.
// get() and the bool test are the null-safe questions; -> and * assume a live
// target, which builds with checks verify.
#include "platform/core/check.h"
#include "platform/core/object.h"

namespace eng {

template <class T>
class Ref {
 public:
  Ref() = default;
  Ref(std::nullptr_t) {}
  Ref(T* p) { reset(p); }
  template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
  Ref(const Ref<U>& o) {
    reset(o.get());
  }

  void reset(T* p = nullptr) {
    if (p) {
      const Object* o = p;
      slot_ = o->refSlot();
      gen_ = o->refGen();
      ptr_ = p;
    } else {
      slot_ = 0;
      gen_ = 0;
      ptr_ = nullptr;
    }
  }
  T* get() const {
    if (!ptr_) return nullptr;
    return ObjectRegistry::Lookup(slot_, gen_) ? ptr_ : nullptr;
  }
  T* operator->() const { return live(); }
  T& operator*() const { return *live(); }
  explicit operator bool() const { return get() != nullptr; }
  bool operator==(const Ref& o) const { return get() == o.get(); }
  bool operator==(const T* p) const { return get() == p; }

 private:
  T* live() const {
    T* p = get();
#if ENG_CHECKS
    if (!p) [[unlikely]]
      DeadRefFailed(typeid(T), ptr_ != nullptr);
#endif
    return p;
  }

  T* ptr_ = nullptr;
  uint32_t slot_ = 0;
  uint32_t gen_ = 0;
};

}  // namespace eng
