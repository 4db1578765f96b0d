// The real program on a real X display: a virtual X server (Xvfb) that the
// test starts on a free display number, openbox as window manager when a
// test needs frames, the built Korvane started from a folder of its own, and
// real X input through xdotool. Windows are found with xdotool and xwininfo,
// pictures taken with ImageMagick's import. Every wait polls a condition
// under a generous limit.
#pragma once

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QThread>
#include <csignal>
#include <optional>
#include <string>
#include <vector>

#include "support/temp_dir.h"

namespace x11 {

// Polls `done` every `stepMs` until it holds or `limitMs` have passed.
template <class Pred>
bool WaitUntil(Pred done, int limitMs, int stepMs = 40) {
  QElapsedTimer t;
  t.start();
  for (;;) {
    if (done()) return true;
    if (t.elapsed() > limitMs) return false;
    QThread::msleep(static_cast<unsigned long>(stepMs));
  }
}

// Waits, up to `limitMs`, until `windows()` lists a window; gives the first.
template <class List>
std::optional<unsigned long> WaitFirst(List windows, int limitMs, int stepMs = 40) {
  std::optional<unsigned long> found;
  WaitUntil(
      [&] {
        const std::vector<unsigned long> ids = windows();
        if (!ids.empty()) found = ids.front();
        return found.has_value();
      },
      limitMs, stepMs);
  return found;
}

inline bool HasTool(const char* name) { return !QStandardPaths::findExecutable(QString::fromLatin1(name)).isEmpty(); }

struct Rect {
  int x = 0, y = 0, w = 0, h = 0;
  int Right() const { return x + w; }
  int Bottom() const { return y + h; }
};

// Frame sizes that the window manager drew around a window.
struct Extents {
  int left = 0, right = 0, top = 0, bottom = 0;
};

// A process that the test starts ends with the test, also when the test
// itself is killed or aborts: nothing it started is left running, on the
// display or holding the test's outputs.
inline void EndsWithTheTest(QProcess& p) {
  p.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
}

class Display {
 public:
  Display() = default;
  Display(const Display&) = delete;
  Display& operator=(const Display&) = delete;
  ~Display() {
    Stop(wm_);
    Stop(server_);
  }

  // The tools that these tests need; without Xvfb they can't run at all.
  static bool Available() { return HasTool("Xvfb"); }

  // Starts the server on the first free display number from a start that
  // depends on the process, so that tests running side by side don't meet.
  // `windowRules`, when given, are openbox's rules for some windows (the
  // inside of its <applications> section), added to its usual settings.
  void Start(bool windowManager, const std::string& windowRules = {}) {
    ASSERT_TRUE(HasTool("xdotool") && HasTool("xwininfo") && HasTool("xprop") && HasTool("import"))
        << "xdotool, x11-utils and imagemagick are needed (scripts/packages.txt)";
    int number = 100 + static_cast<int>(getpid() % 800);
    for (int tries = 0; tries < 40 && !server_; ++tries, ++number) {
      if (QFile::exists(QStringLiteral("/tmp/.X%1-lock").arg(number)) ||
          QFile::exists(QStringLiteral("/tmp/.X11-unix/X%1").arg(number)))
        continue;
      auto* p = new QProcess;
      p->setProcessChannelMode(QProcess::MergedChannels);
      p->setStandardOutputFile(QProcess::nullDevice());
      EndsWithTheTest(*p);
      p->start(QStringLiteral("Xvfb"), {QStringLiteral(":%1").arg(number), QStringLiteral("-screen"),
                                         QStringLiteral("0"), QStringLiteral("1280x1024x24"),
                                         QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")});
      name_ = QStringLiteral(":%1").arg(number);
      p->waitForStarted(10000);
      const bool up = WaitUntil(
          [&] { return p->state() != QProcess::Running || Tool("xwininfo", {"-root"}).exitCode == 0; }, 30000, 50);
      if (up && p->state() == QProcess::Running) {
        server_ = p;
      } else {
        Stop(p);
      }
    }
    ASSERT_NE(server_, nullptr) << "no X display could be started";
    if (windowManager) {
      ASSERT_TRUE(HasTool("openbox")) << "openbox is needed (scripts/packages.txt)";
      wm_ = new QProcess;
      wm_->setProcessEnvironment(Environment());
      wm_->setProcessChannelMode(QProcess::MergedChannels);
      wm_->setStandardOutputFile(QProcess::nullDevice());
      QStringList args{QStringLiteral("--sm-disable")};
      if (!windowRules.empty()) {
        QFile usual(QStringLiteral("/etc/xdg/openbox/rc.xml"));
        ASSERT_TRUE(usual.open(QIODevice::ReadOnly)) << "openbox's settings are missing";
        std::string rc = usual.readAll().toStdString();
        const size_t at = rc.find("<applications>");
        ASSERT_NE(at, std::string::npos);
        rc.insert(at + std::string("<applications>").size(), "\n" + windowRules + "\n");
        settings_.Write("rc.xml", rc);
        args << QStringLiteral("--config-file") << QString::fromStdString(settings_.File("rc.xml"));
      }
      EndsWithTheTest(*wm_);
      wm_->start(QStringLiteral("openbox"), args);
      ASSERT_TRUE(WaitUntil(
          [&] { return Tool("xprop", {"-root", "_NET_SUPPORTING_WM_CHECK"}).out.contains(QStringLiteral("window id")); },
          30000))
          << "openbox did not start";
    }
  }

  const QString& Name() const { return name_; }

  // The environment of a program shown on this display.
  QProcessEnvironment Environment() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("DISPLAY"), name_);
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    return env;
  }

