// The desktop's shell: the file goes whole to the opener as one argument,
// and the opener's verdict becomes the result.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QStringList>
#include <QTimer>
#include <memory>
#include <optional>

#include "platform/shell/shell.h"
#include "support/temp_dir.h"

namespace {

// A stand-in opener: a small script that writes its process id, the number
// of its arguments and each argument on a line of its own, then exits with
// `status`; one that `stays` first waits until the test tells it to end (or
// its folder is gone).
class FakeOpener {
 public:
  explicit FakeOpener(int status, bool stays = false) {
    script = tmp.File("opener");
    record = tmp.File("arguments.txt");
    std::string body = "#!/bin/sh\necho $$ > '" + tmp.File("pid") + "'\nprintf '%s\\n' \"$#\" > '" + record +
                       ".part'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + ".part'; done\nmv '" +
                       record + ".part' '" + record + "'\n";
    if (stays)
      body += "while [ -d '" + tmp.Path() + "' ] && [ ! -e '" + tmp.File("stop") + "' ]; do sleep 0.05; done\n";
    body += "exit " + std::to_string(status) + "\n";
    tmp.Write("opener", body);
    QFile::setPermissions(QString::fromStdString(script), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  bool Ran() const { return tmp.Exists("arguments.txt"); }
  // The arguments the opener received.
  QStringList Arguments() const {
    QStringList lines = QString::fromUtf8(tmp.Read("arguments.txt")).split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
    if (lines.isEmpty() || lines.first().toInt() != lines.size() - 1) return {QStringLiteral("<garbled>")};
    lines.removeFirst();
    return lines;
  }
  // Tells an opener that stays to end now.
  void Stop() const { tmp.Write("stop", ""); }
  // True once the opener's process is gone for good: ended and reaped (a
  // zombie still has its entry in /proc).
  bool Reaped() const {
    const std::string pid = tmp.Read("pid");
    return !pid.empty() && !QFile::exists(QStringLiteral("/proc/%1").arg(QString::fromStdString(pid).trimmed()));
  }

  TempDir tmp;
  std::string script;
  std::string record;
};

shell::ShellRequest Open(const std::string& file) {
  shell::ShellRequest r;
  r.operation = "open";
  r.file = file;
  return r;
}

// Handles the messages, as the program's loop would, until `done` holds or
// `limitMs` have passed; a timer makes sure the wait wakes up now and then.
template <class Pred>
bool PumpUntil(Pred done, int limitMs = 30000) {
  QTimer wake;
  wake.start(50);
  QElapsedTimer t;
  t.start();
  while (!done()) {
    if (t.elapsed() > limitMs) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
  return true;
}

// The shell's verdict on a request, whether it came at once or from the
// watched opener once it ended (a busy machine may take longer to run it).
int FinalVerdict(shell::IShell& desktop, shell::ShellRequest r) {
  QObject receiver;
  std::optional<int> late;
  r.late = {&receiver, [&](int result) { late = result; }};
  const int result = desktop.Execute(r);
  EXPECT_TRUE(PumpUntil([] { return shell::WatchedOpeners() == 0; })) << "the opener never ended";
  if (result <= 32) {
    EXPECT_FALSE(late) << "a failure reported twice";
    return result;
  }
  return late.value_or(result);
}

TEST(DesktopShell, PathGoesWholeAsOneArgument) {
  FakeOpener opener(0);
  TempDir docs;
  const std::string name = "Aide g\xC3\xA9n\xC3\xA9rale ; $(touch pris) `x` 'y' \"z\" & *.pdf";
  docs.Write(name, "%PDF-1.4\n");
  shell::DesktopShell desktop(opener.script);
  EXPECT_GT(FinalVerdict(desktop, Open(docs.File(name))), 32);
  EXPECT_EQ(opener.Arguments(), QStringList{QString::fromUtf8(docs.File(name).c_str())});
  EXPECT_FALSE(QFile::exists(QStringLiteral("pris")));
  EXPECT_FALSE(docs.Exists("pris"));
}

TEST(DesktopShell, AddressGoesUnencodedAsOneArgument) {
  FakeOpener opener(0);
  shell::DesktopShell desktop(opener.script);
  // The program's texts are Windows-1252: "é" is one byte.
  const std::string link = "mailto:auteur@example.org?subject=A propos \xE9t\xE9 & co";
  EXPECT_GT(FinalVerdict(desktop, Open(link)), 32);
  EXPECT_EQ(opener.Arguments(),
            QStringList{QString::fromUtf8("mailto:auteur@example.org?subject=A propos \xC3\xA9t\xC3\xA9 & co")});
}

struct StatusCase {
  int status;
  int result;
};
void PrintTo(const StatusCase& c, std::ostream* os) { *os << "status " << c.status; }

class DesktopShellStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DesktopShellStatus, OpenersVerdictIsTheResult) {
  FakeOpener opener(GetParam().status);
  shell::DesktopShell desktop(opener.script);
  EXPECT_EQ(FinalVerdict(desktop, Open("mailto:a@example.org?subject=x")), GetParam().result);
  EXPECT_TRUE(opener.Ran());
  EXPECT_TRUE(opener.Reaped());
}

INSTANTIATE_TEST_SUITE_P(Statuses, DesktopShellStatus,
                         ::testing::Values(StatusCase{0, shell::kOpened}, StatusCase{1, shell::SE_ERR_NOASSOC},
                                           StatusCase{2, shell::SE_ERR_FNF}, StatusCase{3, shell::SE_ERR_NOASSOC},
                                           StatusCase{4, shell::SE_ERR_NOASSOC}),
                         [](const auto& info) { return "status" + std::to_string(info.param.status); });

TEST(DesktopShell, MissingFileOrUnknownVerbFailsWithoutOpener) {
  FakeOpener opener(0);
  shell::DesktopShell desktop(opener.script);
  TempDir docs;
  EXPECT_EQ(desktop.Execute(Open(docs.File("Korvane.pdf"))), shell::SE_ERR_FNF);
  EXPECT_EQ(desktop.Execute(Open("")), shell::SE_ERR_FNF);
  docs.Write("Korvane.pdf", "%PDF-1.4\n");
  shell::ShellRequest print = Open(docs.File("Korvane.pdf"));
  print.operation = "print";
  EXPECT_LE(desktop.Execute(print), 32);
  EXPECT_FALSE(opener.Ran());
  // Any letter case of "open" is the open verb.
  shell::ShellRequest upper = Open(docs.File("Korvane.pdf"));
  upper.operation = "Open";
  EXPECT_GT(FinalVerdict(desktop, upper), 32);
}

TEST(DesktopShell, OpenerThatCannotStartFails) {
  TempDir dir;
  shell::DesktopShell desktop(dir.File("no-such-opener"));
  EXPECT_LE(desktop.Execute(Open("mailto:a@example.org")), 32);
}

// An opener that stays (a viewer run in the foreground) doesn't hold the
// call: it counts as opened at once, and its verdict, when it ends, goes to
// the late-failure handler, a failure only. It is reaped either way.
class DesktopShellStays : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DesktopShellStays, VerdictComesLaterWithoutHoldingTheCall) {
  FakeOpener opener(GetParam().status, /*stays=*/true);
  shell::DesktopShell desktop(opener.script);
  QObject receiver;
  std::vector<int> late;
  shell::ShellRequest r = Open("mailto:a@example.org?subject=x");
  r.late = {&receiver, [&](int result) { late.push_back(result); }};
  // The opener can't end before it is told to: the call returned without it.
  EXPECT_EQ(desktop.Execute(r), shell::kOpened);
  EXPECT_EQ(shell::WatchedOpeners(), 1);
  ASSERT_TRUE(PumpUntil([&] { return opener.Ran(); }));
  EXPECT_TRUE(late.empty());
  EXPECT_FALSE(opener.Reaped());

