// Line lists as the program reads and writes its text files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>

#include "platform/vcl/classes.h"
#include "platform/vcl/linewalker.h"
#include "platform/rtl/sysutils.h"
#include "support/file_size_limit.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"

namespace {

// The reference reading of a whole text, line by line, that the block reader is compared against.
std::vector<std::string> Split(const std::string& text) {
  std::vector<std::string> out;
  vcl::ForEachLine(text, [&](std::string_view l) { out.emplace_back(l); });
  return out;
}

}  // namespace

// Loading accepts LF, a lone CR and a last line without an end. Saving ends every line, the last
// one too, with CR LF, and an empty list saves an empty file.
TEST(StringList, LoadsAndSavesWithCrLf) {
  TempDir dir;
  dir.Write("in.txt", "un\ndeux\rtrois");
  vcl::TStringList list;
  list.LoadFromFile(dir.File("in.txt"));
  ASSERT_EQ(list.Count(), 3);
  EXPECT_EQ(list[2], "trois");
  list.SaveToFile(dir.File("out.txt"));
  EXPECT_EQ(dir.Read("out.txt"), "un\r\ndeux\r\ntrois\r\n");
  vcl::TStringList empty;
  empty.SaveToFile(dir.File("out.txt"));
  EXPECT_EQ(dir.Read("out.txt"), "");
  // Only in.txt and out.txt remain in the folder.
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files).size(), 2) << "no temporary file left";
}

// A failed load raises EFOpenError naming the path and leaves the list's lines as they were.
TEST(StringList, MissingFileRaisesOpenErrorAndKeepsTheList) {
  TempDir dir;
  vcl::TStringList list;
  list.Add("garde");
  try {
    list.LoadFromFile(dir.File("absent.txt"));
    FAIL() << "no error";
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + dir.File("absent.txt"));
  }
  EXPECT_EQ(list.Count(), 1);
  // The folder's own path is refused the same way.
  EXPECT_THROW(list.LoadFromFile(dir.Path()), rtl::EFOpenError) << "a folder is no file";
  // A pipe is refused at once instead of waiting for a writer.
  ASSERT_EQ(mkfifo(dir.File("tube.csv").c_str(), 0600), 0);
  // A FIFO is refused with the same error, and the list still holds its one line.
  EXPECT_THROW(list.LoadFromFile(dir.File("tube.csv")), rtl::EFOpenError);
  EXPECT_EQ(list.Count(), 1);
}

// The list has one line, so index 7 is out of range. The message names the index, and Delete(-1)
// fails the same way.
TEST(StringList, IndexOutsideRaisesListError) {
  vcl::TStringList list;
  list.Add("a");
  try {
    (void)list[7];
    FAIL() << "no error";
  } catch (const rtl::EStringListError& e) {
    EXPECT_EQ(e.Message(), "Indice de liste hors limites (7)");
  }
  EXPECT_THROW(list.Delete(-1), rtl::EStringListError);
}

// The parent folder is missing, so the file cannot be created: EFCreateError, with the path in its
// message.
TEST(StringList, CreateErrorWhenTheFolderIsMissing) {
  TempDir dir;
  vcl::TStringList list;
  list.Add("x");
  const std::string path = dir.File("absent/korvane.QMX");
  try {
    list.SaveToFile(path);
    FAIL() << "no error";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Impossible de cr\xE9" "er le fichier " + path);
  }
}

// A thousand lines far exceed the 100-byte limit, so the save fails after its file is open.
TEST(StringList, FailedWriteKeepsTheFormerFileWhole) {
  TempDir dir;
  dir.Write("korvane.QMX", "ancien;tirage;001;\r\n");
  vcl::TStringList list;
  for (int i = 0; i < 1000; ++i) list.Add("Equipe " + std::to_string(i) + ";Autre;001;");

  std::string message;
  {
    // A file-size limit makes the write fail once the file is open.
    const FileSizeLimit limit(100);
    // Set reports whether the limit could be applied; without it the failure cannot occur.
    ASSERT_TRUE(limit.Set());
    try {
      list.SaveToFile(dir.File("korvane.QMX"));
    } catch (const rtl::EWriteError& e) {
      message = e.Message();
    }
  }

  // This message carries no path.
  EXPECT_EQ(message, "Erreur d'\xE9" "criture dans le flux");
  // The former contents remain whole.
  EXPECT_EQ(dir.Read("korvane.QMX"), "ancien;tirage;001;\r\n");
  // The temporary file written before the failure is gone.
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files).size(), 1) << "temporary file removed";
}

TEST(StringList, SavingKeepsPermissionsAndWritesThroughALink) {
  TempDir dir;
  dir.Write("vrai.QMX", "ancien\r\n");
  ASSERT_EQ(chmod(dir.File("vrai.QMX").c_str(), 0640), 0);
  // korvane.QMX is a symbolic link to vrai.QMX.
  ASSERT_EQ(symlink(dir.File("vrai.QMX").c_str(), dir.File("korvane.QMX").c_str()), 0);
  vcl::TStringList list;
  list.Add("nouveau");
  list.SaveToFile(dir.File("korvane.QMX"));
  struct stat lst {};
  ASSERT_EQ(lstat(dir.File("korvane.QMX").c_str(), &lst), 0);
  // After the save the name is still a link, not a new regular file in its place.
  EXPECT_TRUE(S_ISLNK(lst.st_mode));
  // The link's target receives the new text.
  EXPECT_EQ(dir.Read("vrai.QMX"), "nouveau\r\n");
  struct stat st {};
  ASSERT_EQ(stat(dir.File("vrai.QMX").c_str(), &st), 0);
  // The target also keeps its 0640 mode.
  EXPECT_EQ(st.st_mode & 07777, 0640u);
}

