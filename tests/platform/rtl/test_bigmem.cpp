// Blocks for the long stores: a block keeps its content however it grows or
// shrinks, from a few bytes to huge pages and back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/rtl/bigmem.h"

namespace {

TEST(BigMemory, BlocksKeepTheirContentFromSmallToLargeAndBack) {
  const size_t big = rtl::kBigBlock;
  const size_t sizes[] = {1, 100, 4096, big - 1, big, big + 12345, 3 * big, 2 * big, big - 4096, 64, 5 * big, 10};
  unsigned char* p = nullptr;
  size_t held = 0;  // the block's size
  size_t kept = 0;  // bytes written so far, and still to read back
  for (const size_t size : sizes) {
    p = static_cast<unsigned char*>(rtl::BigRealloc(p, held, size));
    held = size;
    ASSERT_NE(p, nullptr) << size;
    kept = std::min(kept, size);
    for (size_t i = 0; i < kept; i += 997)
      ASSERT_EQ(p[i], static_cast<unsigned char>(i * 7 + 3)) << "size " << size << " byte " << i;
    // A large block starts on a huge-page boundary.
    if (size >= big && kept < big) EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % (size_t{2} << 20), 0u) << size;
    for (size_t i = kept; i < size; ++i) p[i] = static_cast<unsigned char>(i * 7 + 3);
    kept = size;
  }
  rtl::BigFree(p);
}

TEST(BigMemory, ContainersOnBigBlocksHoldWhatWasPutIn) {
  std::vector<uint64_t, rtl::BigAllocator<uint64_t>> v;
  for (uint64_t i = 0; i < 2 * rtl::kBigBlock / sizeof(uint64_t); ++i) v.push_back(i * 3);
  for (uint64_t i = 0; i < v.size(); i += 1001) ASSERT_EQ(v[i], i * 3);
  v.resize(10);
  v.shrink_to_fit();
  EXPECT_EQ(v[9], 27u);
}

}  // namespace
