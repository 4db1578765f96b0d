#include "platform/rtl/bigmem.h"

#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace rtl {
namespace {

// The size of a huge page on the machines the program runs on.
constexpr size_t kHugePage = size_t{2} << 20;

void AdviseHuge(void* p, size_t size) noexcept {
  // Only whole huge pages inside the block can be huge; the system does
  // nothing (and says so) where transparent huge pages are off.
  const auto from = (reinterpret_cast<uintptr_t>(p) + kHugePage - 1) & ~(kHugePage - 1);
  const auto to = (reinterpret_cast<uintptr_t>(p) + size) & ~(kHugePage - 1);
  if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

}  // namespace

void* BigAlloc(size_t size) noexcept {
  if (size < kBigBlock) return std::malloc(size);
  // Whole huge pages from a huge-page boundary: the part past `size` is
  // never touched unless the block grows into it.
  if (size > SIZE_MAX - kHugePage) return nullptr;
  const size_t whole = (size + kHugePage - 1) & ~(kHugePage - 1);
  void* p = std::aligned_alloc(kHugePage, whole);
  if (p) AdviseHuge(p, whole);
  return p;
}

void* BigRealloc(void* p, size_t oldSize, size_t size) noexcept {
  // A large block stays large where realloc moves it, though it may then no
  // longer start on a huge-page boundary: it is told by its size.
  const bool large = p && oldSize >= kBigBlock;
  if ((size >= kBigBlock) != large) {
    // A block that becomes large goes to fresh huge pages before its content
    // is copied; one that becomes small goes back to the heap.
    void* q = size >= kBigBlock ? BigAlloc(size) : std::malloc(size);
    if (!q) return nullptr;
    if (p) std::memcpy(q, p, std::min(oldSize, size));
    std::free(p);
    return q;
  }
  // A large block grows or shrinks where it stands when the system can (it
  // remaps it, copying nothing); its new part is asked for huge pages before
  // it is touched.
  void* q = std::realloc(p, size);
  if (q && size >= kBigBlock) AdviseHuge(q, size);
  return q;
}

void BigFree(void* p) noexcept { std::free(p); }

}  // namespace rtl
