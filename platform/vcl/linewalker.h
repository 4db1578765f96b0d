// Cutting a text into lines, as every text file of the program is cut: one
// walker, which looks at the text 64 bytes at a time, gives either each line
// or each line's first field.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <string_view>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace vcl {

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

}  // namespace detail

// Walks the lines of a text and calls `give` for each, in order, with a view
// into `text`: the whole line, or with kFirstField only its first field,
// the bytes before its first `separator` (the whole line when it has none).
//
// A line ends at CR LF, at a lone CR or at a lone LF (after a line end one
// CR, then one LF, is skipped, so LF CR gives an extra empty line); a NUL
// byte ends the text; a last line without a line end counts; an empty text
// gives no line. Nothing is converted, a byte-order mark stays.
template <bool kFirstField, class F>
void WalkLines(std::string_view text, char separator, F&& give) {
  constexpr size_t kNone = std::string_view::npos;
  const char* const t = text.data();
  const size_t size = text.size();
  // The line ends (and a NUL byte, which ends the text), and with
  // kFirstField the separators, are looked for 64 bytes at a time: `ends`
  // and `marks` mark those of the 64 bytes from offset `base` that stand at
  // or after `p`, the start of the line being read. The lowest end ends the
  // line; the lowest separator before it ends its first field.
  size_t p = 0;
  size_t fieldEnd = kNone;  // with kFirstField, once the line's first separator is seen
  for (size_t base = 0; base < size; base += 64) {
    const detail::LineMasks m = detail::LineEndMasks<kFirstField>(t + base, t + size, separator);
    // The line may start past the window's start: after the LF of a CR LF
    // that ran over it.
    const uint64_t from = p > base ? ~uint64_t{0} << (p - base) : ~uint64_t{0};
    uint64_t ends = m.ends & from;
    uint64_t marks = m.marks & from;
    for (;;) {
      if constexpr (kFirstField) {
        // Once the first field has ended, the line's other separators
        // count for nothing.
        if (fieldEnd == kNone) {
          const uint64_t both = ends | marks;
          const uint64_t lowest = both & (0 - both);
          if (marks & lowest) {
            fieldEnd = base + static_cast<size_t>(std::countr_zero(lowest));
            continue;
          }
        }
      }
      if (ends == 0) break;
      const size_t e = base + static_cast<size_t>(std::countr_zero(ends));
      const size_t itemEnd = fieldEnd == kNone ? e : fieldEnd;
      if (t[e] == '\0') {
        // The NUL ends the line it stands in, and the text.
        if (e > p) give(std::string_view(t + p, itemEnd - p));
        return;
      }
      give(std::string_view(t + p, itemEnd - p));
      fieldEnd = kNone;
      // CR LF is one line end; so are a lone CR and a lone LF.
      p = e + 1;
      if (t[e] == '\r' && p < size && t[p] == '\n') ++p;
      if (p >= base + 64) break;
      const uint64_t rest = ~uint64_t{0} << (p - base);
      ends &= rest;
      if constexpr (kFirstField) marks &= rest;
    }
  }
  if (p < size) give(std::string_view(t + p, (fieldEnd == kNone ? size : fieldEnd) - p));
}

// Every line of a text, as WalkLines cuts them.
template <class F>
void ForEachLine(std::string_view text, F&& line) {
  WalkLines<false>(text, '\0', line);
}

// The first field of every line of a text: the bytes before the line's
// first `separator`, or the whole line when it has none.
template <class F>
void ForEachFirstField(std::string_view text, char separator, F&& field) {
  WalkLines<true>(text, separator, field);
}

}  // namespace vcl
