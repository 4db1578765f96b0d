// Damaged and huge files met at start-up: the start-up shows what went wrong
// in the error box, goes on, and keeps every byte of the files.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Kor_dec.h"
#include "platform/vcl/inifiles.h"
#include "support/date_locale.h"
#include "support/main_window_fixture.h"

namespace {

constexpr off_t k40GB = off_t{40} << 30;

class DamagedFilesTest : public MainWindowTest {
 protected:
  void SetUp() override {
    savedSite_ = SiteMaj;
    SiteMaj.clear();  // no update site: no request
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SiteMaj = savedSite_;
  }
  // `bytes`, then NUL bytes up to `size`, without using disk space.
  void WriteSparse(const std::string& name, const std::string& bytes, off_t size) {
    dir.Write(name, bytes);
    ASSERT_EQ(::truncate(dir.File(name).c_str(), size), 0);
  }
  struct stat StatOf(const std::string& name) const {
    struct stat st {};
    EXPECT_EQ(::stat(dir.File(name).c_str(), &st), 0);
    return st;
  }
  // The start-up ran to its end: the team list exists and the window works.
  void ExpectStarted() {
    ASSERT_NE(window, nullptr);
    EXPECT_NE(ListeEquipes, nullptr);
    EXPECT_FALSE(window->Orvane2Enabled());
  }

 private:
  DateLocale french_{"fr_FR"};
  std::string savedSite_;
};

TEST_F(DamagedFilesTest, HugeResultsFileOfNulBytesIsAnEmptyDraw) {
  WriteSparse("korvane.QMX", "", k40GB);
  Start();
  ExpectStarted();
  EXPECT_TRUE(dialogs.ErrorTexts().empty());
  EXPECT_EQ(Grid()->RowCount(), 1);
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
  EXPECT_EQ(StatOf("korvane.QMX").st_size, k40GB);
}

TEST_F(DamagedFilesTest, HugeResultsFileShowsTheDrawBeforeItsFirstNul) {
  WriteSparse("korvane.QMX", "Rouen;Caen;001;\r\nBrest;;002;\r\n", k40GB);
  Start();
  ExpectStarted();
  EXPECT_TRUE(dialogs.ErrorTexts().empty());
  ASSERT_EQ(Grid()->RowCount(), 3);
  EXPECT_EQ(Grid()->Cells(0, 2), "Brest");
  EXPECT_EQ(Grid()->Cells(1, 2), "0");
}

TEST_F(DamagedFilesTest, HugeSettingsFileOfNulBytesReadsAsNoOption) {
  dir.Write("korvane.QMX", "");
  WriteSparse("Korvane.ini", "", k40GB);
  Start();
  ExpectStarted();
  EXPECT_FALSE(window->Nepasvrifierlamisejour1->isChecked());
  EXPECT_TRUE(dialogs.ErrorTexts().empty());
  EXPECT_EQ(StatOf("Korvane.ini").st_size, k40GB) << "nothing written";
}

// The option lapses on a huge settings file: the write keeps the rest of it,
// holes included.
TEST_F(DamagedFilesTest, LapseOnAHugeSettingsFileKeepsItsRest) {
  dir.Write("korvane.QMX", "");
  WriteSparse("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\nDate=01/01/2026\r\n", k40GB);
  Start();
  ExpectStarted();
  EXPECT_TRUE(dialogs.ErrorTexts().empty());
  EXPECT_FALSE(window->Nepasvrifierlamisejour1->isChecked());
  const struct stat st = StatOf("Korvane.ini");
  EXPECT_EQ(st.st_size, k40GB);
  EXPECT_LT(st.st_blocks, 1 << 16);
  EXPECT_EQ(vcl::ReadFileBytes(dir.File("Korvane.ini")), "[MiseAjour]\r\nNoValide=0\r\nDate=01/01/2026\r\n");
}

// A settings file holding a NUL byte keeps its bytes and line breaks when the
// option command writes it.
TEST_F(DamagedFilesTest, SettingsFileWithANulByteKeepsItsBytes) {
  dir.Write("korvane.QMX", "");
  const char raw[] = "A;B;C\r\n\0\x01\x02";
  dir.Write("Korvane.ini", std::string(raw, sizeof raw - 1));
  Start();
  window->Nepasvrifierlamisejour1->trigger();
  EXPECT_TRUE(window->Nepasvrifierlamisejour1->isChecked());
  const char after[] = "A;B;C\r\n\r\n[MiseAjour]\r\nDate=14/12/2026\r\nNoValide=1\r\n\0\x01\x02";
  EXPECT_EQ(dir.Read("Korvane.ini"), std::string(after, sizeof after - 1));
}

// Files that are no files: the results file's open error in the box, the
// settings file's defaults, and the start-up goes on.
TEST_F(DamagedFilesTest, FoldersInPlaceOfTheFiles) {
  ASSERT_EQ(::mkdir(dir.File("korvane.QMX").c_str(), 0700), 0);
  ASSERT_EQ(::mkdir(dir.File("Korvane.ini").c_str(), 0700), 0);
  Start();
  ExpectStarted();
  EXPECT_EQ(dialogs.ErrorTexts(),
            std::vector<std::string>{"Impossible d'ouvrir le fichier " + dir.File("korvane.QMX") + "."});
  EXPECT_FALSE(window->Nepasvrifierlamisejour1->isChecked());
  EXPECT_EQ(Grid()->RowCount(), 50);
  EXPECT_EQ(Grid()->Cells(1, 0), "Equipe visiteuse");
}

// The settings file as a folder, with the option command: its write error,
// and the program goes on.
TEST_F(DamagedFilesTest, OptionCommandOnAFolderShowsTheWriteError) {
  dir.Write("korvane.QMX", "");
  ASSERT_EQ(::mkdir(dir.File("Korvane.ini").c_str(), 0700), 0);
  Start();
  window->Nepasvrifierlamisejour1->trigger();
  EXPECT_EQ(dialogs.ErrorTexts(),
            std::vector<std::string>{"Impossible d'\xE9" "crire dans " + dir.File("Korvane.ini") + "."});
  EXPECT_FALSE(window->Nepasvrifierlamisejour1->isChecked());
}

}  // namespace