  struct Result {
    int exitCode = -1;
    QString out;
  };
  // Runs one of the X tools on this display.
  Result Tool(const char* program, const QStringList& args, int limitMs = 20000) const {
    QProcess p;
    p.setProcessEnvironment(Environment());
    p.setStandardInputFile(QProcess::nullDevice());
    p.start(QString::fromLatin1(program), args);
    Result r;
    if (!p.waitForFinished(limitMs)) {
      p.kill();
      p.waitForFinished();
      return r;
    }
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    return r;
  }

  // Visible windows whose name matches the pattern (xdotool's search).
  std::vector<unsigned long> Windows(const QString& namePattern) const {
    return Ids(Tool("xdotool", {"search", "--onlyvisible", "--name", namePattern}).out);
  }
  // Visible windows of the program (its windows' class).
  std::vector<unsigned long> ProgramWindows() const {
    return Ids(Tool("xdotool", {"search", "--onlyvisible", "--class", "Korvane"}).out);
  }
  std::optional<unsigned long> WaitWindow(const QString& namePattern, int limitMs = 20000) const {
    return WaitFirst([&] { return Windows(namePattern); }, limitMs, 100);
  }

  // A window's client area on the screen; nullopt once it is gone.
  std::optional<Rect> Geometry(unsigned long id) const {
    const Result r = Tool("xwininfo", {"-id", QString::number(id)});
    if (r.exitCode != 0) return std::nullopt;
    Rect g;
    g.x = Field(r.out, "Absolute upper-left X:");
    g.y = Field(r.out, "Absolute upper-left Y:");
    g.w = Field(r.out, "Width:");
    g.h = Field(r.out, "Height:");
    return g;
  }
  bool Viewable(unsigned long id) const {
    return Tool("xwininfo", {"-id", QString::number(id)}).out.contains(QStringLiteral("IsViewable"));
  }
  // A window's outer rectangle, its frame included; empty when the window
  // is not there.
  Rect Outer(unsigned long id) const {
    const auto g = Geometry(id);
    const Extents f = FrameExtents(id);
    return g ? Rect{g->x - f.left, g->y - f.top, g->w + f.left + f.right, g->h + f.top + f.bottom} : Rect{};
  }
  Extents FrameExtents(unsigned long id) const {
    const QString out = Tool("xprop", {"-id", QString::number(id), "_NET_FRAME_EXTENTS"}).out;
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(out);
    Extents e;
    if (m.hasMatch()) {
      e.left = m.captured(1).toInt();
      e.right = m.captured(2).toInt();
      e.top = m.captured(3).toInt();
      e.bottom = m.captured(4).toInt();
    }
    return e;
  }
  // A text property of a window as xprop prints it, e.g.
  // `_NET_WM_NAME(UTF8_STRING) = "..."`.
  QString Property(unsigned long id, const char* name) const {
    return Tool("xprop", {"-id", QString::number(id), QString::fromLatin1(name)}).out.trimmed();
  }

