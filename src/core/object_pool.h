#pragma once
// Two small containers: a last-in-first-out pool refilled in batches, and a keyed
// map of pooled objects that can drop entries whose object has gone.
#include <algorithm>
#include <cstdint>
#include <functional>
#include <type_traits>
#include <utility>
#include <vector>

namespace farm {

template <class T>
class ObjectPool {
 public:
  using CreateFn = std::function<T()>;

  // Makes `count` objects at once; `count` is also the refill batch.
  ObjectPool(int16_t count, CreateFn fn) : count(count), create_fn(std::move(fn)) {
    objects.reserve(static_cast<size_t>(std::max<int>(count, 0)));
    Fill(count);
  }

  // An empty pool first makes another batch; a batch of 0 or less makes one, so
  // popping never loops or reads past the stack.
  T pop() {
    if (objects.empty()) Fill(std::max<int>(count, 1));
    if (objects.empty()) return T{};  // no factory
    T obj = std::move(objects.back());
    objects.pop_back();
    return obj;
  }

  void push(T obj) { objects.push_back(std::move(obj)); }

  size_t size() const { return objects.size(); }
  bool empty() const { return objects.empty(); }

  int16_t count;

 private:
  void Fill(int n) {
    if (!create_fn) return;
    for (int i = 0; i < n; ++i) objects.push_back(create_fn());
  }

  CreateFn create_fn;
  std::vector<T> objects;
};

// Keys to pooled objects, in insertion order (a linear list: these maps hold a
// handful of entries). K is typically a weak handle or pointer; an entry whose
// object reads as none is what RefineNull removes.
template <class T, class K>
class ObjectPoolDictionary {
 public:
  int Count() const { return static_cast<int>(dictObject.size()); }

  std::vector<K> Values() const {
    std::vector<K> v;
    v.reserve(dictObject.size());
    for (const auto& e : dictObject) v.push_back(e.second);
    return v;
  }

  // Adds, or replaces the object of an existing key in place.
  void Add(const T& key, K obj) {
    for (auto& e : dictObject)
      if (e.first == key) {
        e.second = std::move(obj);
        return;
      }
    dictObject.emplace_back(key, std::move(obj));
  }

  void Remove(const T& key) {
    for (auto it = dictObject.begin(); it != dictObject.end(); ++it)
      if (it->first == key) {
        dictObject.erase(it);
        return;
      }
  }

  // The object, or none (a default K) for an absent key.
  K Find(const T& key) const {
    for (const auto& e : dictObject)
      if (e.first == key) return e.second;
    return K{};
  }

  bool Contains(const T& key) const {
    for (const auto& e : dictObject)
      if (e.first == key) return true;
    return false;
  }

  bool ContainsObject(const K& obj) const {
    for (const auto& e : dictObject)
      if (e.second == obj) return true;
    return false;
  }

  void RefineNull() {
    dictObject.erase(std::remove_if(dictObject.begin(), dictObject.end(),
                                    [](const std::pair<T, K>& e) { return IsNone(e.second); }),
                     dictObject.end());
  }

  // Entries in insertion order, for iteration without copying.
  const std::vector<std::pair<T, K>>& entries() const { return dictObject; }

 private:
  static bool IsNone(const K& obj) {
    if constexpr (std::is_constructible_v<bool, const K&>) {
      return !static_cast<bool>(obj);
    } else {
      return false;
    }
  }

  std::vector<std::pair<T, K>> dictObject;
};

}  // namespace farm
