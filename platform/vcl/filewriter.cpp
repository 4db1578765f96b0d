#include "platform/vcl/filewriter.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <new>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace vcl {
namespace {

// How much of a file is copied at a time.
constexpr size_t kBlockSize = size_t{1} << 17;

// Marks that nothing of the former file is kept after the new head.
constexpr uint64_t kNothingKept = UINT64_MAX;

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
// machine's memory. Beyond it a write that would have to hold more is
// refused rather than left to exhaust the memory of the machine.
uint64_t MemoryLimit() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long page = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || page <= 0) return uint64_t{1} << 30;
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(page) / 4;
}

// `n` bytes at `offset`; false on any failure, a short file included.
bool ReadAt(int fd, char* p, size_t n, uint64_t offset) {
  while (n > 0) {
    const ssize_t r = ::pread(fd, p, n, static_cast<off_t>(offset));
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= static_cast<size_t>(r);
    offset += static_cast<uint64_t>(r);
  }
  return true;
}

bool WriteAt(int fd, const char* p, size_t n, uint64_t offset) {
  while (n > 0) {
    const ssize_t w = ::pwrite(fd, p, n, static_cast<off_t>(offset));
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    p += w;
    n -= static_cast<size_t>(w);
    offset += static_cast<uint64_t>(w);
  }
  return true;
}

bool Sync(int fd) { return ::fsync(fd) == 0 || errno == EINVAL; }

// Copies the bytes [from, to) of `src` to `dst` at `at`. Only the parts that
// hold data are copied: a hole of the source stays a hole, provided the
// destination is then sized by its caller.
bool CopyRange(int src, uint64_t from, uint64_t to, int dst, uint64_t at) {
  std::vector<char> buffer(kBlockSize);
  uint64_t pos = from;
  while (pos < to) {
    off_t data = ::lseek(src, static_cast<off_t>(pos), SEEK_DATA);
    if (data < 0) {
      if (errno == ENXIO) return true;  // nothing but a hole from here on
      data = static_cast<off_t>(pos);   // holes unknown here: all of it is data
    }
    if (static_cast<uint64_t>(data) >= to) return true;
    off_t hole = ::lseek(src, data, SEEK_HOLE);
    uint64_t end = hole < 0 ? to : std::min<uint64_t>(static_cast<uint64_t>(hole), to);
    for (uint64_t p = static_cast<uint64_t>(data); p < end;) {
      const size_t n = static_cast<size_t>(std::min<uint64_t>(end - p, buffer.size()));
      if (!ReadAt(src, buffer.data(), n, p) || !WriteAt(dst, buffer.data(), n, at + (p - from))) return false;
      p += n;
    }
    pos = end;
  }
  return true;
}