  // The whole screen as the server shows it.
  QImage Shot() const {
    const QString file = QDir::tempPath() + QStringLiteral("/korvane-x11-%1-%2.png").arg(getpid()).arg(shots_++);
    Tool("import", {"-window", "root", file});
    QImage img(file);
    QFile::remove(file);
    return img.convertToFormat(QImage::Format_RGB32);
  }

  // Real input, as a user gives it.
  void Click(int x, int y) const {
    MoveTo(x, y);
    Tool("xdotool", {"click", "1"});
  }
  void DoubleClick(int x, int y) const {
    MoveTo(x, y);
    Tool("xdotool", {"click", "--repeat", "2", "--delay", "80", "1"});
  }
  // Moves the pointer and waits until it is there. (xdotool's own --sync
  // waits for a motion that never comes when the pointer is there already.)
  void MoveTo(int x, int y) const {
    const QString at = QStringLiteral("x:%1 y:%2 ").arg(x).arg(y);
    Tool("xdotool", {"mousemove", QString::number(x), QString::number(y)});
    WaitUntil([&] { return Tool("xdotool", {"getmouselocation"}).out.startsWith(at); }, 20000, 20);
  }
  void Keys(const QStringList& keys) const {
    QStringList args{"key", "--delay", "60"};
    args += keys;
    Tool("xdotool", args);
  }
  void Type(const QString& text) const { Tool("xdotool", {"type", "--delay", "20", text}); }

  // The centres of the items of a window's menu bar, left to right, found
  // in a picture of the bar: runs of dark text pixels, items standing
  // further apart than the words of one item.
  std::vector<QPoint> MenuBarItems(unsigned long window) const {
    std::vector<QPoint> items;
    const auto g = Geometry(window);
    if (!g) return items;
    const QImage img = Shot();
    const int top = g->y + 2, bottom = g->y + 18;
    int start = -1, last = -100;
    for (int x = g->x; x < g->Right() && x < img.width(); ++x) {
      bool dark = false;
      for (int y = top; y < bottom && !dark; ++y) dark = qGray(img.pixel(x, y)) < 110;
      if (!dark) continue;
      if (start >= 0 && x - last > 8) {
        items.push_back(QPoint((start + last) / 2, g->y + 10));
        start = -1;
      }
      if (start < 0) start = x;
      last = x;
    }
    if (start >= 0) items.push_back(QPoint((start + last) / 2, g->y + 10));
    return items;
  }

 private:
  static std::vector<unsigned long> Ids(const QString& out) {
    std::vector<unsigned long> ids;
    for (const QString& line : out.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
      bool ok = false;
      const unsigned long id = line.trimmed().toULong(&ok);
      if (ok) ids.push_back(id);
    }
    return ids;
  }
  static int Field(const QString& out, const char* label) {
    const int at = out.indexOf(QString::fromLatin1(label));
    if (at < 0) return -1;
    const int start = at + static_cast<int>(qstrlen(label));
    const int end = out.indexOf(QLatin1Char('\n'), start);
    return out.mid(start, end - start).trimmed().toInt();
  }
  static void Stop(QProcess*& p) {
    if (!p) return;
    if (p->state() != QProcess::NotRunning) {
      p->terminate();
      if (!p->waitForFinished(5000)) {
        p->kill();
        p->waitForFinished(5000);
      }
    }
    delete p;
    p = nullptr;
  }

