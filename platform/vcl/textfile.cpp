#include "platform/vcl/textfile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/rtl/sysutils.h"

namespace vcl {
namespace {

// How much of a file ReadLineBlocks reads at a time.
constexpr size_t kBlockSize = size_t{1} << 17;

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

std::string ReadFileBytes(const std::string& nativePath) {
  const int fd = OpenForReading(nativePath);
  struct stat st {};
  ::fstat(fd, &st);
  std::string data;
  if (st.st_size > 0) data.reserve(static_cast<size_t>(st.st_size));
  char buf[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      ::close(fd);
      throw rtl::EFOpenError(nativePath);
    }
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  ::close(fd);
  return data;
}

void SplitLines(std::string_view text, const std::function<void(std::string_view)>& line) {
  ForEachLine(text, line);
}

void ReadLineBlocks(const std::string& nativePath, const std::function<void(std::string_view)>& block) {
  const int fd = OpenForReading(nativePath);
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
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

void WriteFileAtomic(const std::string& nativePath, std::string_view bytes) {
  // A link is written through, so that it stays a link.
  std::string target = nativePath;
  struct stat lst {};
  if (::lstat(nativePath.c_str(), &lst) == 0 && S_ISLNK(lst.st_mode)) {
    if (char* real = ::realpath(nativePath.c_str(), nullptr)) {
      target = real;
      std::free(real);
    }
  }
  // A folder, or a file that may not be written (marked read-only), is
  // refused before anything is written, as opening it for writing would be:
  // the replacement below would otherwise go round the mark.
  struct stat st {};
  const bool exists = ::stat(target.c_str(), &st) == 0;
  if (exists && (S_ISDIR(st.st_mode) || ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0))
    throw rtl::EFCreateError(nativePath);
  // The temporary file sits beside the target so that the rename stays on
  // one file system.
  std::string tmpl = target + ".XXXXXX";
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) throw rtl::EFCreateError(nativePath);
  // An existing file keeps its permissions; a new one gets the usual ones
  // (the umask applies).
  mode_t mode = st.st_mode & 07777;
  if (!exists) {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  ::fchmod(fd, mode);
  const char* p = bytes.data();
  size_t left = bytes.size();
  bool ok = true;
  while (left > 0) {
    const ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  if (ok && ::fsync(fd) != 0 && errno != EINVAL) ok = false;
  if (::close(fd) != 0) ok = false;
  if (!ok) {
    ::unlink(tmpl.c_str());
    throw rtl::EWriteError();
  }
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    throw rtl::EFCreateError(nativePath);
  }
}

}  // namespace vcl
