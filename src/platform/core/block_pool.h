#pragma once
// Blocks of memory kept for reuse by size, for things made and dropped many
// times a frame (routine frames). A freed block goes on its size's list and
// the next request of that size takes it, so steady play allocates nothing.
// Sizes are rounded up to 64 bytes; above kLargest the heap serves as usual.
// Each thread keeps its own lists; a block freed on another thread joins that
// thread's. Under AddressSanitizer every request goes to the heap, so misuse
// stays visible.
#include <cstddef>
#include <new>

namespace eng {

class BlockPool {
 public:
  static constexpr std::size_t kGrain = 64;
  static constexpr std::size_t kLargest = 4096;

  static void* Allocate(std::size_t n) {
    if (!kPooled || n > kLargest) return ::operator new(n);
    Node*& head = lists_[Class(n)];
    if (Node* b = head) {
      head = b->next;
      return b;
    }
    return ::operator new(Class(n) * kGrain + kGrain);
  }

  static void Free(void* p, std::size_t n) noexcept {
    if (!p) return;
    if (!kPooled || n > kLargest) {
      ::operator delete(p);
      return;
    }
    Node* b = static_cast<Node*>(p);
    Node*& head = lists_[Class(n)];
    b->next = head;
    head = b;
  }

 private:
#if defined(__SANITIZE_ADDRESS__)
  static constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
  static constexpr bool kPooled = false;
#else
  static constexpr bool kPooled = true;
#endif
#else
  static constexpr bool kPooled = true;
#endif

  struct Node {
    Node* next;
  };
  // 0 for 1..64 bytes, 1 for 65..128, ...
  static constexpr std::size_t Class(std::size_t n) { return n ? (n - 1) / kGrain : 0; }
  static inline thread_local Node* lists_[kLargest / kGrain] = {};
};

}  // namespace eng
