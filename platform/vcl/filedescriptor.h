// What the text-file readers and the file writer share below the system's
// file calls: an open file's descriptor, closed with its owner, and the most
// of a file that is ever held in memory.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>

namespace vcl::detail {

// How much of a file is read or copied at a time.
inline constexpr size_t kBlockSize = size_t{1} << 17;

struct FileDescriptor {
  int fd = -1;
  FileDescriptor() = default;
  explicit FileDescriptor(int d) : fd(d) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor() {
    if (fd >= 0) ::close(fd);
  }
  // Closes now; false when the system reports a failure (a delayed write).
  bool Close() {
    const int d = fd;
    fd = -1;
    return ::close(d) == 0;
  }
};

// The most of a file that is ever held in memory: a quarter of the
// machine's memory. Beyond it a read or a write that would have to hold more
// is refused rather than left to exhaust the memory of the machine.
inline uint64_t MemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return uint64_t{1} << 30;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) / 4;
}

}  // namespace vcl::detail
