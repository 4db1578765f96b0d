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
// instead: before its first byte is overwritten, what it overwrites or cuts
// off is kept in a recovery file in StateFolder(), so that the file can be
// put back as it was when the write never ends (see RecoverFile), and a
// failure of that write puts the former content back at once. An
// existing file keeps its permissions and owner, and a link is written
// through. Raises EFCreateError when the file can't be created or may not be
// written (or, in place, when no recovery file can be made), EWriteError when
// writing fails.
void WriteFileAtomic(const std::string& nativePath, std::string_view bytes);

// The same for a file whose first `headSize` bytes are replaced by `head`,
// every byte after them kept as it stands (a file without them is taken as
// it is). The kept bytes are copied piece by piece, and a hole of a sparse
// file stays a hole.
void WriteFileHead(const std::string& nativePath, uint64_t headSize, std::string_view head);

// Where the writer keeps what a write in place needs to be undone: the
// folder "korvane" in the user's state folder ($XDG_STATE_HOME, or
// ~/.local/state when that is not set); empty for a user without a home.
std::string StateFolder();

// Makes a file as the last write left it whole: a write in place that never
// ended (the program killed, the machine stopped meanwhile) is undone from
// its recovery file, so that the file holds its former content again, and
// the temporary files that writes killed before their end left beside it are
// removed. For the program's own files, before it reads them; never raises.
// Every write does the same first.
void RecoverFile(const std::string& nativePath);

namespace detail {

// Called by the writer at named moments of a write, for tests that stop the
// process there: "recovery-saved" (in place: the recovery file is on disk,
// nothing of the file is written yet), "part-written" (in place: the first
// half of the new content is written), "written" (in place: the whole new
// content is on disk, the former end not yet cut off), "complete" (in place:
// the file is as the write leaves it, the recovery file not yet removed),
// "temporary-written"
// (the temporary file is complete, not yet renamed over the file). None by
// default.
using WriteHook = void (*)(const char* moment);
void SetWriteHook(WriteHook hook);

}  // namespace detail

}  // namespace vcl
