// The settings-file class.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string_view>

#include "platform/vcl/inifiles.h"
#include "platform/rtl/sysutils.h"
#include "support/file_size_limit.h"
#include "support/read_only_folder.h"
#include "support/temp_dir.h"

// ---------------------------------------------------------------------------
// Reading.

class IniFileTest : public ::testing::Test {
 protected:
  // Each test gets its own fixture object, hence a new empty TempDir; this path points inside it,
  // and the file exists only once a test writes it.
  std::string Path() const { return dir.File("Korvane.ini"); }
  TempDir dir;
};

// Three kinds of absence all fall back to the caller's default: no file, no such section, no such
// key in the section. The first block also checks that reading alone leaves no file behind.
TEST_F(IniFileTest, MissingFileSectionOrKeyGivesTheDefault) {
  vcl::TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("MiseAjour", "NoValide", "def"), "def");
  EXPECT_FALSE(ini.ReadBool("MiseAjour", "NoValide", false));
  EXPECT_EQ(ini.ReadDate("MiseAjour", "Date", 0), 0);
  EXPECT_FALSE(dir.Exists("Korvane.ini")) << "reading creates nothing";

  // NoValide lives only under [Autre], so a lookup in MiseAjour does not borrow it. Date is
  // present but empty: ReadString hands back the empty text, not the default, while ReadInteger
  // falls back to 9 because an empty value gives no number.
  dir.Write("Korvane.ini", "[Autre]\r\nNoValide=1\r\n[MiseAjour]\r\nDate=\r\n");
  EXPECT_EQ(ini.ReadString("MiseAjour", "NoValide", "def"), "def");
  EXPECT_EQ(ini.ReadString("MiseAjour", "Date", "def"), "");
  EXPECT_EQ(ini.ReadInteger("MiseAjour", "Date", 9), 9);
}

// Section and key names match whatever their case and surrounding blanks. A value in double quotes
// loses them and its outer blanks. The first of two NoValide lines wins. The [MISEAJOUR] block
// further down still belongs to the same section, so Date is found there. Lines starting with ';'
// are skipped, and LF-only breaks read like CR LF.
TEST_F(IniFileTest, NamesInAnyCaseFirstOfSeveralValuesBlanksAndQuotes) {
  dir.Write("Korvane.ini",
            "; r\xE9glages\r\n"
            "  [ miseajour ]  \r\n"
            "  NOVALIDE  =  \"2\"  \r\n"
            "novalide=0\r\n"
            "[Autre]\n"
            "x=1\n"
            "[MISEAJOUR]\n"
            "Date=caf\xE9\n");
  vcl::TIniFile ini(Path());
  EXPECT_EQ(ini.ReadString("MiseAjour", "NoValide", ""), "2");
  // ReadInteger parses the same unquoted value, giving 2.
  EXPECT_EQ(ini.ReadInteger("MiseAjour", "NoValide", 0), 2);
  // The value's bytes come back untouched, high byte included.
  EXPECT_EQ(ini.ReadString("MiseAjour", "Date", ""), "caf\xE9");
}

// A folder standing at the file's path cannot be read as text; the reader treats it like a missing
// file and returns the default true instead of failing.
TEST_F(IniFileTest, UnreadableFileGivesTheDefault) {
  ::mkdir(Path().c_str(), 0700);  // a folder where the file should be
  vcl::TIniFile ini(Path());
  EXPECT_TRUE(ini.ReadBool("MiseAjour", "NoValide", true));
}

// ---------------------------------------------------------------------------
// Writing changes the one value and keeps every other byte.

struct WriteCase {
  const char* name;
  // Tells no file at all (nullopt) apart from a file that exists but is empty ("").
  std::optional<std::string> before;  // none: no file
  const char* key;
  const char* value;
  // The exact bytes expected on disk after the one write, compared byte for byte.
  std::string after;
  // The KeyOfNoSection cases pass "" here, which writes the key before the first section header.
  const char* section = "MiseAjour";
};

// A file in UTF-16 LE: its byte-order mark, then `text`.
std::string Utf16(std::u16string_view text, bool mark = true) {
  std::string out = mark ? "\xFF\xFE" : "";
  for (const char16_t u : text) {
    out.push_back(static_cast<char>(u & 0xFF));
    out.push_back(static_cast<char>(u >> 8));
  }
  return out;
}

// Without this overload gtest would print the raw bytes of every field for a parameter; the case
// name is enough to find the row.
void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.name; }

class IniWriteTest : public ::testing::TestWithParam<WriteCase> {};

