// The file writer: through a temporary file where the folder allows it, in
// place where it does not, the former content put back when the write fails.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>

#include "platform/rtl/sysutils.h"
#include "platform/vcl/filewriter.h"
#include "platform/vcl/textfile.h"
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

  struct rlimit old {};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  struct rlimit small = old;
  // The write stops after 1000 bytes, past the former end (the recovery
  // file, path and former content, is smaller).
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  std::string message;
  try {
    vcl::WriteFileAtomic(path, bigger);
  } catch (const rtl::EWriteError& e) {
    message = e.Message();
  }
  setrlimit(RLIMIT_FSIZE, &old);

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
