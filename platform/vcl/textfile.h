// Text files as every reader and writer of the program sees them: opening
// for reading, reading whole or block by block, cutting into lines, and the
// one writer that replaces a file's content.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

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

// Writes `bytes` as the whole new content of a file. Where the folder
// allows it, the content goes to a temporary file beside the file that is
// renamed over it once complete, so the former file stays whole on any
// failure. Where no temporary file can be made there (a folder that can't be
// written), or where the file has other hard links or an owner that the
// temporary file can't be given, an existing file is written in place
// instead, and a failure of that write puts the former content back. An
// existing file keeps its permissions and owner, and a link is written
// through. Raises EFCreateError when the file can't be created or may not be
// written, EWriteError when writing fails.
void WriteFileAtomic(const std::string& nativePath, std::string_view bytes);

// The same for a file whose first `headSize` bytes are replaced by `head`,
// every byte after them kept as it stands (a file without them is taken as
// it is). The kept bytes are copied piece by piece, and a hole of a sparse
// file stays a hole.
void WriteFileHead(const std::string& nativePath, uint64_t headSize, std::string_view head);

}  // namespace vcl