// Each case starts in a fresh folder and makes one WriteString. It then checks both the bytes on
// disk and that the same TIniFile reads the new value back.
TEST_P(IniWriteTest, ChangesOnlyTheValue) {
  const WriteCase& c = GetParam();
  TempDir dir;
  if (c.before) dir.Write("Korvane.ini", *c.before);
  vcl::TIniFile ini(dir.File("Korvane.ini"));
  ini.WriteString(c.section, c.key, c.value);
  EXPECT_EQ(dir.Read("Korvane.ini"), c.after);
  EXPECT_EQ(ini.ReadString(c.section, c.key, "?"), c.value);
}

// The expected files spell out the writer's rules. A changed value keeps the spacing around it. A
// new key goes after the section's last key, or right after its header when it has none, ahead of
// comment and blank lines. A new section goes at the end of the text, after one blank line when
// text precedes it, using the file's own break and ending a last line that had none. A key with no
// section goes first, after any byte-order mark. UTF-16 files stay UTF-16. Test names come from
// the case names, so these must stay unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Cases, IniWriteTest,
    ::testing::Values(
        WriteCase{"NewFile", std::nullopt, "NoValide", "1", "[MiseAjour]\r\nNoValide=1\r\n"},
        WriteCase{"EmptyFile", "", "Date", "14/12/2026", "[MiseAjour]\r\nDate=14/12/2026\r\n"},
        WriteCase{"ExistingKeyAnyCase", "; c\r\n[Autre]\r\nCle = Valeur avec  blancs  \r\n\r\n[miseajour]\r\nnovalide = 1 \r\nDate=x\r\n",
                  "NoValide", "0",
                  "; c\r\n[Autre]\r\nCle = Valeur avec  blancs  \r\n\r\n[miseajour]\r\nnovalide = 0 \r\nDate=x\r\n"},
        WriteCase{"LineFeedsOnlyNoFinalBreak", "[MiseAjour]\nNoValide=1\nDate=01/01/2020", "Date", "14/12/2026",
                  "[MiseAjour]\nNoValide=1\nDate=14/12/2026"},
        WriteCase{"KeyAddedAfterTheSectionsLastKey",
                  "[MiseAjour]\r\nNoValide=0\r\n; note\r\n\r\n[Autre]\r\nDate=autre\r\n", "Date", "14/12/2026",
                  "[MiseAjour]\r\nNoValide=0\r\nDate=14/12/2026\r\n; note\r\n\r\n[Autre]\r\nDate=autre\r\n"},
        WriteCase{"KeyAddedToAnEmptySectionAtTheEnd", "[Autre]\r\nx=1\r\n[MiseAjour]", "NoValide", "1",
                  "[Autre]\r\nx=1\r\n[MiseAjour]\r\nNoValide=1\r\n"},
        WriteCase{"SectionAddedAtTheEnd", "[Autre]\nx=1", "NoValide", "1",
                  "[Autre]\nx=1\n\n[MiseAjour]\nNoValide=1\n"},
        WriteCase{"FirstOfSeveralValues", "[MiseAjour]\r\nNoValide=1\r\nNoValide=1\r\n", "NoValide", "0",
                  "[MiseAjour]\r\nNoValide=0\r\nNoValide=1\r\n"},
        WriteCase{"KeyInALaterBlockOfTheSection", "[MiseAjour]\r\na=1\r\n[B]\r\n[MISEAJOUR]\r\nDate=x\r\n", "Date",
                  "y", "[MiseAjour]\r\na=1\r\n[B]\r\n[MISEAJOUR]\r\nDate=y\r\n"},
        WriteCase{"CommentedKeyIsNotTheKey", "[MiseAjour]\r\n;NoValide=1\r\n# NoValide=1\r\n", "NoValide", "0",
                  "[MiseAjour]\r\nNoValide=0\r\n;NoValide=1\r\n# NoValide=1\r\n"},
        WriteCase{"KeyOfAnotherSectionUntouched", "NoValide=5\r\n[Autre]\r\nNoValide=5\r\n", "NoValide", "1",
                  "NoValide=5\r\n[Autre]\r\nNoValide=5\r\n\r\n[MiseAjour]\r\nNoValide=1\r\n"},
        WriteCase{"ByteOrderMark", "\xEF\xBB\xBF[MiseAjour]\r\nNoValide=1\r\n", "NoValide", "0",
                  "\xEF\xBB\xBF[MiseAjour]\r\nNoValide=0\r\n"},
        WriteCase{"HighBytesKept", "[Equipes]\r\nNom=\xC9quipe \xE0 Caen\r\n[MiseAjour]\r\nDate=\r\n", "Date",
                  "14/12/2026", "[Equipes]\r\nNom=\xC9quipe \xE0 Caen\r\n[MiseAjour]\r\nDate=14/12/2026\r\n"},
        // A line with "[" and no "]" counts for nothing: the key under it
        // is the section's before it.
        WriteCase{"BareBracketLineIsNoSection", "[MiseAjour]\r\n[\r\nNoValide=1\r\n", "NoValide", "0",
                  "[MiseAjour]\r\n[\r\nNoValide=0\r\n"},
        WriteCase{"KeyOfNoSectionAfterTheUtf8Mark", "\xEF\xBB\xBF[MiseAjour]\r\nNoValide=1\r\n", "Cle", "x",
                  "\xEF\xBB\xBF" "Cle=x\r\n[MiseAjour]\r\nNoValide=1\r\n", ""},
        // UTF-16 LE with its mark: read as text, written back in UTF-16,
        // every other byte kept (characters beyond Windows-1252 included).
        WriteCase{"Utf16ValueChanged", Utf16(u"[MiseAjour]\r\nNoValide=1\r\nDate=01/12/2026\r\n"), "NoValide", "0",
                  Utf16(u"[MiseAjour]\r\nNoValide=0\r\nDate=01/12/2026\r\n")},
        WriteCase{"Utf16KeyAddedOthersKept", Utf16(u"; \u00e9t\u00e9 \u03a9 \U0001F600\r\n[MiseAjour]\r\nNoValide=1\r\n"),
                  "Date", "14/12/2026",
                  Utf16(u"; \u00e9t\u00e9 \u03a9 \U0001F600\r\n[MiseAjour]\r\nNoValide=1\r\nDate=14/12/2026\r\n")},
        WriteCase{"Utf16SectionAdded", Utf16(u"[Autre]\nx=\u20ac"), "Date", "\x80 \xE9",
                  Utf16(u"[Autre]\nx=\u20ac\n\n[MiseAjour]\nDate=\u20ac \u00e9\n")},
        WriteCase{"Utf16MarkAlone", Utf16(u""), "NoValide", "1", Utf16(u"[MiseAjour]\r\nNoValide=1\r\n")},
        WriteCase{"Utf16KeyOfNoSection", Utf16(u"[MiseAjour]\r\n"), "Cle", "1", Utf16(u"Cle=1\r\n[MiseAjour]\r\n"), ""},
        WriteCase{"Utf16NulUnitEndsTheText", Utf16(u"[MiseAjour]\r\nNoValide=1") + Utf16(std::u16string_view(u"\0" u"2\r\n", 4), false) + "\x01",
                  "NoValide", "0", Utf16(u"[MiseAjour]\r\nNoValide=0") + Utf16(std::u16string_view(u"\0" u"2\r\n", 4), false) + "\x01"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(IniFileTest, NulByteEndsTheTextAndEveryByteAfterItIsKept) {
  // Text after a NUL byte counts for nothing to the reader; a write adds the
  // section before the NUL, where the reader sees it, with the file's own
  // line breaks, and keeps the rest.
  const char raw[] = "A;B;C\r\n\0[MiseAjour]\r\nNoValide=1\r\n\xFF";
  // sizeof raw - 1 keeps the embedded NUL and everything after it while dropping the literal's own
  // terminator; building from the bare pointer would stop at the first NUL.
  dir.Write("Korvane.ini", std::string(raw, sizeof raw - 1));
  vcl::TIniFile ini(Path());
  // The only NoValide line lies after the NUL, so the reader sees no such key and returns the
  // default false.
  EXPECT_FALSE(ini.ReadBool("MiseAjour", "NoValide", false));
  ini.WriteBool("MiseAjour", "NoValide", true);
  // The new section lands at the end of the visible text, after a blank line in the file's CR LF
  // style and before the NUL. The old section, the NUL and the trailing 0xFF byte follow
  // unchanged.
  const char after[] = "A;B;C\r\n\r\n[MiseAjour]\r\nNoValide=1\r\n\0[MiseAjour]\r\nNoValide=1\r\n\xFF";
  EXPECT_EQ(dir.Read("Korvane.ini"), std::string(after, sizeof after - 1));
  // The inserted copy, ahead of the NUL, is now the one read.
  EXPECT_TRUE(ini.ReadBool("MiseAjour", "NoValide", false));

  // A value that the NUL byte ends is changed before it.
  const char cut[] = "[MiseAjour]\nNoValide=1\0 et la suite";
  dir.Write("Korvane.ini", std::string(cut, sizeof cut - 1));
  EXPECT_TRUE(ini.ReadBool("MiseAjour", "NoValide", false));
  // Only the digit before the NUL changes; the new value has the same length, so the bytes after
  // it stay where they were.
  ini.WriteBool("MiseAjour", "NoValide", false);
  const char cutAfter[] = "[MiseAjour]\nNoValide=0\0 et la suite";
  EXPECT_EQ(dir.Read("Korvane.ini"), std::string(cutAfter, sizeof cutAfter - 1));
}

TEST_F(IniFileTest, HugeSparseFileReadsAndWritesWithoutHoldingIt) {
  // 40 << 30 is 42,949,672,960 bytes; truncate extends the small text with a hole of NUL bytes
  // that takes no disk space.
  const off_t size = off_t{40} << 30;
  dir.Write("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\nDate=01/01/2020\r\n");
  ASSERT_EQ(::truncate(Path().c_str(), size), 0);
  vcl::TIniFile ini(Path());
  // The text before the hole is read as usual.
  EXPECT_TRUE(ini.ReadBool("MiseAjour", "NoValide", false));
  ini.WriteBool("MiseAjour", "NoValide", false);
  EXPECT_FALSE(ini.ReadBool("MiseAjour", "NoValide", true));
  // The value change above kept its length; this new key grows the text by "Autre=x\r\n", 9 bytes.
  ini.WriteString("MiseAjour", "Autre", "x");
  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  // Everything after the insertion, the 40 GiB hole included, moves 9 bytes later.
  EXPECT_EQ(st.st_size, size + 9);
  // st_blocks counts 512-byte units, so 1 << 16 of them is 32 MiB: the moved hole must stay mostly
  // unallocated, not written out as real zeros.
  EXPECT_LT(st.st_blocks, 1 << 16) << "the hole stays a hole";

  // Nothing but NUL bytes: no text at all.
  ASSERT_EQ(::truncate(Path().c_str(), 0), 0);
  // Shrinking to zero and growing again leaves nothing but NUL bytes, so there is no text and both
  // reads return their defaults.
  ASSERT_EQ(::truncate(Path().c_str(), size), 0);
  EXPECT_TRUE(ini.ReadBool("MiseAjour", "NoValide", true)) << "the default";
  EXPECT_EQ(ini.ReadDate("MiseAjour", "Date", 5), 5);
}

// A write on a large file takes memory in proportion to it: at most a few
// times its size.
TEST_F(IniFileTest, WriteOnALargeFileTakesMemoryInProportion) {
  // 64 MiB of LF-only empty lines follow the section, so the new key goes near the start of a
  // large file.
  const size_t size = size_t{64} << 20;
  dir.Write("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\n" + std::string(size, '\n'));
  vcl::TIniFile ini(Path());
  struct rusage before {};
  getrusage(RUSAGE_SELF, &before);
  ini.WriteString("MiseAjour", "Date", "14/12/2026");
  struct rusage after {};
  getrusage(RUSAGE_SELF, &after);
  // ru_maxrss is the peak resident size in KiB on Linux, so the difference is how far the peak
  // rose during the write; growth that stays below an earlier peak counts as zero.
  const long grownKiB = after.ru_maxrss - before.ru_maxrss;
  // 4 * size / 1024 KiB is four times the file size, 256 MiB here.
  EXPECT_LT(grownKiB, static_cast<long>(4 * size / 1024));
  EXPECT_EQ(ini.ReadString("MiseAjour", "Date", ""), "14/12/2026");
  // 25 bytes for "[MiseAjour]\r\nNoValide=1\r\n" plus 17 for the new Date line: 5 for "Date=", 10
  // for the value and 2 for CR LF.
  EXPECT_EQ(dir.Read("Korvane.ini").size(), size + 25 + 17);
}

TEST_F(IniFileTest, RefusedWriteRaisesWithThePathAndLeavesTheFile) {
  const std::string before = "[MiseAjour]\r\nNoValide=1\r\n";
  dir.Write("Korvane.ini", before);
  ::chmod(Path().c_str(), 0444);
  vcl::TIniFile ini(Path());
  {
    // A read-only file in a read-only folder.
    ReadOnlyFolder ro(dir.Path());
    // Some processes, a superuser for one, ignore folder permissions; then the refusal cannot be
    // provoked and the test stops.
    if (ro.StillWritable()) GTEST_SKIP() << "this process writes in a read-only folder";
    try {
      ini.WriteBool("MiseAjour", "NoValide", false);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EIniFileException& e) {
      // The message is fixed text followed by the full path given to TIniFile.
      EXPECT_EQ(e.Message(), "Impossible d'\xE9" "crire dans " + Path());
    }
  }
  // The refused write must leave every byte as it was.
  EXPECT_EQ(dir.Read("Korvane.ini"), before);

  // A file that its own user marked read-only, in a folder that user can
  // write.
  if (::geteuid() == 0) ASSERT_EQ(::chown(Path().c_str(), 65534, ::getegid()), 0);
  ::chmod(dir.Path().c_str(), 0777);
  {
    // The write below runs while `user` is in scope and the folder is open to all. The expected
    // error shows that a write is refused when the file's own mode forbids it, even though the
    // folder would allow replacing the file.
    Unprivileged user;
    try {
      ini.WriteBool("MiseAjour", "NoValide", false);
      ADD_FAILURE() << "no error";
    } catch (const rtl::EIniFileException& e) {
      EXPECT_EQ(e.Message(), "Impossible d'\xE9" "crire dans " + Path());
    }
  }
  EXPECT_EQ(dir.Read("Korvane.ini"), before);

  // Its parent folder does not exist, so nothing can be created there; the message carries the
  // path as given.
  vcl::TIniFile absent(dir.File("absent/Korvane.ini"));
  try {
    absent.WriteDate("MiseAjour", "Date", 46000);
    ADD_FAILURE() << "no error";
  } catch (const rtl::EIniFileException& e) {
    EXPECT_EQ(e.Message(), "Impossible d'\xE9" "crire dans " + dir.File("absent/Korvane.ini"));
  }
}

TEST_F(IniFileTest, WritableFileInAReadOnlyFolderIsWrittenInPlace) {
  dir.Write("Korvane.ini", "; r\xE9glages\r\n[MiseAjour]\r\nNoValide=1\r\n");
  ::chmod(Path().c_str(), 0666);
  // The object is made before the folder turns read-only; both writes come after.
  vcl::TIniFile ini(Path());
  {
    ReadOnlyFolder ro(dir.Path());
    // The same skip as above, for when the folder's mode is not enforced for this process.
    if (ro.StillWritable()) GTEST_SKIP() << "this process writes in a read-only folder";
    // No new file can be created in the folder, yet both writes succeed, so the file is rewritten
    // where it stands.
    ini.WriteBool("MiseAjour", "NoValide", false);
    ini.WriteString("MiseAjour", "Date", "14/12/2026");
  }
  // The comment line's high byte survives, and the new Date key follows the section's last key.
  EXPECT_EQ(dir.Read("Korvane.ini"), "; r\xE9glages\r\n[MiseAjour]\r\nNoValide=0\r\nDate=14/12/2026\r\n");
}

// A write that fails part-way in place (here a file-size limit) leaves the
// former file whole.
TEST_F(IniFileTest, FailedInPlaceWriteLeavesTheFormerFile) {
  // No temporary file fits beside a name this long.
  const std::string name = std::string(248, 'k') + ".ini";
  const std::string before = "[MiseAjour]\r\nDate=1/1/2026\r\nNoValide=1\r\n";
  // 248 'k's plus ".ini" make a 252-byte name.
  dir.Write(name, before);
  vcl::TIniFile ini(dir.File(name));
  {
    // The limit equals the current file size. A value two bytes longer pushes the last line past
    // it, so the write fails part-way.
    const FileSizeLimit limit(before.size());  // the longer date moves what follows it past the limit
    ASSERT_TRUE(limit.Set());
    EXPECT_THROW(ini.WriteString("MiseAjour", "Date", "14/12/2026"), rtl::EIniFileException);
  }
  // Despite the failure the file holds its former bytes, whole.
  EXPECT_EQ(dir.Read(name), before);
  // Once `limit` is gone the same write succeeds, so the object is still usable after the
  // exception.
  ini.WriteString("MiseAjour", "Date", "14/12/2026");
  EXPECT_EQ(dir.Read(name), "[MiseAjour]\r\nDate=14/12/2026\r\nNoValide=1\r\n");
}

TEST_F(IniFileTest, WriteKeepsTheFileModeAndLeavesNoTemporaryFile) {
  dir.Write("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\n");
  ::chmod(Path().c_str(), 0640);
  vcl::TIniFile ini(Path());
  ini.WriteBool("MiseAjour", "NoValide", false);
  struct stat st {};
  ASSERT_EQ(::stat(Path().c_str(), &st), 0);
  // The rewrite keeps the permission bits the file had, 0640 here.
  EXPECT_EQ(st.st_mode & 0777, 0640u);
  // QDir::Hidden also lists dot-files, so any leftover temporary file, hidden or not, would show
  // up beside Korvane.ini.
  EXPECT_EQ(QDir(QString::fromStdString(dir.Path())).entryList(QDir::Files | QDir::Hidden),
            QStringList{QStringLiteral("Korvane.ini")});
}
