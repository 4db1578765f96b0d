// The one writer of the program's files: it replaces a file's content, whole
// or from its start on.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vcl {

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
