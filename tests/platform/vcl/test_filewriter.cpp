// The file writer: through a temporary file where the folder allows it, in
// place where it does not, the former content put back when the write fails.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/filewriter.h"
#include "platform/vcl/textfile.h"
#include "support/file_size_limit.h"
#include "support/killed_write.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"

namespace {

constexpr off_t k40GB = off_t{40} << 30;

// A sparse file: `bytes`, then NUL bytes up to `size`; no disk space used.
void WriteSparse(const TempDir& dir, const std::string& name, const std::string& bytes, off_t size) {
  dir.Write(name, bytes);
  ASSERT_EQ(::truncate(dir.File(name).c_str(), size), 0);
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

// A file name that leaves no room for the temporary file's suffix: the
// temporary file can't be made beside it, whoever runs the test.
std::string LongName() { return std::string(250, 'k') + ".QMX"; }

}  // namespace

TEST(Writer, WritesInPlaceWhenNoTemporaryFileCanBeMade) {
  TempDir dir;
  const std::string path = dir.File(LongName());
  dir.Write(LongName(), "ancien;tirage;001;\r\n");
  const ino_t inode = StatOf(path).st_ino;
  vcl::WriteFileAtomic(path, "nouveau;tirage;001;\r\nBrest;;002;\r\n");
  EXPECT_EQ(dir.Read(LongName()), "nouveau;tirage;001;\r\nBrest;;002;\r\n");
  EXPECT_EQ(StatOf(path).st_ino, inode) << "the file itself was written";
  vcl::WriteFileAtomic(path, "court\r\n");
  EXPECT_EQ(dir.Read(LongName()), "court\r\n") << "a shorter content leaves nothing of the former";
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden).size(), 1);

  // A new file can't be made that way.
  const std::string absent = dir.File(std::string(250, 'z') + ".QMX");
  EXPECT_THROW(vcl::WriteFileAtomic(absent, "x"), rtl::EFCreateError);
}

TEST(Writer, ReadOnlyFolderWritableFileIsWrittenInPlace) {
  TempDir dir;
  dir.Write("korvane.QMX", "ancien\r\n");
  ASSERT_EQ(::chmod(dir.File("korvane.QMX").c_str(), 0666), 0);
  {
    ReadOnlyFolder ro(dir.Path());
    if (ro.StillWritable()) GTEST_SKIP() << "this process writes in a read-only folder";
    vcl::WriteFileAtomic(dir.File("korvane.QMX"), "nouveau\r\n");
    try {
      vcl::WriteFileAtomic(dir.File("autre.QMX"), "x");
      ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& e) {
      EXPECT_EQ(e.Message(), "Impossible de cr\xE9" "er le fichier " + dir.File("autre.QMX"));
    }
  }
  EXPECT_EQ(dir.Read("korvane.QMX"), "nouveau\r\n");
  EXPECT_FALSE(dir.Exists("autre.QMX"));
}

TEST(Writer, InPlaceWriteThatFailsPartWayPutsTheFormerContentBack) {
  TempDir dir;
  const std::string path = dir.File(LongName());
  const std::string former = "ancien;tirage;001;\r\nBrest;;002;\r\n";
  dir.Write(LongName(), former);
  std::string bigger;
  for (int i = 0; i < 100; ++i) bigger += "Equipe " + std::to_string(i) + ";Autre;001;\r\n";

  std::string message;
  {
    // The write stops after 1000 bytes, past the former end (the recovery
    // file, path and former content, is smaller).
    const FileSizeLimit limit(1000);
    ASSERT_TRUE(limit.Set());
    try {
      vcl::WriteFileAtomic(path, bigger);
    } catch (const rtl::EWriteError& e) {
      message = e.Message();
    }
  }

  EXPECT_EQ(message, "Erreur d'\xE9" "criture dans le flux");
  EXPECT_EQ(dir.Read(LongName()), former);
}

// In place, a new content holds only what it overwrites of the former file:
// a huge results file is replaced by a small draw.
TEST(Writer, InPlaceReplacementOfAHugeFile) {
  TempDir dir;
  WriteSparse(dir, LongName(), "ancien;tirage;001;\r\n", k40GB);
  vcl::WriteFileAtomic(dir.File(LongName()), "Rouen;Caen;001;\r\n");
  EXPECT_EQ(dir.Read(LongName()), "Rouen;Caen;001;\r\n");
}

