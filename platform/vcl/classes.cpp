#include "platform/vcl/classes.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include "platform/vcl/sysutils.h"

namespace vcl {

int OpenForReading(const std::string& nativePath) {
  // Without O_NONBLOCK, opening a pipe would wait for a writer.
  const int fd = ::open(nativePath.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) throw EFOpenError(nativePath);
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    throw EFOpenError(nativePath);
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
      throw EFOpenError(nativePath);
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

const std::string& TStringList::Strings(int i) const {
  if (i < 0 || i >= Count()) throw EStringListError(i);
  return lines_[static_cast<size_t>(i)];
}

void TStringList::Delete(int i) {
  if (i < 0 || i >= Count()) throw EStringListError(i);
  lines_.erase(lines_.begin() + i);
}

void TStringList::LoadFromFile(const std::string& nativePath) {
  const std::string data = ReadFileBytes(nativePath);
  SetText(data);
}

void TStringList::SetText(std::string_view text) {
  std::vector<std::string> lines;
  ForEachLine(text, [&](std::string_view l) { lines.emplace_back(l); });
  lines_ = std::move(lines);
}

std::string TStringList::Text() const {
  size_t size = 0;
  for (const auto& l : lines_) size += l.size() + 2;
  std::string out;
  out.reserve(size);
  for (const auto& l : lines_) {
    out += l;
    out += "\r\n";
  }
  return out;
}

void TStringList::SaveToFile(const std::string& nativePath) const { WriteFileAtomic(nativePath, Text()); }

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
    throw EFCreateError(nativePath);
  // The temporary file sits beside the target so that the rename stays on
  // one file system.
  std::string tmpl = target + ".XXXXXX";
  const int fd = ::mkostemp(tmpl.data(), O_CLOEXEC);
  if (fd < 0) throw EFCreateError(nativePath);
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
    throw EWriteError();
  }
  if (::rename(tmpl.c_str(), target.c_str()) != 0) {
    ::unlink(tmpl.c_str());
    throw EFCreateError(nativePath);
  }
}

}  // namespace vcl
