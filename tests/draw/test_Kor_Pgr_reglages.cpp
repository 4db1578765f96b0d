// The settings steps of the start-up (the option "Ne pas vérifier la mise à
// jour" and its 30 days) and the option command.
#include <gtest/gtest.h>

#include <string_view>

#include "Kor_dec.h"
#include "platform/vcl/inifiles.h"
#include "support/date_locale.h"
#include "support/local_http_server.h"
#include "support/main_window_fixture.h"
#include "support/read_only_folder.h"

namespace {

const char kIndex[] = "/arbitrage/index.html";

// Today is 14 December 2026 (the fake clock), dates in the French format.
class SettingsTest : public MainWindowTest {
 protected:
  void SetUp() override {
    savedSite_ = SiteMaj;
    SiteMaj = server.Base();
    server.On(kIndex, LocalHttpServer::Status(404, "Not Found"));
    dir.Write("korvane.QMX", "");  // no results-file error box
  }
  void TearDown() override {
    MainWindowTest::TearDown();
    SiteMaj = savedSite_;
  }
  std::string Ini() const { return dir.Read("Korvane.ini"); }
  bool Checked() const { return window->Nepasvrifierlamisejour1->isChecked(); }
  // The option command, as a click on the menu item gives it.
  void Command() { window->Nepasvrifierlamisejour1->trigger(); }
  std::vector<std::string> Asked() const { return server.Paths(); }

  LocalHttpServer server;