  QString name_;
  TempDir settings_;
  QProcess* server_ = nullptr;
  QProcess* wm_ = nullptr;
  mutable int shots_ = 0;
};

// The built program, started from a fresh folder of its own that holds a
// copy of it and of its documents, on a given display, with the platform's
// xcb plugin and a stand-in for xdg-open that records what it was asked to
// open.
class Program {
 public:
  Program() {
    const QString build = qEnvironmentVariable("KORVANE_BUILD_DIR");
    for (const char* f : {"Korvane", "Korvane.pdf", "Chargement.pdf", "Korvane.frf"}) {
      const QString to = QString::fromStdString(dir.File(f));
      QFile::copy(build + QLatin1Char('/') + QLatin1String(f), to);
    }
    QFile::setPermissions(QString::fromStdString(dir.File("Korvane")),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QDir().mkpath(QString::fromStdString(dir.File("bin")));
    QDir().mkpath(QString::fromStdString(dir.File("run")));
    chmod(dir.File("run").c_str(), 0700);
    WriteOpener(false);
  }
  // From the next start on, the stand-in for xdg-open stays running once it
  // has recorded its call, as xdg-open does when it runs the viewer in the
  // foreground; it ends with `EndOpener`, or once the program's folder is
  // gone.
  void KeepOpenerRunning() { WriteOpener(true); }
  // Ends the stand-in that stays, with the given exit status.
  void EndOpener(int status) const {
    dir.Write("opener-status.part", std::to_string(status));
    QFile::rename(QString::fromStdString(dir.File("opener-status.part")),
                  QString::fromStdString(dir.File("opener-status")));
  }
  // True once the stand-in that stays is gone for good: ended, and reaped by
  // the program (a zombie keeps its entry in /proc).
  bool OpenerReaped() const {
    const std::string pid = dir.Read("opener-pid");
    return !pid.empty() && !QFile::exists(QStringLiteral("/proc/%1").arg(QString::fromStdString(pid).trimmed()));
  }
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;
  ~Program() {
    if (proc_.state() != QProcess::NotRunning) {
      proc_.kill();
      proc_.waitForFinished(5000);
    }
  }

  void Start(const Display& display) {
    QProcessEnvironment env = display.Environment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QT_QPA_PLATFORMTHEME"));
    env.insert(QStringLiteral("PATH"),
               QString::fromStdString(dir.File("bin")) + QLatin1Char(':') + env.value(QStringLiteral("PATH")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), QString::fromStdString(dir.File("run")));
    env.insert(QStringLiteral("KORVANE_TEST_OPENED"), QString::fromStdString(dir.File("opened.txt")));
    proc_.setProcessEnvironment(env);
    proc_.setWorkingDirectory(QString::fromStdString(dir.Path()));
    proc_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    proc_.setStandardOutputFile(QProcess::nullDevice());
    proc_.setStandardInputFile(QProcess::nullDevice());
    EndsWithTheTest(proc_);
    proc_.start(QString::fromStdString(dir.File("Korvane")), {});
    ASSERT_TRUE(proc_.waitForStarted(10000));
  }
  bool Running() const { return proc_.state() != QProcess::NotRunning; }
  // True when the program has ended within the limit; its exit code then.
  bool WaitEnd(int limitMs, int* exitCode) {
    if (!proc_.waitForFinished(limitMs)) return false;
    *exitCode = proc_.exitStatus() == QProcess::NormalExit ? proc_.exitCode() : -1;
    return true;
  }
  // What the stand-in for xdg-open was asked to open, one line per call.
  std::string Opened() const { return dir.Read("opened.txt"); }

  // The last-write time of a file of the folder, in nanoseconds; -1 when
  // it doesn't exist.
  long long Mtime(const std::string& name) const {
    struct stat st {};
    if (stat(dir.File(name).c_str(), &st) != 0) return -1;
    return static_cast<long long>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
  }

  TempDir dir;

 private:
  void WriteOpener(bool stays) {
    std::string body = "#!/bin/sh\nprintf '%s\\n' \"$@\" >> \"$KORVANE_TEST_OPENED\"\n";
    if (stays)
      // It holds none of the test's outputs, and ends with the program too.
      body += "exec >/dev/null 2>&1\necho $$ > '" + dir.File("opener-pid") + "'\nwhile [ -d '" + dir.Path() +
              "' ] && kill -0 $PPID && [ ! -e '" +
              dir.File("opener-status") + "' ]; do sleep 0.1; done\nexit \"$(cat '" + dir.File("opener-status") +
              "' 2>/dev/null || echo 0)\"\n";
    dir.Write("bin/xdg-open", body);
    chmod(dir.File("bin/xdg-open").c_str(), 0755);
  }

  QProcess proc_;
};

}  // namespace x11

// Skips a test when no X server can be had at all.
#define KORVANE_NEEDS_XVFB()                                      \
  do {                                                            \
    if (!x11::Display::Available()) GTEST_SKIP() << "Xvfb missing"; \
  } while (0)
