// Text files as every reader of the program sees them: opening for reading,
// reading whole or block by block, cutting into lines. The one writer is in
// filewriter.h.
#pragma once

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

}  // namespace vcl
