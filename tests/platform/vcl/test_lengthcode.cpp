// The length in front of a text: as many bytes as its 7-bit groups, read
// back as it was written.
#include <gtest/gtest.h>

#include <cstdint>

#include "platform/vcl/lengthcode.h"

namespace {

TEST(LengthCode, ReadsBackWhatWasWrittenInAsFewBytesAsItsGroups) {
  struct Case {
    uint64_t n;
    size_t size;
  };
  const Case cases[] = {{0, 1},           {1, 1},           {127, 1},          {128, 2},
                        {16383, 2},       {16384, 3},       {uint64_t{1} << 32, 5},
                        {(uint64_t{1} << 63) - 1, 9},        {~uint64_t{0}, 10}};
  for (const Case& c : cases) {
    char buf[vcl::lengthcode::kMaxSize + 1] = {};
    buf[c.size] = '\x7F';  // the byte after the length is left alone
    EXPECT_EQ(vcl::lengthcode::Size(c.n), c.size) << c.n;
    EXPECT_EQ(vcl::lengthcode::Put(buf, c.n), buf + c.size) << c.n;
    const char* p = buf;
    EXPECT_EQ(vcl::lengthcode::Get(p), c.n);
    EXPECT_EQ(p, buf + c.size) << c.n;
    EXPECT_EQ(buf[c.size], '\x7F') << c.n;
  }
}

}  // namespace