 private:
  DateLocale french_{"fr_FR"};
  std::string savedSite_;
};

const std::vector<std::string> kNothing;
const std::vector<std::string> kIndexOnly{kIndex};

struct StartCase {
  const char* name;
  const char* ini;    // nullptr: no settings file
  bool checked;       // the check mark after the start
  const char* after;  // the file after the start; nullptr: unchanged
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartUpTest : public SettingsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(StartUpTest, ReadsTheOptionAndLetsItLapseAfter30Days) {
  const StartCase& c = GetParam();
  if (c.ini) dir.Write("Korvane.ini", c.ini);
  Start();
  EXPECT_EQ(Checked(), c.checked);
  // The option on keeps the program off the network.
  EXPECT_EQ(Asked(), c.checked ? kNothing : kIndexOnly);
  if (c.ini) {
    EXPECT_EQ(Ini(), c.after ? c.after : c.ini);
  } else {
    EXPECT_FALSE(dir.Exists("Korvane.ini")) << "a first start writes no settings file";
  }
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StartUpTest,
    ::testing::Values(
        StartCase{"NoFile", nullptr, false, nullptr},
        StartCase{"OnToday", "[MiseAjour]\r\nNoValide=1\r\nDate=14/12/2026\r\n", true, nullptr},
        StartCase{"Two", "[MiseAjour]\r\nNoValide=2\r\nDate=14/12/2026\r\n", true, nullptr},
        StartCase{"MinusOne", "[MiseAjour]\r\nNoValide=-1\r\nDate=14/12/2026\r\n", true, nullptr},
        StartCase{"Dollar", "[MiseAjour]\r\nNoValide=$1\r\nDate=14/12/2026\r\n", true, nullptr},
        StartCase{"Hex", "[MiseAjour]\r\nNoValide=0x10\r\nDate=14/12/2026\r\n", true, nullptr},
        StartCase{"TrueIsNoInteger", "[MiseAjour]\r\nNoValide=True\r\nDate=14/12/2026\r\n", false, nullptr},
        StartCase{"EmptyValue", "[MiseAjour]\r\nNoValide=\r\nDate=14/12/2026\r\n", false, nullptr},
        StartCase{"Off", "[MiseAjour]\r\nNoValide=0\r\nDate=01/01/2020\r\n", false, nullptr},
        StartCase{"OnWithoutDate", "[MiseAjour]\r\nNoValide=1\r\n", false, "[MiseAjour]\r\nNoValide=0\r\n"},
        StartCase{"OnWithEmptyDate", "[MiseAjour]\r\nNoValide=1\r\nDate=\r\n", false,
                  "[MiseAjour]\r\nNoValide=0\r\nDate=\r\n"},
        StartCase{"OnWithUnreadableDate", "[MiseAjour]\r\nDate=2026-12-14\r\nNoValide=1\r\n", false,
                  "[MiseAjour]\r\nDate=2026-12-14\r\nNoValide=0\r\n"},
        StartCase{"Day30Holds", "[MiseAjour]\r\nNoValide=1\r\nDate=14/11/2026\r\n", true, nullptr},
        StartCase{"Day31Lapses", "[MiseAjour]\r\nNoValide=1\r\nDate=13/11/2026\r\n", false,
                  "[MiseAjour]\r\nNoValide=0\r\nDate=13/11/2026\r\n"},
        StartCase{"DateAfterToday", "[MiseAjour]\r\nNoValide=1\r\nDate=19/12/2026\r\n", true, nullptr},
        StartCase{"DateTypedWithOneDigitDay", "[MiseAjour]\r\nNoValide=1\r\nDate=1/12/2026\r\n", true, nullptr},
        StartCase{"DateTypedWithTwoDigitYear", "[MiseAjour]\r\nNoValide=1\r\nDate=14/12/26\r\n", true, nullptr},
        StartCase{"NamesInAnyCase", "[miseajour]\r\nnovalide=1\r\nDATE=14/12/2026\r\n", true, nullptr},
        StartCase{"OtherContentKeptOnLapse",
                  "; Korvane\r\n[Fen\xEAtre]\r\nGauche = 12  \r\n\r\n[MiseAjour]\r\nDate=01/06/2026\r\n"
                  "NoValide = 1 \r\nAutre=x\r\n[Fin]\nz=1",
                  false,
                  "; Korvane\r\n[Fen\xEAtre]\r\nGauche = 12  \r\n\r\n[MiseAjour]\r\nDate=01/06/2026\r\n"
                  "NoValide = 0 \r\nAutre=x\r\n[Fin]\nz=1"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SettingsTest, DateIsKeptForTheLapseRuleOnly) {
  dir.Write("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\nDate=20/11/2026\r\n");
  Start();
  EXPECT_EQ(DateMaj, rtl::DateToDateTime(QDate(2026, 11, 20)));
  Command();  // the command leaves it
  EXPECT_EQ(DateMaj, rtl::DateToDateTime(QDate(2026, 11, 20)));
}

TEST_F(SettingsTest, CommandSwitchesTheOptionBothWays) {
  Start();
  ASSERT_FALSE(Checked());
  const size_t asked = Asked().size();

  Command();
  EXPECT_TRUE(Checked());
  EXPECT_EQ(Ini(), "[MiseAjour]\r\nDate=14/12/2026\r\nNoValide=1\r\n");

  clock.Set(QDateTime(QDate(2026, 12, 20), QTime(9, 0)));
  Command();
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Ini(), "[MiseAjour]\r\nDate=14/12/2026\r\nNoValide=0\r\n") << "Date keeps its value";

  Command();
  EXPECT_TRUE(Checked());
  EXPECT_EQ(Ini(), "[MiseAjour]\r\nDate=20/12/2026\r\nNoValide=1\r\n");

  EXPECT_EQ(Asked().size(), asked) << "the command starts no check";
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(SettingsTest, CommandKeepsTheRestOfTheFile) {
  const std::string before = "[Autre]\r\nx = 1\r\n\r\n[MISEAJOUR]\r\nnovalide=0\r\n; fin\r\n";
  dir.Write("Korvane.ini", before);
  Start();
  Command();
  EXPECT_EQ(Ini(), "[Autre]\r\nx = 1\r\n\r\n[MISEAJOUR]\r\nnovalide=1\r\nDate=14/12/2026\r\n; fin\r\n");
  Command();
  EXPECT_EQ(Ini(), "[Autre]\r\nx = 1\r\n\r\n[MISEAJOUR]\r\nnovalide=0\r\nDate=14/12/2026\r\n; fin\r\n");
}

// Switched on on day D, the option keeps the program quiet on D + 30 and
// lapses on D + 31.
TEST_F(SettingsTest, OptionSwitchedOnHolds30DaysNot31) {
  Start();
  Command();
  window.reset();

  clock.Set(QDateTime(QDate(2027, 1, 13), QTime(23, 59)));  // D + 30
  Start();
  EXPECT_TRUE(Checked());
  EXPECT_EQ(Asked(), kIndexOnly) << "only the first start asked";
  window.reset();

  clock.Set(QDateTime(QDate(2027, 1, 14), QTime(0, 1)));  // D + 31
  Start();
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Asked(), (std::vector<std::string>{kIndex, kIndex}));
  EXPECT_EQ(Ini(), "[MiseAjour]\r\nDate=14/12/2026\r\nNoValide=0\r\n");
}

// In a folder that can't be written, a lapse ends the settings steps: no
// check, no headings, no previous draw, and the error box names the file.
TEST_F(SettingsTest, RefusedLapseWriteSkipsTheCheck) {
  const std::string before = "[MiseAjour]\r\nNoValide=1\r\nDate=01/01/2026\r\n";
  dir.Write("Korvane.ini", before);
  ::chmod(dir.File("Korvane.ini").c_str(), 0444);  // nor the file itself
  dir.Write("korvane.QMX", "A;B;001;\r\n");
  {
    ReadOnlyFolder ro(dir.Path());
    if (ro.StillWritable()) GTEST_SKIP() << "this process writes in a read-only folder";
    Start();
  }
  EXPECT_EQ(dialogs.ErrorTexts(),
            std::vector<std::string>{"Impossible d'\xE9" "crire dans " + dir.File("Korvane.ini") + "."});
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Asked(), kNothing);
  EXPECT_EQ(Grid()->Cells(0, 0), "");
  EXPECT_EQ(Grid()->Cells(0, 1), "");
  EXPECT_NE(ListeEquipes, nullptr);
  EXPECT_EQ(Ini(), before) << "the next start judges the lapse again";
}

// A settings file that may be written in a folder that may not: the lapse is
// written in the file itself.
TEST_F(SettingsTest, LapseWrittenInPlaceInAReadOnlyFolder) {
  dir.Write("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\nDate=01/01/2026\r\n");
  ::chmod(dir.File("Korvane.ini").c_str(), 0666);
  {
    ReadOnlyFolder ro(dir.Path());
    if (ro.StillWritable()) GTEST_SKIP() << "this process writes in a read-only folder";
    Start();
  }
  EXPECT_TRUE(dialogs.ErrorTexts().empty());
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Asked(), kIndexOnly);
  EXPECT_EQ(Ini(), "[MiseAjour]\r\nNoValide=0\r\nDate=01/01/2026\r\n");
}

TEST_F(SettingsTest, RefusedCommandWrites) {
  // Switching on: the "Date" write fails, the mark stays off.
  Start();
  {
    ReadOnlyFolder ro(dir.Path());
    if (ro.StillWritable()) GTEST_SKIP() << "this process writes in a read-only folder";
    Command();
  }
  EXPECT_FALSE(Checked());
  EXPECT_FALSE(dir.Exists("Korvane.ini"));
  ASSERT_EQ(dialogs.ErrorTexts().size(), 1u);
  EXPECT_EQ(dialogs.ErrorTexts()[0], "Impossible d'\xE9" "crire dans " + dir.File("Korvane.ini") + ".");
  EXPECT_EQ(dialogs.messages[0].title, "Korvane");
  window.reset();

  // Switching off: the "NoValide" write fails, the mark is off, the file
  // still holds the option on.
  const std::string on = "[MiseAjour]\r\nNoValide=1\r\nDate=14/12/2026\r\n";
  dir.Write("Korvane.ini", on);
  ::chmod(dir.File("Korvane.ini").c_str(), 0444);
  Start();
  ASSERT_TRUE(Checked());
  {
    ReadOnlyFolder ro(dir.Path());
    Command();
  }
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Ini(), on);
  EXPECT_EQ(dialogs.ErrorTexts().size(), 2u);
}

}  // namespace