TEST(Writer, HardLinksAndOwnerAreKept) {
  TempDir dir;
  dir.Write("korvane.QMX", "ancien\r\n");
  ASSERT_EQ(::link(dir.File("korvane.QMX").c_str(), dir.File("copie.QMX").c_str()), 0);
  vcl::WriteFileAtomic(dir.File("korvane.QMX"), "nouveau\r\n");
  EXPECT_EQ(dir.Read("copie.QMX"), "nouveau\r\n") << "the other name shows the new content";
  EXPECT_EQ(StatOf(dir.File("korvane.QMX")).st_nlink, 2u);

  if (::geteuid() != 0) GTEST_SKIP() << "changing a file's owner needs root";
  // Root writes a file of another owner: the file keeps its owner.
  dir.Write("autre.QMX", "ancien\r\n");
  ASSERT_EQ(::chown(dir.File("autre.QMX").c_str(), 65534, 65534), 0);
  vcl::WriteFileAtomic(dir.File("autre.QMX"), "nouveau\r\n");
  EXPECT_EQ(StatOf(dir.File("autre.QMX")).st_uid, 65534u);
  EXPECT_EQ(StatOf(dir.File("autre.QMX")).st_gid, 65534u);

  // Another user may write the file (through its group) but can't give a
  // file of its own the file's owner: the file is written in place.
  dir.Write("groupe.QMX", "ancien\r\n");
  ASSERT_EQ(::chmod(dir.File("groupe.QMX").c_str(), 0664), 0);
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  {
    Unprivileged user;
    vcl::WriteFileAtomic(dir.File("groupe.QMX"), "nouveau\r\n");
  }
  ::chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(dir.Read("groupe.QMX"), "nouveau\r\n");
  EXPECT_EQ(StatOf(dir.File("groupe.QMX")).st_uid, 0u);
  EXPECT_EQ(StatOf(dir.File("groupe.QMX")).st_mode & 07777, 0664u);
}

TEST(Writer, NewHeadKeepsTheRestOfAHugeSparseFile) {
  TempDir dir;
  WriteSparse(dir, "Korvane.ini", "A;B;C\r\n", k40GB);
  vcl::WriteFileHead(dir.File("Korvane.ini"), 7, "[MiseAjour]\r\nNoValide=1\r\n");
  const struct stat st = StatOf(dir.File("Korvane.ini"));
  EXPECT_EQ(st.st_size, k40GB - 7 + 25);
  EXPECT_LT(st.st_blocks, 1 << 16) << "the hole stays a hole";
  std::string head(32, '?');
  QFile f(QString::fromStdString(dir.File("Korvane.ini")));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  ASSERT_EQ(f.read(head.data(), 32), 32);
  EXPECT_EQ(head, "[MiseAjour]\r\nNoValide=1\r\n" + std::string(7, '\0'));
  ASSERT_TRUE(f.seek(k40GB - 7 + 25 - 1));
  char last = '?';
  ASSERT_EQ(f.read(&last, 1), 1);
  EXPECT_EQ(last, '\0');

  // In place, a head of the same size is written alone; one that moves the
  // huge rest would have to hold it and is refused, the file unchanged.
  WriteSparse(dir, LongName(), "NoValide=1\r\n", k40GB);
  vcl::WriteFileHead(dir.File(LongName()), 12, "NoValide=0\r\n");
  EXPECT_EQ(vcl::ReadFileBytes(dir.File(LongName())), "NoValide=0\r\n");
  EXPECT_THROW(vcl::WriteFileHead(dir.File(LongName()), 12, "NoValide=10\r\n"), rtl::EFCreateError);
  EXPECT_EQ(vcl::ReadFileBytes(dir.File(LongName())), "NoValide=0\r\n");
  EXPECT_EQ(StatOf(dir.File(LongName())).st_size, k40GB);
}

// ---------------------------------------------------------------------------
// Writes that never end: the process killed at a moment of the write. A
// write in place is undone from its recovery file by the next look at the
// file; a temporary file left behind is removed.

namespace {

// The files in a folder, hidden ones included.
QStringList FilesIn(const std::string& folder) {
  return QDir(QString::fromStdString(folder)).entryList(QDir::Files | QDir::Hidden | QDir::System);
}

std::string Lines(const char* first, int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += first + std::to_string(i) + ";Autre;001;\r\n";
  return out;
}

struct KillCase {
  const char* name;
  const char* moment;   // where the write is killed; nullptr: not at all
  bool head;            // WriteFileHead of the former file's first `keep` bytes, else WriteFileAtomic
  uint64_t keep;
  std::string former, written;
  bool undone;          // the file holds its former content after the look, else the new one
};

}  // namespace

