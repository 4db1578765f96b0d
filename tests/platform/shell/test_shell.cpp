// The desktop's shell: the file goes whole to the opener as one argument,
// and the opener's verdict becomes the result.
#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>

#include "platform/shell/shell.h"
#include "support/temp_dir.h"

namespace {

// A stand-in opener: a small script that writes the number of its
// arguments and each argument on a line of its own, then exits with
// `status`.
class FakeOpener {
 public:
  explicit FakeOpener(int status) {
    script = tmp.File("opener");
    record = tmp.File("arguments.txt");
    tmp.Write("opener", "#!/bin/sh\nprintf '%s\\n' \"$#\" > '" + record +
                            "'\nfor a in \"$@\"; do printf '%s\\n' \"$a\" >> '" + record + "'; done\nexit " +
                            std::to_string(status) + "\n");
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

TEST(DesktopShell, PathGoesWholeAsOneArgument) {
  FakeOpener opener(0);
  TempDir docs;
  const std::string name = "Aide g\xC3\xA9n\xC3\xA9rale ; $(touch pris) `x` 'y' \"z\" & *.pdf";
  docs.Write(name, "%PDF-1.4\n");
  shell::DesktopShell desktop(opener.script);
  EXPECT_GT(desktop.Execute(Open(docs.File(name))), 32);
  EXPECT_EQ(opener.Arguments(), QStringList{QString::fromUtf8(docs.File(name).c_str())});
  EXPECT_FALSE(QFile::exists(QStringLiteral("pris")));
  EXPECT_FALSE(docs.Exists("pris"));
}

TEST(DesktopShell, AddressGoesUnencodedAsOneArgument) {
  FakeOpener opener(0);
  shell::DesktopShell desktop(opener.script);
  // The program's texts are Windows-1252: "é" is one byte.
  const std::string link = "mailto:auteur@example.org?subject=A propos \xE9t\xE9 & co";
  EXPECT_GT(desktop.Execute(Open(link)), 32);
  EXPECT_EQ(opener.Arguments(),
            QStringList{QString::fromUtf8("mailto:auteur@example.org?subject=A propos \xC3\xA9t\xC3\xA9 & co")});
}

struct StatusCase {
  int status;
  int result;
};

class DesktopShellStatus : public ::testing::TestWithParam<StatusCase> {};

TEST_P(DesktopShellStatus, OpenersVerdictIsTheResult) {
  FakeOpener opener(GetParam().status);
  shell::DesktopShell desktop(opener.script);
  EXPECT_EQ(desktop.Execute(Open("mailto:a@example.org?subject=x")), GetParam().result);
  EXPECT_TRUE(opener.Ran());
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
  EXPECT_GT(desktop.Execute(upper), 32);
}

TEST(DesktopShell, OpenerThatCannotStartFails) {
  TempDir dir;
  shell::DesktopShell desktop(dir.File("no-such-opener"));
  EXPECT_LE(desktop.Execute(Open("mailto:a@example.org")), 32);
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
