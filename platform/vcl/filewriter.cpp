#include "platform/vcl/filewriter.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/filedescriptor.h"

namespace vcl {
namespace {

// Marks that nothing of the former file is kept after the new head.
constexpr uint64_t kNothingKept = UINT64_MAX;

using detail::FileDescriptor;
using detail::kBlockSize;
using detail::MemoryLimit;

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

std::atomic<detail::WriteHook> g_hook{nullptr};

// Tells the test hook, if any, that the write has come to `moment`.
void Moment(const char* moment) {
  if (const detail::WriteHook hook = g_hook.load(std::memory_order_relaxed)) hook(moment);
}

std::string FolderOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Makes a folder's entries (a rename, a removal) safe on disk.
void SyncFolder(const std::string& folder) {
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

// The folder, and those above it, made where missing (for the user alone).
bool MakeFolders(const std::string& folder) {
  struct stat st {};
  if (::stat(folder.c_str(), &st) == 0) return S_ISDIR(st.st_mode);
  const std::string parent = FolderOf(folder);
  if (parent != folder && !MakeFolders(parent)) return false;
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// What the writer's temporary files are named after the file's own name,
// before the six characters that mkostemp picks: a mark of the program's
// own, so that no other file beside it (a user's "Korvane.ini.backup") can
// pass for one.
constexpr std::string_view kTemporaryMark = ".korvane-tmp.";

std::string TemporaryTemplate(const std::string& path) { return path + std::string(kTemporaryMark) + "XXXXXX"; }

// Whether `name` is one of the temporary files that mkostemp makes from
// `base`: the base, the mark, and six letters or digits.
bool IsTemporaryName(std::string_view name, std::string_view base) {
  const size_t at = base.size() + kTemporaryMark.size();
  if (name.size() != at + 6 || name.substr(0, base.size()) != base ||
      name.substr(base.size(), kTemporaryMark.size()) != kTemporaryMark)
    return false;
  for (const char c : name.substr(at))
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'))) return false;
  return true;
}

// Removes the temporary files of `path` that a write killed before its end
// left beside it: only names of that exact pattern, only plain files of this
// user, and never one that a write under way still holds (it keeps a lock
// on its temporary file).
void RemoveLeftoverTemporaries(const std::string& path) {
  const std::string folder = FolderOf(path);
  const std::string base = NameOf(path);
  if (base.empty() || base.size() + kTemporaryMark.size() + 6 > NAME_MAX) return;
  DIR* d = ::opendir(folder.c_str());
  if (!d) return;
  const int dfd = ::dirfd(d);
  while (const dirent* e = ::readdir(d)) {
    if (!IsTemporaryName(e->d_name, base)) continue;
    const int fd = ::openat(dfd, e->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() && st.st_nlink == 1 &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
      // Still the file that was looked at, under that name.
      struct stat now {};
      if (::fstatat(dfd, e->d_name, &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == st.st_dev &&
          now.st_ino == st.st_ino)
        ::unlinkat(dfd, e->d_name, 0);
    }
    ::close(fd);
  }
  ::closedir(d);
}

// The file that a write to `nativePath` reaches, by its full path: a link is
// written through, so that it stays a link.
std::string TargetOf(const std::string& nativePath) {
  if (char* real = ::realpath(nativePath.c_str(), nullptr)) {
    std::string target = real;
    std::free(real);
    return target;
  }
  return nativePath;
}

// ---------------------------------------------------------------------------
// The recovery file of a write in place: before the first byte of a file is
// overwritten, the bytes the write overwrites or cuts off, and the file's
// length, are put safely on disk in the user's state folder; the recovery
// file is removed once the write is complete. A recovery file found later
// means a write that never ended (the program killed, the machine stopped):
// the file is put back as it was before it.
//
// Its layout: kRecoveryMark, then in the machine's byte order the length of
// the file's path, the path, the file's device and inode numbers, its former
// length and the number of former bytes kept, then those bytes, from the
// file's first on.

constexpr char kRecoveryMark[16] = "Korvane-undo-1\n";

struct RecoveryHeader {
  uint64_t device = 0, inode = 0, oldSize = 0, held = 0;
};

// The name of the recovery file of `target` (a full path): short, and the
// same for the same path.
std::string RecoveryName(const std::string& target) {
  uint64_t h = 0xcbf29ce484222325ull;
  for (const unsigned char c : target) h = (h ^ c) * 0x100000001b3ull;
  static const char kHex[] = "0123456789abcdef";
  std::string name(16, '0');
  for (int k = 15; k >= 0; --k, h >>= 4) name[static_cast<size_t>(k)] = kHex[h & 15];
  return name + ".undo";
}

// Empty when the user has no state folder.
std::string RecoveryPath(const std::string& target) {
  const std::string folder = StateFolder();
  return folder.empty() ? folder : folder + "/" + RecoveryName(target);
}

std::string RecoveryHead(const std::string& target, const RecoveryHeader& h) {
  std::string head(kRecoveryMark, sizeof kRecoveryMark);
  const auto put = [&head](uint64_t v) { head.append(reinterpret_cast<const char*>(&v), sizeof v); };
  put(target.size());
  head += target;
  put(h.device);
  put(h.inode);
  put(h.oldSize);
  put(h.held);
  return head;
}

// Reads the head of a recovery file; false when it isn't one of `target`
// or isn't whole. `dataAt` gets where the kept bytes begin.
bool ReadRecoveryHead(int fd, const std::string& target, RecoveryHeader& h, uint64_t& dataAt) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  std::string head(sizeof kRecoveryMark + 8 + target.size() + 32, '\0');
  if (!ReadAt(fd, head.data(), head.size(), 0)) return false;
  if (std::memcmp(head.data(), kRecoveryMark, sizeof kRecoveryMark) != 0) return false;
  const char* p = head.data() + sizeof kRecoveryMark;
  const auto get = [&p] {
    uint64_t v = 0;
    std::memcpy(&v, p, sizeof v);
    p += sizeof v;
    return v;
  };
  if (get() != target.size() || std::string_view(p, target.size()) != target) return false;
  p += target.size();
  h.device = get();
  h.inode = get();
  h.oldSize = get();
  h.held = get();
  dataAt = head.size();
  return h.held <= h.oldSize && static_cast<uint64_t>(st.st_size) == dataAt + h.held;
}

// A recovery file removed for good.
void RemoveRecovery(const std::string& recovery) {
  ::unlink(recovery.c_str());
  SyncFolder(FolderOf(recovery));
}

enum class Undo { Nothing, Done, Busy, Failed };

// Puts `target` back as it was before a write in place that never ended,
// from its recovery file, which is then removed. Busy: a write is under way
// (it holds its recovery file); Failed: the file could not be put back, the
// recovery file kept for a next time.
Undo UndoUnfinishedWrite(const std::string& target) {
  const std::string recovery = RecoveryPath(target);
  if (recovery.empty()) return Undo::Nothing;
  RemoveLeftoverTemporaries(recovery);
  FileDescriptor r(::open(recovery.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
  if (r.fd < 0) return Undo::Nothing;
  if (::flock(r.fd, LOCK_EX | LOCK_NB) != 0) return Undo::Busy;
  struct stat rst {};
  // Removed meanwhile by the write that held it: that write is complete.
  if (::fstat(r.fd, &rst) != 0 || rst.st_nlink == 0) return Undo::Nothing;
  const auto drop = [&recovery] { RemoveRecovery(recovery); };
  RecoveryHeader h;
  uint64_t dataAt = 0;
  if (!ReadRecoveryHead(r.fd, target, h, dataAt)) {
    // Not one this writer made whole for this file: it can put nothing back.
    drop();
    return Undo::Nothing;
  }
  FileDescriptor f(::open(target.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
  struct stat st {};
  if (f.fd < 0) {
    if (errno != ENOENT) return Undo::Failed;
    drop();  // the file is gone: nothing to put back
    return Undo::Nothing;
  }
  if (::fstat(f.fd, &st) != 0) return Undo::Failed;
  if (static_cast<uint64_t>(st.st_dev) != h.device || static_cast<uint64_t>(st.st_ino) != h.inode) {
    drop();  // another file has taken the name since
    return Undo::Nothing;
  }
  if (!CopyRange(r.fd, dataAt, dataAt + h.held, f.fd, 0) || ::ftruncate(f.fd, static_cast<off_t>(h.oldSize)) != 0 ||
      !Sync(f.fd) || !f.Close())
    return Undo::Failed;
  drop();
  return Undo::Done;
}

// The file `target` as the last write left it whole: the leftover
// temporaries of killed writes removed, a write in place that never ended
// undone.
Undo Recover(const std::string& target) {
  RemoveLeftoverTemporaries(target);
  return UndoUnfinishedWrite(target);
}

// Puts the recovery file of a write in place safely on disk: a temporary
// file in the state folder, renamed once complete. It keeps `former`, then
// the bytes of `file` from there up to h.held. The descriptor that is
// given back holds the file's lock for the length of the write; -1 when it
// could not be made.
int SaveRecovery(const std::string& target, const RecoveryHeader& h, std::string_view former, int file) {
  const std::string recovery = RecoveryPath(target);
  if (recovery.empty()) return -1;
  const std::string folder = FolderOf(recovery);
  if (!MakeFolders(folder)) return -1;
  std::string tmpl = TemporaryTemplate(recovery);
  FileDescriptor out(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (out.fd < 0) return -1;
  const std::string head = RecoveryHead(target, h);
  // The former bytes past those held (the end that the write cuts off) come
  // from the file itself; a hole stays a hole.
  const bool ok = ::flock(out.fd, LOCK_EX) == 0 && WriteAt(out.fd, head.data(), head.size(), 0) &&
                  WriteAt(out.fd, former.data(), former.size(), head.size()) &&
                  (h.held <= former.size() || CopyRange(file, former.size(), h.held, out.fd, head.size() + former.size())) &&
                  ::ftruncate(out.fd, static_cast<off_t>(head.size() + h.held)) == 0 && Sync(out.fd) &&
                  ::rename(tmpl.c_str(), recovery.c_str()) == 0;
  if (!ok) {
    ::unlink(tmpl.c_str());
    return -1;
  }
  SyncFolder(folder);
  const int fd = out.fd;
  out.fd = -1;
  return fd;
}

// The recovery file of a write that is complete, or whose former content
// was put back, removed.
void DropRecovery(const std::string& target, FileDescriptor& held) {
  RemoveRecovery(RecoveryPath(target));
  held.Close();
}

// The new content through a temporary file renamed over the file. False,
// nothing changed, when no temporary file with the file's owner can be made
// beside it; raises on any later failure, the former file then untouched.
bool ReplaceThroughTemporary(const std::string& nativePath, const std::string& target, const struct stat* former,
                             int src, uint64_t keepStart, uint64_t tailSize, std::string_view head) {
  std::string tmpl = TemporaryTemplate(target);
  FileDescriptor out(::mkostemp(tmpl.data(), O_CLOEXEC));
  if (out.fd < 0) return false;
  // The lock tells a later look for leftovers that this one is in use.
  ::flock(out.fd, LOCK_EX);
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
  Moment("temporary-written");
  if (::rename(tmpl.c_str(), target.c_str()) != 0) throw rtl::EFCreateError(nativePath);
  remover.armed = false;
  return true;
}

// The new content written over the file itself. Before its first byte is
// overwritten, what the write overwrites or cuts off is safe in a recovery
// file, from which a later start puts the file back if the write never ends;
// on a failure here the former content is put back at once.
void ReplaceInPlace(const std::string& nativePath, const std::string& target, uint64_t oldSize, uint64_t keepStart,
                    uint64_t tailSize, std::string_view head) {
  FileDescriptor f(::open(target.c_str(), O_RDWR | O_CLOEXEC));
  if (f.fd < 0) throw rtl::EFCreateError(nativePath);
  struct stat st {};
  if (::fstat(f.fd, &st) != 0) throw rtl::EFCreateError(nativePath);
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

  // The recovery file keeps every byte that changes: those held here, and
  // those cut off past the new end, copied from the file itself.
  RecoveryHeader undo;
  undo.device = static_cast<uint64_t>(st.st_dev);
  undo.inode = static_cast<uint64_t>(st.st_ino);
  undo.oldSize = oldSize;
  undo.held = sameSize ? keepStart : oldSize;
  FileDescriptor recovery(SaveRecovery(target, undo, former, f.fd));
  if (recovery.fd < 0) throw rtl::EFCreateError(nativePath);
  Moment("recovery-saved");

  const size_t part = head.size() / 2;
  bool ok = WriteAt(f.fd, head.data(), part, 0);
  if (ok) Moment("part-written");
  ok = ok && WriteAt(f.fd, head.data() + part, head.size() - part, part);
  if (ok && !sameSize && tailSize > 0) ok = WriteAt(f.fd, former.data() + keepStart, tailSize, head.size());
  ok = ok && Sync(f.fd);
  if (ok) Moment("written");
  // The former bytes past the new end are cut off only once the rest is safe.
  if (ok && newSize < oldSize) ok = ::ftruncate(f.fd, static_cast<off_t>(newSize)) == 0 && Sync(f.fd);
  // On a failure, the file is put back at once from the recovery file,
  // which holds every byte that changed (those held here may not: the end
  // cut off is not among them); when that fails too, the recovery file stays
  // for the next start.
  const auto putBack = [&] {
    recovery.Close();
    UndoUnfinishedWrite(target);
    throw rtl::EWriteError();
  };
  if (!ok) putBack();
  Moment("complete");
  if (!f.Close()) putBack();
  DropRecovery(target, recovery);
}

// Writes `head` followed by the former file's bytes from `keepFrom` on.
void Replace(const std::string& nativePath, uint64_t keepFrom, std::string_view head) {
  const std::string target = TargetOf(nativePath);
  // A write in place that never ended is undone first. The head of a file
  // whose rest is kept was made from what the caller read of it: read then,
  // the file was not as it is now, and nothing is written.
  switch (Recover(target)) {
    case Undo::Nothing:
      break;
    case Undo::Done:
      if (keepFrom != kNothingKept) throw rtl::EFCreateError(nativePath);
      break;
    case Undo::Busy:
    case Undo::Failed:
      throw rtl::EFCreateError(nativePath);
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

std::string StateFolder() {
  std::string base;
  const char* state = std::getenv("XDG_STATE_HOME");
  if (state && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
      const passwd* pw = ::getpwuid(::geteuid());
      home = pw ? pw->pw_dir : nullptr;
    }
    // Without a home of its own the user has no state folder.
    if (!home || home[0] != '/') return std::string();
    base = std::string(home) + "/.local/state";
  }
  return base + "/korvane";
}

void RecoverFile(const std::string& nativePath) { Recover(TargetOf(nativePath)); }

void detail::SetWriteHook(WriteHook hook) { g_hook.store(hook, std::memory_order_relaxed); }

void WriteFileAtomic(const std::string& nativePath, std::string_view bytes) {
  Replace(nativePath, kNothingKept, bytes);
}

void WriteFileHead(const std::string& nativePath, uint64_t headSize, std::string_view head) {
  Replace(nativePath, headSize, head);
}

}  // namespace vcl
