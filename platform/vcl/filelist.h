// Reading a text file into a list: the file read block by block, room for
// the whole file reserved once its first block is in, and for a long file
// the list's memory readied a little ahead of the lines that fill it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/rtl/pages.h"
#include "platform/vcl/linewalker.h"
#include "platform/vcl/textfile.h"

namespace vcl {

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

// From which file size on, and how far ahead, the memory of a list is
// readied while a file fills it (see rtl::PageReadier). By default, never.
struct ReadAhead {
  uint64_t fromFileSize = UINT64_MAX;
  size_t ahead = 0;
};

// Fills `list` from the text file `nativePath`, read in blocks of whole
// lines (ReadLineBlocks): `fill(block)` adds to the list what a block gives
// and returns how many bytes that holds. Once the first block is in, room
// for the whole file is reserved in the list as that block tells it
// (ReserveForWholeFile, with the items and bytes the block added). From
// `readAhead.fromFileSize` bytes on, the room the list fills next (its
// Spare(); a list without it is never readied) is readied ahead of it while
// the file is read. Raises EFOpenError as ReadLineBlocks does; the list then
// holds what was read before.
template <class List, class Fill>
void ReadIntoList(const std::string& nativePath, List& list, Fill&& fill, ReadAhead readAhead = {});

namespace detail {

// Whether a block of `blockSize` bytes surely goes into the room left in a
// list: it holds no more lines than bytes, plus one, each costing a list at
// most eight bytes of place, and its text costs at most twice its bytes with
// the lengths in front; no room may be smaller than the most of these.
inline bool BlockFits(const std::vector<rtl::Room>& spare, size_t blockSize) {
  const size_t most = blockSize > (SIZE_MAX - 64) / 8 ? SIZE_MAX : 8 * blockSize + 64;
  for (const rtl::Room& room : spare)
    if (room.size < most) return false;
  return true;
}

// ReadIntoList with the readier as a parameter, for the tests.
template <class Readier, class List, class Fill>
void ReadIntoListReadied(const std::string& nativePath, List& list, Fill&& fill, ReadAhead readAhead) {
  constexpr bool kReadied = requires { list.Spare(); };
  const uint64_t fileSize = FileSize(nativePath);
  std::optional<Readier> readier;
  bool first = true;
  ReadLineBlocks(nativePath, [&](std::string_view block) {
    // A list that has to grow gives up its memory: the readier leaves it
    // first, so that it never touches memory that the list no longer holds.
    if constexpr (kReadied)
      if (readier && !BlockFits(list.Spare(), block.size())) readier->Next({});
    const auto before = static_cast<size_t>(list.Count());
    const size_t bytes = fill(block);
    if (first) {
      first = false;
      ReserveForWholeFile(list, fileSize, block.size(), static_cast<size_t>(list.Count()) - before, bytes);
      if constexpr (kReadied)
        if (fileSize >= readAhead.fromFileSize) readier.emplace(readAhead.ahead);
    }
    if constexpr (kReadied)
      if (readier) readier->Next(list.Spare());
  });
}

}  // namespace detail

template <class List, class Fill>
void ReadIntoList(const std::string& nativePath, List& list, Fill&& fill, ReadAhead readAhead) {
  detail::ReadIntoListReadied<rtl::PageReadier>(nativePath, list, std::forward<Fill>(fill), readAhead);
}

// Every line of a text file, cut as ForEachLine cuts them, given to `add`,
// which puts it into `list`. Each line is counted with its bytes in the
// file, its line end included.
template <class List, class Add>
void ReadLines(const std::string& nativePath, List& list, Add&& add, ReadAhead readAhead = {}) {
  ReadIntoList(
      nativePath, list,
      [&](std::string_view block) {
        ForEachLine(block, add);
        return block.size();
      },
      readAhead);
}

// The first field of every line of a text file (see ForEachFirstField),
// added to `list` (its Add) when `keep(field)` says so.
template <class List, class Keep>
void ReadFirstFields(const std::string& nativePath, char separator, List& list, Keep&& keep,
                     ReadAhead readAhead = {}) {
  ReadIntoList(
      nativePath, list,
      [&](std::string_view block) {
        size_t bytes = 0;
        ForEachFirstField(block, separator, [&](std::string_view field) {
          if (!keep(field)) return;
          list.Add(field);
          bytes += field.size();
        });
        return bytes;
      },
      readAhead);
}

}  // namespace vcl
