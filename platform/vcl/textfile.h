// Text files as every reader of the program sees them: opening for reading,
// reading whole or block by block, cutting into lines. The one writer is in
// filewriter.h.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vcl {


// Opens a file for reading and gives its descriptor. Only plain files are
// read: a folder, a pipe or a device raises EFOpenError at once, as does a
// file that can't be opened (missing, access refused); opening never waits.
int OpenForReading(const std::string& nativePath);

// Reads a text file: its raw bytes up to the first NUL byte, which ends the
// text. The file is read piece by piece and nothing after the NUL is read or
// held, however large the file. Raises EFOpenError when it can't be opened
// for reading (missing, a folder, access refused) or read.
std::string ReadFileBytes(const std::string& nativePath);

// Reads a whole file, NUL bytes included, for files that are not text.
// Raises EFOpenError as ReadFileBytes does.
//
// Neither holds more than a quarter of the machine's memory: a file that
// would need more raises EFOpenError too.
std::string ReadWholeFile(const std::string& nativePath);

// Cuts a text into lines: a line ends at CR LF, at a lone CR or at a lone LF
// (after a line end one CR, then one LF, is skipped, so LF CR gives an extra
// empty line); a NUL byte ends the text; a last line without a line end
// counts; an empty text gives no line. Nothing is converted, a byte-order
// mark stays. Calls `line` for every line, in order; the views point into
// `text`.
void SplitLines(std::string_view text, const std::function<void(std::string_view)>& line);

namespace detail {

// For the 64 bytes from b (fewer when the text ends before), bit k of
// `ends` tells whether byte b[k] is a CR, an LF or a NUL, and with kMark,
// bit k of `marks` whether it is `mark`.
struct LineMasks {
  uint64_t ends = 0, marks = 0;
};
template <bool kMark>
inline LineMasks LineEndMasks(const char* b, const char* end, char mark = 0) {
  LineMasks m;
#if defined(__SSE2__)
  if (end - b >= 64) {
    const __m128i cr = _mm_set1_epi8('\r');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i nul = _mm_setzero_si128();
    const __m128i mk = _mm_set1_epi8(mark);
    for (int k = 0; k < 4; ++k) {
      const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * k));
      const int bits = _mm_movemask_epi8(
          _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(x, cr), _mm_cmpeq_epi8(x, lf)), _mm_cmpeq_epi8(x, nul)));
      m.ends |= static_cast<uint64_t>(static_cast<unsigned>(bits)) << (16 * k);
      if constexpr (kMark)
        m.marks |= static_cast<uint64_t>(static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, mk)))) << (16 * k);
    }
    return m;
  }
#endif
  const int n = end - b < 64 ? static_cast<int>(end - b) : 64;
  for (int k = 0; k < n; ++k) {
    m.ends |= static_cast<uint64_t>(b[k] == '\r' || b[k] == '\n' || b[k] == '\0') << k;
    if constexpr (kMark) m.marks |= static_cast<uint64_t>(b[k] == mark) << k;
  }
  return m;
}

// The line ends alone.
inline uint64_t LineEndMask(const char* b, const char* end) { return LineEndMasks<false>(b, end).ends; }

}  // namespace detail

// The same, as a template for hot loops.
template <class F>
void ForEachLine(std::string_view text, F&& line) {
  const char* const t = text.data();
  const size_t size = text.size();
  // The line ends (and a NUL byte, which ends the text) are looked for 64
  // bytes at a time: `ends` marks those of the 64 bytes from offset `base`
  // that stand at or after `p`, the start of the line being read; the
  // lowest one ends it.
  size_t p = 0;
  for (size_t base = 0; base < size; base += 64) {
    if (p >= base + 64) continue;  // the LF of a CR LF that ended the window before
    uint64_t ends = detail::LineEndMask(t + base, t + size);
    if (p > base) ends &= ~uint64_t{0} << (p - base);
    while (ends != 0) {
      const size_t e = base + static_cast<size_t>(std::countr_zero(ends));
      if (t[e] == '\0') {
        // The NUL ends the line it stands in, and the text.
        if (e > p) line(std::string_view(t + p, e - p));
        return;
      }
      line(std::string_view(t + p, e - p));
      // CR LF is one line end; so are a lone CR and a lone LF.
      p = e + 1;
      if (t[e] == '\r' && p < size && t[p] == '\n') ++p;
      if (p >= base + 64) break;
      ends &= ~uint64_t{0} << (p - base);
    }
  }
  if (p < size) line(std::string_view(t + p, size - p));
}

// Reads a file piece by piece and hands its text to `block` in blocks of
// whole lines, cut as ForEachLine cuts them: no line and no CR LF is ever
// split between two blocks, and a NUL byte ends the text. Only one piece of
// the file is held at a time, however large the file (a single line longer
// than a piece is held whole, up to a quarter of the machine's memory: a
// longer line raises EFOpenError). Raises EFOpenError when the file can't be
// opened or read.
void ReadLineBlocks(const std::string& nativePath, const std::function<void(std::string_view)>& block);

// The size of a file in bytes; 0 when it can't be told.
uint64_t FileSize(const std::string& nativePath);

// Room in `list` (anything with Reserve(lines, bytes)) for what a whole file
// of `fileSize` bytes read by ReadLineBlocks will put in it, told from its
// first block: `blockSize` bytes that gave `count` lines holding `bytes`
// bytes. Only a hint, capped: the first block may not be like the rest of
// the file, and what is left over is given back when the list is shrunk.
template <class List>
void ReserveForWholeFile(List& list, uint64_t fileSize, size_t blockSize, size_t count, size_t bytes) {
  if (blockSize == 0 || fileSize <= blockSize) return;
  const double part = static_cast<double>(fileSize) / static_cast<double>(blockSize) * 1.05;
  const double cap = 1e15;
  const auto scaled = [&](size_t n) { return static_cast<size_t>(std::min(static_cast<double>(n) * part, cap)); };
  list.Reserve(scaled(count), scaled(bytes));
}

}  // namespace vcl
