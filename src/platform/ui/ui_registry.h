#pragma once
// Enabled components of one kind, across scenes, for the UI pass to visit.
// Removal leaves a hole that the next Compact() closes, so a component may
// disable itself (or others) while the list is being walked.
#include <algorithm>
#include <vector>

namespace eng {

template <class T>
class UIRegistry {
 public:
  static void Add(T* t) { list().push_back(t); }
  static void Remove(T* t) {
    for (T*& p : list())
      if (p == t) p = nullptr;
  }
  static void Compact() {
    auto& v = list();
    v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
  }
  static std::vector<T*>& list() {
    static std::vector<T*> v;
    return v;
  }
};

}  // namespace eng
