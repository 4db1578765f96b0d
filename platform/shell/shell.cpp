#include "platform/shell/shell.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>
#include <algorithm>

#include "platform/rtl/ansi.h"
#include "platform/rtl/sysutils.h"

namespace shell {
namespace {

IShell* g_shell = nullptr;

DesktopShell& Default() {
  static DesktopShell s;
  return s;
}

bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

IShell& Shell() { return g_shell ? *g_shell : Default(); }

void SetShell(IShell* s) { g_shell = s; }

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

DesktopShell::DesktopShell(std::string opener, int waitMs) : opener_(std::move(opener)), waitMs_(waitMs) {}

int DesktopShell::Execute(const ShellRequest& r) {
  if (!rtl::SameText(r.operation, "open"))
    return SE_ERR_NOASSOC;
  if (r.file.empty()) return SE_ERR_FNF;
  const bool address = IsAddress(r.file);
  const QString target = address ? rtl::FromAnsi(r.file)
                                 : QString::fromUtf8(r.file.data(), static_cast<qsizetype>(r.file.size()));
  if (!address && !QFileInfo::exists(target)) return SE_ERR_FNF;

  const QString opener = opener_.empty() ? QStandardPaths::findExecutable(QStringLiteral("xdg-open"))
                                         : QString::fromUtf8(opener_.c_str());
  if (opener.isEmpty()) {
    const QUrl url =
        address ? QUrl(target, QUrl::TolerantMode) : QUrl::fromLocalFile(QFileInfo(target).absoluteFilePath());
    return QDesktopServices::openUrl(url) ? kOpened : SE_ERR_NOASSOC;
  }

  // The file is the opener's one argument: no command interpreter sees it.
  auto* proc = new QProcess;
  proc->setProgram(opener);
  proc->setArguments({target});
  proc->setProcessChannelMode(QProcess::ForwardedChannels);
  proc->setStandardInputFile(QProcess::nullDevice());
  proc->start();
  if (!proc->waitForStarted(std::max(waitMs_, 1000))) {
    delete proc;
    return SE_ERR_NOASSOC;
  }
  // Wait for the opener's verdict; the windows keep repainting meanwhile.
  QDeadlineTimer deadline(waitMs_);
  while (proc->state() != QProcess::NotRunning && !deadline.hasExpired()) {
    proc->waitForFinished(static_cast<int>(std::clamp<qint64>(deadline.remainingTime(), 1, 50)));
    if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  }
  if (proc->state() != QProcess::NotRunning) {
    // Some openers stay until the program they started ends: let it run.
    QObject::connect(proc, &QProcess::finished, proc, &QObject::deleteLater);
    if (QCoreApplication::instance()) proc->setParent(QCoreApplication::instance());
    return kOpened;
  }
  const bool ok = proc->exitStatus() == QProcess::NormalExit && proc->exitCode() == 0;
  const int code = proc->exitCode();
  delete proc;
  if (ok) return kOpened;
  // xdg-open's status 2: a file named on its command line doesn't exist.
  return code == 2 ? SE_ERR_FNF : SE_ERR_NOASSOC;
}

int ShellExecuteA(QWidget* owner, const char* operation, const std::string& file, const char* parameters,
                  const char* directory, int showCmd) {
  ShellRequest r;
  r.owner = owner;
  r.operation = operation ? operation : "";
  r.file = file;
  if (parameters) r.parameters = parameters;
  if (directory) r.directory = directory;
  r.showCmd = showCmd;
  return Shell().Execute(r);
}

}  // namespace shell
