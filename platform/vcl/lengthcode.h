// The length kept in front of a text in the long stores (the line list's
// text, the grid's rows): 7 bits a byte, the lowest bits first, the high bit
// telling that more bytes follow. A length under 128 takes one byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace vcl::lengthcode {

// The longest a length takes.
constexpr size_t kMaxSize = 10;

// How many bytes length `n` takes.
inline size_t Size(uint64_t n) {
  size_t size = 1;
  for (n >>= 7; n != 0; n >>= 7) ++size;
  return size;
}

// Writes `n` at `out` and gives the byte after it.
inline char* Put(char* out, uint64_t n) {
  while (n >= 0x80) {
    *out++ = static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  *out++ = static_cast<char>(n);
  return out;
}

// Reads the length at `p` and moves `p` past it.
inline uint64_t Get(const char*& p) {
  uint64_t n = 0;
  for (int shift = 0;; shift += 7) {
    const auto b = static_cast<unsigned char>(*p++);
    n |= static_cast<uint64_t>(b & 0x7F) << shift;
    if (!(b & 0x80)) return n;
  }
}

}  // namespace vcl::lengthcode
