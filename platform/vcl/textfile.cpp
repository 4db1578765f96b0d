#include "platform/vcl/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/filedescriptor.h"

namespace vcl {
namespace {

using detail::FileDescriptor;
using detail::kBlockSize;
using detail::MemoryLimit;

// Reads the file piece by piece into a text that grows with what it keeps;
// a file that would hold more than MemoryLimit() is refused as unreadable.
std::string ReadPieces(const std::string& nativePath, bool stopAtNul) {
  FileDescriptor f(OpenForReading(nativePath));
  const uint64_t limit = MemoryLimit();
  if (!stopAtNul) {
    struct stat st {};
    if (::fstat(f.fd, &st) == 0 && static_cast<uint64_t>(st.st_size) > limit) throw rtl::EFOpenError(nativePath);
  }
  std::string data;
  for (;;) {
    const size_t held = data.size();
    if (held > limit) throw rtl::EFOpenError(nativePath);
    data.resize(held + kBlockSize);
    const ssize_t n = ::read(f.fd, data.data() + held, kBlockSize);
    if (n < 0) {
      data.resize(held);
      if (errno == EINTR) continue;
      throw rtl::EFOpenError(nativePath);
    }
    data.resize(held + static_cast<size_t>(n));
    if (n == 0) break;
    if (!stopAtNul) continue;
    if (const void* nul = std::memchr(data.data() + held, '\0', static_cast<size_t>(n))) {
      data.resize(static_cast<size_t>(static_cast<const char*>(nul) - data.data()));
      break;
    }
  }
  return data;
}


}  // namespace

int OpenForReading(const std::string& nativePath) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw rtl::EFOpenError(nativePath);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw rtl::EFOpenError(nativePath);
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

std::string ReadFileBytes(const std::string& nativePath) { return ReadPieces(nativePath, true); }

std::string ReadWholeFile(const std::string& nativePath) { return ReadPieces(nativePath, false); }

void ReadLineBlocks(const std::string& nativePath, const std::function<void(std::string_view)>& block) {
  const FileDescriptor f(OpenForReading(nativePath));
  const int fd = f.fd;
  const uint64_t limit = MemoryLimit();
  std::vector<char> buffer(kBlockSize);
  std::string rest;         // the start of a line that the piece before ended in
  bool skipLF = false;      // the piece before ended with a CR, whose LF may come now
  for (;;) {
    ssize_t n = ::read(fd, buffer.data(), buffer.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      throw rtl::EFOpenError(nativePath);
    }
    if (n == 0) break;
    std::string_view piece(buffer.data(), static_cast<size_t>(n));
    bool end = false;
    if (const void* nul = std::memchr(piece.data(), '\0', piece.size())) {
      piece = piece.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - piece.data()));
      end = true;
    }
    if (skipLF && !piece.empty()) {
      if (piece.front() == '\n') piece.remove_prefix(1);
      skipLF = false;
    }
    const size_t last = piece.find_last_of("\r\n");
    if (last == std::string_view::npos) {
      // A line that alone would exhaust the memory is refused.
      if (rest.size() > limit) throw rtl::EFOpenError(nativePath);
      rest.append(piece);
    } else {
      size_t from = 0;
      if (!rest.empty()) {
        // The line begun before ends in this piece.
        size_t first = piece.find_first_of("\r\n");
        if (piece[first] == '\r' && first + 1 < piece.size() && piece[first + 1] == '\n') ++first;
        rest.append(piece.substr(0, first + 1));
        block(std::string_view(rest));
        rest.clear();
        from = first + 1;
      }
      if (from <= last) block(piece.substr(from, last + 1 - from));
      rest.assign(piece.substr(last + 1));
      skipLF = piece[last] == '\r' && last + 1 == piece.size();
    }
    if (end) break;
  }
  if (!rest.empty()) block(std::string_view(rest));
}

uint64_t FileSize(const std::string& nativePath) {
  struct stat st {};
  return ::stat(nativePath.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}

}  // namespace vcl
