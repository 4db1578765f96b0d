// Memory for the long stores that grow while a file is read (the line
// list's text and index, the grid's rows): a large block is taken on huge
// pages where the system offers them, so that filling it costs one page
// fault per 2 MiB instead of one per 4 KiB. Small blocks are plain heap
// blocks: an idle program and small files take no more memory than before.
#pragma once

#include <cstddef>
#include <new>

namespace rtl {

// From this size on, a block is taken on huge pages.
constexpr size_t kBigBlock = size_t{4} << 20;

// A block of `size` bytes, as malloc gives it (and free gives it back);
// null when the memory isn't there. A block of kBigBlock or more starts on a
// huge-page boundary, and the system is asked to back it with huge pages
// (transparent huge pages; where they are off, this is a plain block).
void* BigAlloc(size_t size) noexcept;
// The block `p` of `oldSize` bytes (null: none) made `size` bytes long, its
// content kept up to the shorter of both sizes, as realloc does; null, `p`
// left as it was, when the memory isn't there. A block that becomes large
// moves to huge pages before its content is copied; a large one grows where
// it stands when the system can.
void* BigRealloc(void* p, size_t oldSize, size_t size) noexcept;
void BigFree(void* p) noexcept;

// The same for standard containers.
template <class T>
struct BigAllocator {
  using value_type = T;
  BigAllocator() = default;
  template <class U>
  BigAllocator(const BigAllocator<U>&) noexcept {}
  T* allocate(size_t n) {
    if (n > static_cast<size_t>(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = BigAlloc(n * sizeof(T));
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, size_t) noexcept { BigFree(p); }
  template <class U>
  bool operator==(const BigAllocator<U>&) const noexcept {
    return true;
  }
};

}  // namespace rtl
