// The results file: writing the drawn rows, reading them back, its date.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>

#include "Kor_dec.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "support/main_window_fixture.h"

namespace {

// Each test starts from a window that has been through the start-up, with any box shown during
// that start cleared, so message checks see only what the test itself causes.
class ResultsFileTest : public MainWindowTest {
 protected:
  void SetUp() override {
    Start();
    dialogs.messages.clear();
  }
  // Fills row r's home, visitor and label columns (0, 1, 2); row 0 holds the headings, so data
  // rows start at 1.
  void SetRow(int r, const std::string& a, const std::string& b, const std::string& c) {
    Grid()->SetCell(0, r, a);
    Grid()->SetCell(1, r, b);
    Grid()->SetCell(2, r, c);
  }
};

// An odd draw leaves the last home team without a visitor: the empty field is written as ";;" and
// read back as "0". Three rows means the heading plus two data rows.
TEST_F(ResultsFileTest, OddDrawWritesEveryHomeRowAndReadsBackZeroForNoVisitor) {
  Grid()->setRowCount(3);
  SetRow(1, "Rouen", "Caen", "001");
  SetRow(2, "Brest", "", "002");
  SauveQMX();
  EXPECT_EQ(dir.Read("korvane.QMX"), "Rouen;Caen;001;\r\nBrest;;002;\r\n");
  ChargeQMX();
  EXPECT_EQ(Grid()->RowCount(), 3);
  EXPECT_EQ(Rows(), (RowList{{"Rouen", "Caen", "001"}, {"Brest", "0", "002"}}));
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
  EXPECT_EQ(Grid()->Cells(1, 0), "Equipe visiteuse");
}

// A row is written only if its home cell is not empty, so the stray row 3 is dropped; the
// read-back gives the heading plus two rows.
TEST_F(ResultsFileTest, EvenDrawSkipsTheEmptyLastRow) {
  Grid()->setRowCount(4);
  SetRow(1, "A", "B", "01A");
  SetRow(2, "C", "D", "01B");
  SetRow(3, "", "stray", "x");  // no home team: not written
  SauveQMX();
  EXPECT_EQ(dir.Read("korvane.QMX"), "A;B;01A;\r\nC;D;01B;\r\n");
  ChargeQMX();
  EXPECT_EQ(Grid()->RowCount(), 3);
}

// "  " counts as a home team, while the row with an empty home but a visitor is skipped; its
// visitor and label fields stay empty. A file with no rows reads back to the heading row alone.
TEST_F(ResultsFileTest, BlankHomeIsWrittenAndNoHomeAtAllGivesAnEmptyFile) {
  Grid()->setRowCount(3);
  SetRow(1, "", "B", "001");
  SetRow(2, "  ", "", "");
  SauveQMX();
  EXPECT_EQ(dir.Read("korvane.QMX"), "  ;;;\r\n");
  Grid()->setRowCount(3);
  SetRow(1, "", "", "");
  SetRow(2, "", "", "");
  SauveQMX();
  EXPECT_EQ(dir.Read("korvane.QMX"), "");
  ChargeQMX();
  EXPECT_EQ(Grid()->RowCount(), 1);
}

TEST_F(ResultsFileTest, ReadsLinesOfAnyShape) {
  // The length 58 keeps the embedded NUL in the text. Per the expected rows, the BOM stays in the
  // first cell, an empty line gives zeros, a lone "\r" ends a line, fields past the third are
  // dropped, and nothing after the NUL becomes a row.
  dir.Write("korvane.QMX",
            std::string("\xEF\xBB\xBFLyon;Nantes;003\n\nLyon\rA;B;C;D;E;\r\nX;Y;Z;\0garbage;x;y;\r\n", 58));
  ChargeQMX();
  EXPECT_EQ(Rows(), (RowList{{"\xEF\xBB\xBFLyon", "Nantes", "003"},
                          {"0", "0", "0"},
                          {"Lyon", "0", "0"},
                          {"A", "B", "C"},
                          {"X", "Y", "Z"}}));
}

// 1 heading + "Rouen" + 200000 empty lines + "Brest" = 200003 rows. The load resets the model once
// instead of signalling each of the 600009 cells.
TEST_F(ResultsFileTest, FileOfLineEndsReadsZeroInEveryCellAndTellsTheViewOnce) {
  std::string ends;
  for (int i = 0; i < 200000; ++i) ends += "\r\n";
  dir.Write("korvane.QMX", "Rouen;Caen;001;\r\n" + ends + "Brest;;002;");
  int changed = 0, reset = 0;
  QObject::connect(Grid()->Model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
  QObject::connect(Grid()->Model(), &QAbstractItemModel::modelReset, [&] { ++reset; });
  ChargeQMX();
  EXPECT_EQ(changed, 0) << "no signal per cell";
  EXPECT_EQ(reset, 1);
  ASSERT_EQ(Grid()->RowCount(), 200003);
  EXPECT_EQ(Rows()[0], (std::vector<std::string>{"Rouen", "Caen", "001"}));
  for (const int r : {2, 100000, 200001})
    EXPECT_EQ((std::vector<std::string>{Grid()->Cells(0, r), Grid()->Cells(1, r), Grid()->Cells(2, r)}),
              (std::vector<std::string>{"0", "0", "0"}))
        << "row " << r;
  EXPECT_EQ(Rows().back(), (std::vector<std::string>{"Brest", "0", "002"}));
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
}

TEST_F(ResultsFileTest, LongFileReadsEveryRow) {
  // Longer than a block; short lines first, so that the room told from the
  // first block runs out.
  std::string text;
  RowList want;
  for (int i = 0; i < 60000; ++i) {
    const std::string a = i < 3000 ? "E" + std::to_string(i) : "Association sportive " + std::to_string(i);
    const std::string b = i < 3000 ? "" : "Club de la ville " + std::to_string(i % 977);
    text += a + ";" + b + ";" + std::to_string(i + 1) + ";\r\n";
    // The short lines have an empty visitor, which the read-back turns into "0".
    want.push_back({a, b.empty() ? "0" : b, std::to_string(i + 1)});
  }
  ASSERT_GT(text.size(), size_t{2} << 20);
  dir.Write("korvane.QMX", text);
  ChargeQMX();
  EXPECT_EQ(Rows(), want);
}

// The open error is raised before the grid is touched, so the three rows set just above survive.
// DateQMX on the missing file fails when the date is encoded, not with an open error.
TEST_F(ResultsFileTest, MissingFileRaisesAndLeavesTheGridAsItWas) {
  Grid()->setRowCount(3);
  SetRow(1, "Rouen", "Caen", "001");
  try {
    ChargeQMX();
    FAIL() << "no error";
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + dir.File("korvane.QMX"));
  }
  EXPECT_EQ(Grid()->RowCount(), 3);
  EXPECT_EQ(Grid()->Cells(0, 1), "Rouen");
  try {
    DateQMX();
    FAIL() << "no error";
  } catch (const rtl::EConvertError& e) {
    EXPECT_EQ(e.Message(), "Argument incorrect pour l'encodage de date");
  }
}

// SauveQMX joins RepProg and "korvane.QMX", so a missing folder makes the create fail. RepProg is
// set back before the read so that the check sees the untouched former file.
TEST_F(ResultsFileTest, FailingWriteKeepsTheFormerDraw) {
  dir.Write("korvane.QMX", "Rouen;Caen;001;\r\n");
  RepProg = dir.File("absent/");
  Grid()->setRowCount(2);
  SetRow(1, "A", "B", "001");
  try {
    SauveQMX();
    FAIL() << "no error";
  } catch (const rtl::EFCreateError& e) {
    EXPECT_EQ(e.Message(), "Impossible de cr\xE9" "er le fichier " + dir.File("absent/korvane.QMX"));
  }
  RepProg = dir.Path();
  EXPECT_EQ(dir.Read("korvane.QMX"), "Rouen;Caen;001;\r\n");
}

TEST_F(ResultsFileTest, DateIsLocalTimeWithSecondsRoundedDownToEven) {
  dir.Write("korvane.QMX", "A;B;001;\r\n");
  struct tm lt {};
  lt.tm_year = 2026 - 1900;
  lt.tm_mon = 11;
  lt.tm_mday = 14;
  lt.tm_hour = 15;
  lt.tm_min = 42;
  lt.tm_sec = 37;
  // -1 lets mktime decide on daylight saving for that local date.
  lt.tm_isdst = -1;
  const time_t t = mktime(&lt);
  // Access and modification times are both set to 15:42:37.5.
  struct timespec times[2] = {{t, 500000000}, {t, 500000000}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.File("korvane.QMX").c_str(), times, 0), 0);
  // 37.5 s comes back as 36: the fraction is dropped and the odd second rounded down.
  const rtl::TDateTime expected = rtl::EncodeDateTime(2026, 12, 14, 15, 42, 36);
  EXPECT_DOUBLE_EQ(DateQMX(), expected);
  EXPECT_DOUBLE_EQ(DateQMX(), DateQMX()) << "unchanged file, same date";

  // Outside the years the file dates can hold: no date.
  lt.tm_year = 1975 - 1900;
  // Only the year changes to 1975; the time of day stays 15:42:37.
  const time_t old = mktime(&lt);
  struct timespec oldTimes[2] = {{old, 0}, {old, 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, dir.File("korvane.QMX").c_str(), oldTimes, 0), 0);
  EXPECT_THROW(DateQMX(), rtl::EConvertError);
}

// Dates count days from 30 December 1899, so 31 December is 1 and 1 January 1900 is 2. Noon adds
// 0.5, and a day that does not exist raises.
TEST(DateTime, DayZeroIsThe30thOfDecember1899) {
  EXPECT_EQ(rtl::DateToDateTime(QDate(1899, 12, 30)), 0.0);
  EXPECT_EQ(rtl::DateToDateTime(QDate(1900, 1, 1)), 2.0);
  EXPECT_DOUBLE_EQ(rtl::EncodeDateTime(1899, 12, 30, 12, 0, 0), 0.5);
  EXPECT_THROW(rtl::EncodeDateTime(2026, 2, 30, 0, 0, 0), rtl::EConvertError);
}

}  // namespace