// The new content through a temporary file renamed over the file. False,
// nothing changed, when no temporary file with the file's owner can be made
// beside it; raises on any later failure, the former file then untouched.
bool ReplaceThroughTemporary(const std::string& nativePath, const std::string& target, const struct stat* former,
                             int src, uint64_t keepStart, uint64_t tailSize, std::string_view head) {
  std::string tmpl = target + ".XXXXXX";
  FileDescriptor out(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (out.fd < 0) return false;
  struct Remover {
    const std::string& path;
    bool armed = true;
    ~Remover() {
      if (armed) ::unlink(path.c_str());
    }
  } remover{tmpl};
  mode_t mode = 0;
  if (former) {
    // The file keeps its owner and group, or it is written in place.
    struct stat made {};
    if (::fstat(out.fd, &made) != 0) return false;
    if ((made.st_uid != former->st_uid || made.st_gid != former->st_gid) &&
        ::fchown(out.fd, former->st_uid, former->st_gid) != 0)
      return false;
    mode = former->st_mode & 07777;
  } else {
    // A new file gets the usual permissions (the umask applies).
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  bool ok = ::fchmod(out.fd, mode) == 0 || !former;
  ok = ok && WriteAt(out.fd, head.data(), head.size(), 0);
  if (ok && tailSize > 0) {
    ok = CopyRange(src, keepStart, keepStart + tailSize, out.fd, head.size()) &&
         ::ftruncate(out.fd, static_cast<off_t>(head.size() + tailSize)) == 0;
  }
  ok = ok && Sync(out.fd);
  if (!out.Close()) ok = false;
  if (!ok) throw rtl::EWriteError();
  if (::rename(tmpl.c_str(), target.c_str()) != 0) throw rtl::EFCreateError(nativePath);
  remover.armed = false;
  return true;
}

// The new content written over the file itself; on a failure the former
// content is put back.
void ReplaceInPlace(const std::string& nativePath, const std::string& target, uint64_t oldSize, uint64_t keepStart,
                    uint64_t tailSize, std::string_view head) {
  FileDescriptor f(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (f.fd < 0) throw rtl::EFCreateError(nativePath);
  // What is held of the former file, to put back: only the bytes that the
  // new content overwrites (the rest is cut off last, when all is written),
  // but the whole file when kept bytes have to move.
  const uint64_t newSize = head.size() + tailSize;
  const bool sameSize = head.size() == keepStart;
  const uint64_t held = sameSize ? keepStart : tailSize == 0 ? std::min(oldSize, newSize) : oldSize;
  if (held > MemoryLimit()) throw rtl::EFCreateError(nativePath);
  std::string former;
  try {
    former.resize(static_cast<size_t>(held));
  } catch (const std::bad_alloc&) {
    throw rtl::EFCreateError(nativePath);
  }
  if (!ReadAt(f.fd, former.data(), former.size(), 0)) throw rtl::EFCreateError(nativePath);

  bool ok = WriteAt(f.fd, head.data(), head.size(), 0);
  if (ok && !sameSize && tailSize > 0) ok = WriteAt(f.fd, former.data() + keepStart, tailSize, head.size());
  ok = ok && Sync(f.fd);
  // The former bytes past the new end are cut off only once the rest is safe.
  if (ok && newSize < oldSize) ok = ::ftruncate(f.fd, static_cast<off_t>(newSize)) == 0 && Sync(f.fd);
  if (!ok) {
    WriteAt(f.fd, former.data(), former.size(), 0);
    (void)!::ftruncate(f.fd, static_cast<off_t>(oldSize));
    Sync(f.fd);
    throw rtl::EWriteError();
  }
  if (!f.Close()) throw rtl::EWriteError();
}

// Writes `head` followed by the former file's bytes from `keepFrom` on.
void Replace(const std::string& nativePath, uint64_t keepFrom, std::string_view head) {
  // A link is written through, so that it stays a link.
  std::string target = nativePath;
  struct stat lst {};
  if (::lstat(nativePath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(nativePath.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  // A folder, a device, or a file that may not be written (marked
  // read-only), is refused before anything is written, as opening it for
  // writing would be: the replacement below would otherwise go round the
  // mark.
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && (!S_ISREG(st.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
    throw rtl::EFCreateError(nativePath);
  const uint64_t oldSize = exists ? static_cast<uint64_t>(st.st_size) : 0;
  const uint64_t keepStart = keepFrom == kNothingKept ? oldSize : std::min(keepFrom, oldSize);
  const uint64_t tailSize = oldSize - keepStart;
  FileDescriptor src;
  if (tailSize > 0) {
    src.fd = ::open(target.c_str(), O_RDONLY | O_CLOEXEC);
    if (src.fd < 0) throw rtl::EFCreateError(nativePath);
  }
  // A file with other hard links is written in place, so that every name
  // shows the new content.
  if (!(exists && st.st_nlink > 1) &&
      ReplaceThroughTemporary(nativePath, target, exists ? &st : nullptr, src.fd, keepStart, tailSize, head))
    return;
  if (!exists) throw rtl::EFCreateError(nativePath);
  ReplaceInPlace(nativePath, target, oldSize, keepStart, tailSize, head);
}

}  // namespace

void WriteFileAtomic(const std::string& nativePath, std::string_view bytes) {
  Replace(nativePath, kNothingKept, bytes);
}

void WriteFileHead(const std::string& nativePath, uint64_t headSize, std::string_view head) {
  Replace(nativePath, headSize, head);
}

}  // namespace vcl