  opener.Stop();
  ASSERT_TRUE(PumpUntil([] { return shell::WatchedOpeners() == 0; })) << "the opener's end went unseen";
  EXPECT_TRUE(opener.Reaped());
  if (GetParam().result > 32)
    EXPECT_TRUE(late.empty());
  else
    EXPECT_EQ(late, std::vector<int>{GetParam().result});
}

INSTANTIATE_TEST_SUITE_P(Statuses, DesktopShellStays,
                         ::testing::Values(StatusCase{0, shell::kOpened}, StatusCase{2, shell::SE_ERR_FNF},
                                           StatusCase{3, shell::SE_ERR_NOASSOC}),
                         [](const auto& info) { return "status" + std::to_string(info.param.status); });

TEST(DesktopShell, LateFailureIsDroppedOnceItsReceiverIsGone) {
  FakeOpener opener(3, /*stays=*/true);
  shell::DesktopShell desktop(opener.script);
  auto receiver = std::make_unique<QObject>();
  int calls = 0;
  shell::ShellRequest r = Open("mailto:a@example.org");
  r.late = {receiver.get(), [&](int) { ++calls; }};
  EXPECT_EQ(desktop.Execute(r), shell::kOpened);
  receiver.reset();
  opener.Stop();
  ASSERT_TRUE(PumpUntil([] { return shell::WatchedOpeners() == 0; }));
  EXPECT_TRUE(opener.Reaped());
  EXPECT_EQ(calls, 0);
}

TEST(ShellExecuteA, PassesEveryArgumentToTheShellInUse) {
  struct Recorder : shell::IShell {
    std::vector<shell::ShellRequest> got;
    int Execute(const shell::ShellRequest& r) override {
      got.push_back(r);
      return 7;
    }
  } rec;
  shell::SetShell(&rec);
  EXPECT_EQ(shell::ShellExecuteA(nullptr, "open", "/a b/c.pdf", nullptr, nullptr, 5), 7);
  EXPECT_EQ(shell::ShellExecuteA(nullptr, "Open", "x", "-p", "/tmp", 1), 7);
  shell::SetShell(nullptr);
  ASSERT_EQ(rec.got.size(), 2u);
  EXPECT_EQ(rec.got[0].file, "/a b/c.pdf");
  EXPECT_FALSE(rec.got[0].parameters.has_value());
  EXPECT_FALSE(rec.got[0].directory.has_value());
  EXPECT_EQ(rec.got[0].showCmd, 5);
  EXPECT_EQ(rec.got[1].operation, "Open");
  EXPECT_EQ(rec.got[1].parameters, std::optional<std::string>("-p"));
  EXPECT_EQ(rec.got[1].directory, std::optional<std::string>("/tmp"));
}

struct AddressCase {
  const char* text;
  bool address;
};

class IsAddressTest : public ::testing::TestWithParam<AddressCase> {};

TEST_P(IsAddressTest, SchemeOrPath) { EXPECT_EQ(shell::IsAddress(GetParam().text), GetParam().address) << GetParam().text; }

INSTANTIATE_TEST_SUITE_P(Texts, IsAddressTest,
                         ::testing::Values(AddressCase{"mailto:a@b.org", true}, AddressCase{"http://x/y", true},
                                           AddressCase{"x-scheme+1.a:z", true}, AddressCase{"/home/a:b.pdf", false},
                                           AddressCase{"C:\\Korvane.pdf", false}, AddressCase{"", false},
                                           AddressCase{"a b:c", false}, AddressCase{"1ab:c", false},
                                           AddressCase{"mailto", false}));

}  // namespace