TEST(KilledWrite, InPlaceIsUndoneOrCompleteAndNothingIsLeft) {
  const std::string former = Lines("ancien", 2000);
  const KillCase cases[] = {
      {"LongerBeforeAnyByte", "recovery-saved", false, 0, former, Lines("nouveau", 4000), true},
      {"LongerHalfWritten", "part-written", false, 0, former, Lines("nouveau", 4000), true},
      {"ShorterHalfWritten", "part-written", false, 0, former, Lines("n", 10), true},
      {"ShorterFormerEndNotYetCut", "written", false, 0, former, Lines("n", 10), true},
      {"ShorterCutRecoveryNotYetRemoved", "complete", false, 0, former, Lines("n", 10), true},
      {"ShorterComplete", nullptr, false, 0, former, Lines("n", 10), false},
      {"HeadOfTheSameSize", "part-written", true, 12, "NoValide=1\r\n" + former, "NoValide=0\r\n", true},
      {"HeadThatMovesTheRest", "part-written", true, 12, "NoValide=1\r\n" + former, "NoValide=10\r\n", true},
      {"HeadThatMovesTheRestComplete", nullptr, true, 12, "NoValide=1\r\n" + former, "NoValide=10\r\n", false},
  };
  for (const KillCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    dir.Write("korvane.QMX", c.former);
    // A second name makes the write go in place.
    ASSERT_EQ(::link(dir.File("korvane.QMX").c_str(), dir.File("copie.QMX").c_str()), 0);
    const std::string path = dir.File("korvane.QMX");
    const WriteEnd end = RunKilledAt(c.moment, [&] {
      if (c.head)
        vcl::WriteFileHead(path, c.keep, c.written);
      else
        vcl::WriteFileAtomic(path, c.written);
    });
    ASSERT_EQ(end, c.moment ? WriteEnd::Killed : WriteEnd::Finished);
    if (c.moment) EXPECT_EQ(FilesIn(vcl::StateFolder()).size(), 1) << "the recovery file";

    vcl::RecoverFile(path);
    const std::string expected = c.undone ? c.former : c.written + (c.head ? c.former.substr(c.keep) : "");
    EXPECT_TRUE(dir.Read("korvane.QMX") == expected) << "neither old nor new, " << dir.Read("korvane.QMX").size();
    EXPECT_EQ(StatOf(path).st_nlink, 2u);
    EXPECT_TRUE(FilesIn(vcl::StateFolder()).isEmpty()) << FilesIn(vcl::StateFolder()).join(' ').toStdString();
    EXPECT_EQ(FilesIn(dir.Path()).size(), 2);
  }
}

TEST(KilledWrite, TheNextWriteUndoesFirst) {
  TempDir dir;
  const std::string path = dir.File("Korvane.ini");
  const std::string former = "[MiseAjour]\r\nNoValide=1\r\n" + Lines("x", 1000);
  dir.Write("Korvane.ini", former);
  ASSERT_EQ(::link(path.c_str(), dir.File("copie.ini").c_str()), 0);
  const auto killHalfWay = [&] {
    ASSERT_EQ(RunKilledAt("part-written", [&] { vcl::WriteFileAtomic(path, Lines("nouveau", 3000)); }),
              WriteEnd::Killed);
  };
  // A new head was made from what was read before the file was put back:
  // it is not written.
  killHalfWay();
  EXPECT_THROW(vcl::WriteFileHead(path, 25, "[MiseAjour]\r\nNoValide=0\r\n"), rtl::EFCreateError);
  EXPECT_EQ(dir.Read("Korvane.ini"), former);
  // A whole new content is.
  killHalfWay();
  vcl::WriteFileAtomic(path, "[MiseAjour]\r\nNoValide=0\r\n");
  EXPECT_EQ(dir.Read("Korvane.ini"), "[MiseAjour]\r\nNoValide=0\r\n");
  EXPECT_TRUE(FilesIn(vcl::StateFolder()).isEmpty());
}

