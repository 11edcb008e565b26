// UnsetAllocator: an allocator whose containers leave new elements without a
// value, so that large arrays are first touched where they are filled.
#ifndef BUBBLEFINDER_BASE_UNSET_ALLOCATOR_H_
#define BUBBLEFINDER_BASE_UNSET_ALLOCATOR_H_

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

namespace bubblefinder {

// std::allocator, but for an element made without arguments, which it leaves
// as the memory holds it: resize() of a vector costs no pass over the memory,
// whose pages the machine then first touches where the elements are written,
// on whichever threads write them. Every other element is constructed as
// usual. For trivially copyable types without a destructor (whose objects
// the allocation itself brings to life); REQUIRES: each element made without
// arguments is written before it is read.
template <typename T>
struct UnsetAllocator {
  using value_type = T;

  UnsetAllocator() = default;
  template <typename U>
  constexpr UnsetAllocator(const UnsetAllocator<U>&) noexcept {}

  T* allocate(size_t count) { return std::allocator<T>().allocate(count); }
  void deallocate(T* elements, size_t count) noexcept {
    std::allocator<T>().deallocate(elements, count);
  }

  template <typename U>
  void construct(U*) noexcept {}
  template <typename U, typename... Arguments>
  void construct(U* element, Arguments&&... arguments) {
    std::construct_at(element, std::forward<Arguments>(arguments)...);
  }

  friend constexpr bool operator==(UnsetAllocator, UnsetAllocator) noexcept { return true; }
};

// A vector whose resize() leaves the new elements unset.
template <typename T>
using UnsetVector = std::vector<T, UnsetAllocator<T>>;

// Writes a default value to each element of elements[first..last-1] whose
// index is a multiple of the elements in a page of the usual 4 KiB, so that
// the calling thread is the one to touch those pages first. Ranges that cut
// one array between them write each such element once. REQUIRES: the
// elements written are written again before they are read.
template <typename T>
void touchPages(T* elements, size_t first, size_t last) {
  static_assert(sizeof(T) <= 4096);
  constexpr size_t kPerPage = 4096 / sizeof(T);
  for (size_t e = (first + kPerPage - 1) / kPerPage * kPerPage; e < last; e += kPerPage) {
    elements[e] = T{};
  }
}

}  // namespace bubblefinder

#endif  // BUBBLEFINDER_BASE_UNSET_ALLOCATOR_H_
