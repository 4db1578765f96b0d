#include "platform/shell/shell.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QSocketNotifier>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "platform/rtl/ansi.h"
#include "platform/rtl/sysutils.h"

extern char** environ;

namespace shell {
namespace {

IShell* g_shell = nullptr;
int g_watched = 0;

DesktopShell& Default() {
  static DesktopShell s;
  return s;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// The opener's verdict from its wait status. xdg-open's status 2: a file
// named on its command line doesn't exist.
int Verdict(int status) {
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return kOpened;
  if (WIFEXITED(status) && WEXITSTATUS(status) == 2) return SE_ERR_FNF;
  return SE_ERR_NOASSOC;
}

// A descriptor that becomes readable when the process ends; -1 where the
// system has none.
int ProcessDescriptor(pid_t pid) {
#ifdef SYS_pidfd_open
  // Closed on exec by itself.
  const long fd = syscall(SYS_pidfd_open, pid, 0);
  if (fd >= 0) return static_cast<int>(fd);
#endif
  (void)pid;
  return -1;
}

// Reaps the process if it has ended; its wait status then.
std::optional<int> Reap(pid_t pid) {
  int status = 0;
  pid_t r;
  do {
    r = waitpid(pid, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == pid) return status;
  // Reaped elsewhere: its verdict is lost, count it as opened.
  if (r < 0) return 0;
  return std::nullopt;
}

// Waits at most `ms` for the process to end, handling no message; its wait
// status when it ended.
std::optional<int> WaitBriefly(pid_t pid, int fd, int ms) {
  using Clock = std::chrono::steady_clock;
  const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
  for (;;) {
    if (const auto status = Reap(pid)) return status;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) return std::nullopt;
    if (fd >= 0) {
      pollfd p{fd, POLLIN, 0};
      poll(&p, 1, static_cast<int>(left));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(std::min<long long>(left, 5)));
    }
  }
}

// An opener still running after the brief wait: reaped when it ends, from
// the message loop, and its failure handed to the request's handler.
class OpenerWatch : public QObject {
 public:
  OpenerWatch(pid_t pid, int fd, LateFailure late)
      : QObject(QCoreApplication::instance()), pid_(pid), fd_(fd), late_(std::move(late)) {
    ++g_watched;
    if (fd_ >= 0) {
      notifier_ = new QSocketNotifier(static_cast<qintptr>(fd_), QSocketNotifier::Read, this);
      connect(notifier_, &QSocketNotifier::activated, this, &OpenerWatch::Check);
    } else {
      poll_ = new QTimer(this);
      connect(poll_, &QTimer::timeout, this, &OpenerWatch::Check);
      poll_->start(200);
    }
  }
  ~OpenerWatch() override {
    // Still running at the program's end: it stays, and nothing waits for it.
    delete notifier_;
    if (fd_ >= 0) close(fd_);
    if (!done_) --g_watched;
  }

 private:
  void Check() {
    if (done_) return;
    const auto status = Reap(pid_);
    if (!status) return;
    done_ = true;
    --g_watched;
    // The descriptor stays readable: no more calls, not even while the
    // handler shows a box.
    if (notifier_) notifier_->setEnabled(false);
    if (poll_) poll_->stop();
    deleteLater();
    const int result = Verdict(*status);
    if (result <= 32 && late_.Armed()) late_.handler(result);
  }

  pid_t pid_;
  int fd_;
  LateFailure late_;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* poll_ = nullptr;
  bool done_ = false;
};

// Starts the opener with `argument` as its one argument, its input from the
// null device, no signal blocked and the signals that this program ignores
// back to their defaults; 0 when it can't be started.
pid_t Spawn(const std::string& opener, const std::string& argument) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  sigaddset(&defaults, SIGPIPE);
  sigaddset(&defaults, SIGXFSZ);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  std::string program = opener, arg = argument;
  std::vector<char*> argv{program.data(), arg.data(), nullptr};
  pid_t pid = 0;
  const int err = posix_spawn(&pid, program.c_str(), &actions, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  posix_spawn_file_actions_destroy(&actions);
  return err == 0 ? pid : 0;
}

}  // namespace

IShell& Shell() { return g_shell ? *g_shell : Default(); }

void SetShell(IShell* s) { g_shell = s; }

int WatchedOpeners() { return g_watched; }

bool IsAddress(const std::string& file) {
  // A scheme: a letter, then letters, digits, "+", "-" or ".", then ":".
  if (file.empty() || !IsAsciiLetter(file[0])) return false;
  size_t i = 1;
  while (i < file.size() &&
         (IsAsciiLetter(file[i]) || IsAsciiDigit(file[i]) || file[i] == '+' || file[i] == '-' || file[i] == '.'))
    ++i;
  // One letter before ":" is a drive, not a scheme.
  return i >= 2 && i < file.size() && file[i] == ':';
}

DesktopShell::DesktopShell(std::string opener, int checkMs) : opener_(std::move(opener)), checkMs_(checkMs) {}

int DesktopShell::Execute(const ShellRequest& r) {
  if (!rtl::SameText(r.operation, "open"))
    return SE_ERR_NOASSOC;
  if (r.file.empty()) return SE_ERR_FNF;
  const bool address = IsAddress(r.file);
  struct stat st {};
  if (!address && stat(r.file.c_str(), &st) != 0) return SE_ERR_FNF;

  const std::string opener = opener_.empty()
                                 ? QStandardPaths::findExecutable(QStringLiteral("xdg-open")).toStdString()
                                 : opener_;
  if (opener.empty()) {
    const QUrl url = address ? QUrl(rtl::FromAnsi(r.file), QUrl::TolerantMode)
                             : QUrl::fromLocalFile(QFileInfo(QString::fromUtf8(r.file.c_str())).absoluteFilePath());
    return QDesktopServices::openUrl(url) ? kOpened : SE_ERR_NOASSOC;
  }

  // The file is the opener's one argument: no command interpreter sees it.
  // A path goes as its native bytes, an address as UTF-8.
  const pid_t pid = Spawn(opener, address ? rtl::FromAnsi(r.file).toStdString() : r.file);
  if (pid == 0) return SE_ERR_NOASSOC;
  const int fd = ProcessDescriptor(pid);
  if (const auto status = WaitBriefly(pid, fd, checkMs_)) {
    if (fd >= 0) close(fd);
    return Verdict(*status);
  }
  // Some openers stay until the program they started ends: let it run, and
  // learn its verdict when it comes.
  if (QCoreApplication::instance()) {
    new OpenerWatch(pid, fd, r.late);
  } else if (fd >= 0) {
    close(fd);
  }
  return kOpened;
}

int ShellExecuteA(QWidget* owner, const char* operation, const std::string& file, const char* parameters,
                  const char* directory, int showCmd, LateFailure late) {
  ShellRequest r;
  r.owner = owner;
  r.operation = operation ? operation : "";
  r.file = file;
  if (parameters) r.parameters = parameters;
  if (directory) r.directory = directory;
  r.showCmd = showCmd;
  r.late = std::move(late);
  return Shell().Execute(r);
}

}  // namespace shell