TEST(KilledWrite, RecoveryFilesThatCantServePutNothingBack) {
  TempDir dir;
  const std::string path = dir.File("korvane.QMX");
  const std::string former = Lines("ancien", 100);
  const auto killedInPlace = [&] {
    dir.Write("korvane.QMX", former);
    ::unlink(dir.File("copie.QMX").c_str());
    ASSERT_EQ(::link(path.c_str(), dir.File("copie.QMX").c_str()), 0);
    ASSERT_EQ(RunKilledAt("part-written", [&] { vcl::WriteFileAtomic(path, Lines("nouveau", 200)); }),
              WriteEnd::Killed);
    ASSERT_EQ(FilesIn(vcl::StateFolder()).size(), 1);
  };
  const auto recoveryFile = [] { return vcl::StateFolder() + "/" + FilesIn(vcl::StateFolder())[0].toStdString(); };

  // Another file has taken the name since: it is left as it is.
  killedInPlace();
  dir.Write("autre.QMX", "autre\r\n");
  ASSERT_EQ(::rename(dir.File("autre.QMX").c_str(), path.c_str()), 0);
  vcl::RecoverFile(path);
  EXPECT_EQ(dir.Read("korvane.QMX"), "autre\r\n");
  EXPECT_TRUE(FilesIn(vcl::StateFolder()).isEmpty());

  // A recovery file cut short (not one the writer made whole).
  killedInPlace();
  ASSERT_EQ(::truncate(recoveryFile().c_str(), 200), 0);
  const std::string mixed = dir.Read("korvane.QMX");
  vcl::RecoverFile(path);
  EXPECT_EQ(dir.Read("korvane.QMX"), mixed);
  EXPECT_TRUE(FilesIn(vcl::StateFolder()).isEmpty());

  // A file that can't be written now keeps its recovery file for later.
  killedInPlace();
  if (::geteuid() != 0) {
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    vcl::RecoverFile(path);
    EXPECT_EQ(FilesIn(vcl::StateFolder()).size(), 1);
    ASSERT_EQ(::chmod(path.c_str(), 0644), 0);
  }
  vcl::RecoverFile(path);
  EXPECT_EQ(dir.Read("korvane.QMX"), former);
  EXPECT_TRUE(FilesIn(vcl::StateFolder()).isEmpty());
}

TEST(KilledWrite, NoWriteInPlaceWithoutARecoveryFile) {
  TempDir dir, state;
  dir.Write("korvane.QMX", "ancien\r\n");
  ASSERT_EQ(::link(dir.File("korvane.QMX").c_str(), dir.File("copie.QMX").c_str()), 0);
  state.Write("fichier", "");
  const std::string formerState = std::getenv("XDG_STATE_HOME");
  ::setenv("XDG_STATE_HOME", state.File("fichier").c_str(), 1);  // a file, not a folder
  EXPECT_THROW(vcl::WriteFileAtomic(dir.File("korvane.QMX"), "nouveau\r\n"), rtl::EFCreateError);
  ::setenv("XDG_STATE_HOME", formerState.c_str(), 1);
  EXPECT_EQ(dir.Read("korvane.QMX"), "ancien\r\n");
}

TEST(KilledWrite, TheStateFolderComesFromTheUsersSettings) {
  const std::string formerState = std::getenv("XDG_STATE_HOME");
  const std::string formerHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  ::setenv("HOME", "/home/arbitre", 1);
  ::setenv("XDG_STATE_HOME", "/var/etat", 1);
  EXPECT_EQ(vcl::StateFolder(), "/var/etat/korvane");
  ::setenv("XDG_STATE_HOME", "relatif", 1);  // not a full path: not taken
  EXPECT_EQ(vcl::StateFolder(), "/home/arbitre/.local/state/korvane");
  ::unsetenv("XDG_STATE_HOME");
  EXPECT_EQ(vcl::StateFolder(), "/home/arbitre/.local/state/korvane");
  ::setenv("XDG_STATE_HOME", formerState.c_str(), 1);
  ::setenv("HOME", formerHome.c_str(), 1);
}