// A settings file saved as "Unicode" by a Windows editor (UTF-16 LE with its
// byte-order mark) is read as any other, and written back in UTF-16 LE.
TEST_F(SettingsTest, Utf16FileIsReadAndWrittenBackInUtf16) {
  const auto utf16 = [](std::u16string_view text) {
    std::string out = "\xFF\xFE";
    for (const char16_t u : text) {
      out.push_back(static_cast<char>(u & 0xFF));
      out.push_back(static_cast<char>(u >> 8));
    }
    return out;
  };
  dir.Write("Korvane.ini", utf16(u"; r\u00e9glages \u2713\r\n[MiseAjour]\r\nNoValide=1\r\nDate=14/12/2026\r\n"));
  Start();
  EXPECT_TRUE(Checked());
  EXPECT_EQ(Asked(), kNothing);
  Command();
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Ini(), utf16(u"; r\u00e9glages \u2713\r\n[MiseAjour]\r\nNoValide=0\r\nDate=14/12/2026\r\n"));
  window.reset();

  // The lapse, written at a start.
  dir.Write("Korvane.ini", utf16(u"[MiseAjour]\r\nNoValide=1\r\nDate=01/11/2026\r\n"));
  Start();
  EXPECT_FALSE(Checked());
  EXPECT_EQ(Ini(), utf16(u"[MiseAjour]\r\nNoValide=0\r\nDate=01/11/2026\r\n"));
  EXPECT_TRUE(dialogs.ErrorTexts().empty());
}
