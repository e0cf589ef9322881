#pragma once
// dynamic_cast<T*> of a component, with each dynamic type's answer kept: a
// "no" returns at once, a "yes" still casts for the pointer. A scene search
// asks it of every component it passes, and dynamic_cast walks the class tree
// comparing type names; whether a component is a T depends on its dynamic
// type alone, so each type is asked once per thread.
#include <cstdint>
#include <typeinfo>
#include <vector>

#include "platform/core/component.h"

namespace eng {

namespace detail {

// Open addressing on the type_info's address; grown at half full.
class TypeAnswers {
 public:
  // 1 yes, 0 no, -1 not asked yet.
  int Find(const std::type_info* t) const {
    if (slots_.empty()) return -1;
    for (size_t i = Home(t);; i = (i + 1) & (slots_.size() - 1)) {
      if (slots_[i].type == t) return slots_[i].yes ? 1 : 0;
      if (!slots_[i].type) return -1;
    }
  }
  void Add(const std::type_info* t, bool yes) {
    if ((used_ + 1) * 2 > slots_.size()) Grow();
    Put(t, yes);
  }

 private:
  struct Slot {
    const std::type_info* type = nullptr;
    bool yes = false;
  };
  size_t Home(const std::type_info* t) const {
    return (reinterpret_cast<uintptr_t>(t) >> 4) * 0x9E3779B97F4A7C15ull >> 32 & (slots_.size() - 1);
  }
  void Put(const std::type_info* t, bool yes) {
    size_t i = Home(t);
    while (slots_[i].type) i = (i + 1) & (slots_.size() - 1);
    slots_[i] = Slot{t, yes};
    ++used_;
  }
  void Grow() {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(old.empty() ? 32 : old.size() * 2, Slot{});
    used_ = 0;
    for (const Slot& s : old)
      if (s.type) Put(s.type, s.yes);
  }
  std::vector<Slot> slots_;
  size_t used_ = 0;
};

}  // namespace detail

template <class T>
T* ComponentCast(Component* c) {
  if (!c) return nullptr;
  thread_local detail::TypeAnswers answers;
  const std::type_info* type = &typeid(*c);
  const int known = answers.Find(type);
  if (known == 0) return nullptr;
  T* t = dynamic_cast<T*>(c);
  if (known < 0) answers.Add(type, t != nullptr);
  return t;
}

}  // namespace eng