// A write killed before its temporary file was renamed leaves it behind; the
// next look at the file, or the next write, removes it, and only it.
TEST(KilledWrite, LeftoverTemporariesAreRemovedAndNothingElse) {
  struct Entry {
    const char* name;
    bool removed;
  };
  const Entry entries[] = {
      {"korvane.QMX.korvane-tmp.jUV684", true},   // the pattern the writer makes
      {"korvane.QMX.korvane-tmp.000000", true},
      {"korvane.QMX.korvane-tmp.jUV68", false},   // five characters
      {"korvane.QMX.korvane-tmp.jUV6840", false}, // seven
      {"korvane.QMX.korvane-tmp.jUV-84", false},  // not a letter or digit
      {"korvane.QMX.korvane-tmpXjUV684", false},
      {"korvane.QMX.jUV684", false},              // no mark: the user's own
      {"korvane.QMX.backup", false},
      {"Korvane.QMX.korvane-tmp.jUV684", false},  // another file's
      {"autre.QMX.korvane-tmp.jUV684", false},
  };
  for (const bool byWrite : {false, true}) {
    SCOPED_TRACE(byWrite ? "by the next write" : "by the next look");
    TempDir dir;
    dir.Write("korvane.QMX", "ancien\r\n");
    for (const Entry& e : entries) dir.Write(e.name, "reste");
    // Not plain files: a folder and a link of the pattern.
    ASSERT_EQ(::mkdir(dir.File("korvane.QMX.korvane-tmp.Dossie").c_str(), 0700), 0);
    ASSERT_EQ(::symlink(dir.File("autre.QMX.korvane-tmp.jUV684").c_str(),
                        dir.File("korvane.QMX.korvane-tmp.Lien00").c_str()),
              0);
    ASSERT_EQ(::mkfifo(dir.File("korvane.QMX.korvane-tmp.Tube00").c_str(), 0600), 0);
    // One a write under way still holds.
    const int held =
        ::open(dir.File("korvane.QMX.korvane-tmp.EnCour").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);
    // One of another user.
    const bool root = ::geteuid() == 0;
    if (root) {
      dir.Write("korvane.QMX.korvane-tmp.Autre0", "reste");
      ASSERT_EQ(::chown(dir.File("korvane.QMX.korvane-tmp.Autre0").c_str(), 65534, 65534), 0);
    }

    if (byWrite)
      vcl::WriteFileAtomic(dir.File("korvane.QMX"), "nouveau\r\n");
    else
      vcl::RecoverFile(dir.File("korvane.QMX"));
    ::close(held);

    for (const Entry& e : entries) EXPECT_EQ(dir.Exists(e.name), !e.removed) << e.name;
    EXPECT_TRUE(dir.Exists("korvane.QMX.korvane-tmp.Dossie"));
    EXPECT_TRUE(dir.Exists("korvane.QMX.korvane-tmp.Lien00"));
    EXPECT_TRUE(dir.Exists("korvane.QMX.korvane-tmp.Tube00"));
    EXPECT_TRUE(dir.Exists("korvane.QMX.korvane-tmp.EnCour"));
    if (root) EXPECT_TRUE(dir.Exists("korvane.QMX.korvane-tmp.Autre0"));
    EXPECT_EQ(dir.Read("korvane.QMX"), byWrite ? "nouveau\r\n" : "ancien\r\n");
  }
}

// A killed write through a temporary file leaves the file whole, and its
// temporary file goes at the next look.
TEST(KilledWrite, ThroughATemporaryFile) {
  TempDir dir;
  dir.Write("korvane.QMX", "ancien\r\n");
  ASSERT_EQ(RunKilledAt("temporary-written", [&] { vcl::WriteFileAtomic(dir.File("korvane.QMX"), "nouveau\r\n"); }),
            WriteEnd::Killed);
  EXPECT_EQ(FilesIn(dir.Path()).size(), 2);
  vcl::RecoverFile(dir.File("korvane.QMX"));
  EXPECT_EQ(FilesIn(dir.Path()), QStringList{"korvane.QMX"});
  EXPECT_EQ(dir.Read("korvane.QMX"), "ancien\r\n");
}

// A file that its own user marked read-only, in a folder that user may
// write, is refused as opening it for writing would be, and keeps its bytes.
TEST(Writer, FileMarkedReadOnlyByItsOwnUserIsRefused) {
  TempDir dir;
  dir.Write("korvane.QMX", "ancien\r\n");
  dir.Write("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\n");
  const bool root = ::geteuid() == 0;
  for (const char* name : {"korvane.QMX", "Korvane.ini"}) {
    if (root) ASSERT_EQ(::chown(dir.File(name).c_str(), 65534, ::getegid()), 0);
    ASSERT_EQ(::chmod(dir.File(name).c_str(), 0444), 0);
  }
  ASSERT_EQ(::chmod(dir.Path().c_str(), 0777), 0);
  {
    Unprivileged user;
    try {
      vcl::WriteFileAtomic(dir.File("korvane.QMX"), "nouveau\r\n");
      ADD_FAILURE() << "no error";
    } catch (const rtl::EFCreateError& e) {
      EXPECT_EQ(e.Message(), "Impossible de cr\xE9" "er le fichier " + dir.File("korvane.QMX"));
    }
    EXPECT_THROW(vcl::WriteFileHead(dir.File("Korvane.ini"), 25, "[MiseAjour]\r\nNoValide=0\r\n"), rtl::EFCreateError);
  }
  ::chmod(dir.Path().c_str(), 0700);
  EXPECT_EQ(dir.Read("korvane.QMX"), "ancien\r\n");
  EXPECT_EQ(dir.Read("Korvane.ini"), "[MiseAjour]\r\nNoValide=1\r\n");
  EXPECT_EQ(FilesIn(dir.Path()).size(), 2);
}
