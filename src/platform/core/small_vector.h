#pragma once
// A list of trivially copyable values that holds its first N in place and
// moves to the heap only past them. For per-component lists that a component
// made again (a revived prefab's) would otherwise grow anew each life.
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <type_traits>

namespace eng {

template <class T, size_t N>
class SmallVector {
  static_assert(std::is_trivially_copyable_v<T>, "SmallVector holds plain values");

 public:
  SmallVector() = default;
  SmallVector(std::initializer_list<T> values) {
    for (const T& v : values) push_back(v);
  }
  SmallVector(const SmallVector& o) { *this = o; }
  SmallVector& operator=(const SmallVector& o) {
    if (this == &o) return *this;
    clear();
    Reserve(o.size_);
    if (o.size_) std::memcpy(data(), o.data(), o.size_ * sizeof(T));
    size_ = o.size_;
    return *this;
  }

  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  size_t capacity() const { return heap_ ? heapCap_ : N; }
  void clear() { size_ = 0; }  // the heap block, if any, is kept

  T* data() { return heap_ ? heap_.get() : inline_; }
  const T* data() const { return heap_ ? heap_.get() : inline_; }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }
  T& operator[](size_t i) { return data()[i]; }
  const T& operator[](size_t i) const { return data()[i]; }
  T& front() { return data()[0]; }
  const T& front() const { return data()[0]; }

  // Removes the value at `at`; the later ones move down, in order.
  void erase(const T* at) {
    const size_t i = static_cast<size_t>(at - data());
    if (i >= size_) return;
    std::memmove(data() + i, data() + i + 1, (size_ - i - 1) * sizeof(T));
    --size_;
  }

  void push_back(const T& v) {
    if (size_ == capacity()) Reserve(size_ * 2);
    data()[size_++] = v;
  }

 private:
  void Reserve(size_t n) {
    if (n <= capacity()) return;
    std::unique_ptr<T[]> grown(new T[n]);
    if (size_) std::memcpy(grown.get(), data(), size_ * sizeof(T));
    heap_ = std::move(grown);
    heapCap_ = n;
  }

  T inline_[N];
  std::unique_ptr<T[]> heap_;
  size_t heapCap_ = 0;
  size_t size_ = 0;
};

}  // namespace eng