// ---------------------------------------------------------------------------
// Damaged and huge files: a text ends at its first NUL byte, and nothing
// after it is read or held.

namespace {

// 40 << 30 bytes, 40 GiB, the size of the sparse files below.
constexpr off_t k40GB = off_t{40} << 30;

// A sparse file: `bytes`, then NUL bytes up to `size`; no disk space used.
void WriteSparse(const TempDir& dir, const std::string& name, const std::string& bytes, off_t size) {
  dir.Write(name, bytes);
  // truncate extends the file with a hole of NUL bytes up to `size`.
  ASSERT_EQ(::truncate(dir.File(name).c_str(), size), 0);
}

// Feeds each block from the block reader through ForEachLine and gathers the lines. The block test
// below expects them to equal a reading of the whole text, so no line may be split between blocks.
// When `blocks` is given, it receives the number of blocks.
std::vector<std::string> LinesThroughBlocks(const std::string& path, size_t* blocks = nullptr) {
  std::vector<std::string> out;
  size_t n = 0;
  vcl::ReadLineBlocks(path, [&](std::string_view block) {
    ++n;
    vcl::ForEachLine(block, [&](std::string_view l) { out.emplace_back(l); });
  });
  if (blocks) *blocks = n;
  return out;
}

struct stat StatOf(const std::string& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st;
}

}  // namespace

// Each reader stops at the first NUL. A file of NULs alone gives no text and no lines, and loading
// it into a list leaves the list empty, dropping its earlier line.
TEST(HugeFile, ReadersStopAtTheFirstNul) {
  TempDir dir;
  WriteSparse(dir, "nul.QMX", "", k40GB);
  WriteSparse(dir, "texte.QMX", "Rouen;Caen;001;\r\nBrest;;002;", k40GB);
  EXPECT_EQ(vcl::ReadFileBytes(dir.File("nul.QMX")), "");
  // Only the bytes before the 40 GiB hole come back.
  EXPECT_EQ(vcl::ReadFileBytes(dir.File("texte.QMX")), "Rouen;Caen;001;\r\nBrest;;002;");
  EXPECT_TRUE(LinesThroughBlocks(dir.File("nul.QMX")).empty());
  EXPECT_EQ(LinesThroughBlocks(dir.File("texte.QMX")), (std::vector<std::string>{"Rouen;Caen;001;", "Brest;;002;"}));
  vcl::TStringList list;
  list.Add("avant");
  list.LoadFromFile(dir.File("nul.QMX"));
  EXPECT_EQ(list.Count(), 0);
}

// ReadWholeFile keeps NUL bytes, unlike ReadFileBytes, which stops at the first.
TEST(HugeFile, WholeFileReadKeepsNulBytes) {
  TempDir dir;
  const std::string bytes("a\0b\0\0c", 6);
  dir.Write("f.bin", bytes);
  EXPECT_EQ(vcl::ReadWholeFile(dir.File("f.bin")), bytes);
  EXPECT_EQ(vcl::ReadFileBytes(dir.File("f.bin")), "a");
  EXPECT_THROW(vcl::ReadWholeFile(dir.File("absent.bin")), rtl::EFOpenError);

  // A file as large as the machine's memory is refused, not read.
  const off_t memory = static_cast<off_t>(::sysconf(_SC_PHYS_PAGES)) * ::sysconf(_SC_PAGE_SIZE);
  WriteSparse(dir, "enorme.bin", bytes, memory);
  // Such a file is refused with EFOpenError instead of being read.
  EXPECT_THROW(vcl::ReadWholeFile(dir.File("enorme.bin")), rtl::EFOpenError);
}

// The block reader cuts the file in pieces of 128 KiB; the lines must come
// out as a reading of the whole text gives them, whatever falls on a cut.
TEST(BlockReader, LinesAcrossPiecesAsInTheWholeText) {
  // 1 << 17 is 131,072 bytes, one piece.
  constexpr size_t kPiece = size_t{1} << 17;
  auto filler = [](size_t n) { return std::string(n, 'x'); };
  struct Case {
    const char* name;
    std::string bytes;
  };
  // Each case puts a line end, a NUL or a long line where a piece ends. For example, kPiece - 1
  // letters then CR LF make CR the piece's last byte and LF the next piece's first.
  const Case cases[] = {
      {"CR LF split by the cut", filler(kPiece - 1) + "\r\nsuite\r\n"},
      {"CR at the cut, then CR LF", filler(kPiece - 1) + "\r\r\nsuite"},
      {"LF CR split by the cut", filler(kPiece - 1) + "\n\rsuite\r\n"},
      {"LF CR in the second piece", filler(kPiece + 10) + "\n\rsuite\n\r"},
      {"line ends only", std::string(3 * kPiece + 1, '\r') + std::string(kPiece, '\n')},
      {"NUL in the second piece", filler(kPiece - 3) + "\r\nab" + filler(100) + std::string(1, '\0') + "apres\r\n"},
      {"NUL starts the second piece", filler(kPiece - 2) + "\r\n" + std::string(1, '\0') + "apres"},
      {"NUL in a line begun in the first piece", "debut\r\n" + filler(kPiece) + std::string(1, '\0') + "x\r\n"},
      {"line longer than a piece", "a\r\n" + filler(3 * kPiece) + "\r\nb"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    dir.Write("f.txt", c.bytes);
    size_t blocks = 0;
    // Lines from the block reader must equal Split of the whole text, and at least one block must
    // be handed over.
    EXPECT_EQ(LinesThroughBlocks(dir.File("f.txt"), &blocks), Split(c.bytes)) << c.name;
    EXPECT_GE(blocks, 1u) << c.name;
  }
}
