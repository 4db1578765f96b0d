// The load command "Chargement" and the team-file loader.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <string>
#include <vector>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/vcl/dialogs.h"
#include "platform/rtl/sysutils.h"
#include "support/source_files.h"
#include "support/main_window_fixture.h"

namespace {

using Names = std::vector<std::string>;

// The exact text of the confirmation box after a load with teams. Its accents are single
// Windows-1252 bytes, and the literal is split after \xE9 because otherwise the hex escape would
// also take in the letters "e" that follow.
const std::string kBoxText =
    "Les donn\xE9" "es ont bien \xE9t\xE9 charg\xE9s\n\n   Vous pouvez faire le korvane\n\n"
    "   Par le menu \"Nouveau Korvane\"\n";

// Reads a file from tests/data in the source tree. A failed open is recorded as a non-fatal
// failure, so the test goes on and then fails on its own checks.
std::string Fixture(const std::string& name) {
  QFile f(QString::fromStdString(SourceFile("tests/data/" + std::string(name))));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll().toStdString();
}

// Both helpers go through the global ListeEquipes, which both loaders fill, so a test sees exactly
// what the menu command left there.
Names Teams() { return ListeEquipes->Lines(); }

void SetTeams(const Names& names) { ListeEquipes->SetLines(names); }

// A saved team-list page with one row, whose team is "Page".
std::string OneRowPage() {
  const std::string row =
      "<!----><tr ng-repeat=\"team in stadeTeamsCtrl.filteredGroupTeams track by $index\" "
      "ng-init=\"team.selected = false\" checkable-model=\"team.selected\">";
  // The heading holds é as the UTF-8 pair C3 A9, with plain blanks between the words.
  return "<h2>Liste des \xC3\xA9quipes du groupe</h2>\n" + std::string(20, ' ') + row +
         "\n<td>\n<input>\n</td>\n<td>\n<a>\n      Page\n</a>\n";
}

// Each test starts from a window that is already up. The start-up boxes are cleared, so only the
// boxes caused by the test are counted.
class LoadCommandTest : public MainWindowTest {
 protected:
  void SetUp() override {
    Start();
    dialogs.messages.clear();
  }
  // Runs "Chargement" as the menu does, the dialog answering `path`.
  void Load(const std::string& path) {
    // The answer is queued before the trigger because the dialog is asked during the trigger.
    // {true, path} stands for OK with that path, and {false, ""} stands for a cancelled dialog.
    dialogs.openAnswers.push_back({true, path});
    window->Chargement1->trigger();
  }
  void Cancel() {
    dialogs.openAnswers.push_back({false, ""});
    window->Chargement1->trigger();
  }
};

// The teams come in file order, with duplicates kept, and "00" and "Nom" are kept as names. A load
// that yields teams enables the Orvane2 submenu and shows one box with no title and no icon.
TEST_F(LoadCommandTest, TeamFileGivesItsTeamsAndTheConfirmation) {
  dir.Write("equipes.csv", Fixture("equipes.csv"));
  Load(dir.File("equipes.csv"));

  ASSERT_EQ(dialogs.openRequests.size(), 1u);
  EXPECT_EQ(dialogs.openRequests[0].filter, " Fichiers Charges |*.CSV;*.HTM;");
  EXPECT_EQ(dialogs.openRequests[0].initialDir, dir.Path());

  EXPECT_EQ(Teams(), (Names{"Alpha", "Beta", "00", "Nom", "Alpha"}));
  EXPECT_TRUE(window->Orvane2Enabled());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const auto& box = dialogs.messages[0];
  EXPECT_EQ(box.text, kBoxText);
  EXPECT_EQ(box.title, "");
  EXPECT_EQ(box.buttons, vcl::MsgButtons::OkCancel);
  EXPECT_EQ(box.icon, vcl::MsgIcon::None);
}

TEST_F(LoadCommandTest, SavedPageGivesItsTeamsAndTheConfirmation) {
  dir.Write("groupe.htm", Fixture("groupe.htm"));
  // The box's answer is queued as Cancel, and the teams still stay loaded.
  dialogs.answers.push_back(vcl::MsgResult::Cancel);  // the answer changes nothing
  Load(dir.File("groupe.htm"));
  EXPECT_EQ(Teams().size(), 7u);
  EXPECT_TRUE(window->Orvane2Enabled());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text, kBoxText);
}

// The command writes the filter and the initial folder into OD_Charge on every run, so changes
// made to the dialog between runs are overwritten.
TEST_F(LoadCommandTest, DialogIsSetAgainOnEveryRun) {
  Cancel();
  window->OD_Charge.Filter = "Tout|*.*";
  window->OD_Charge.InitialDir = "/";
  Cancel();
  ASSERT_EQ(dialogs.openRequests.size(), 2u);
  EXPECT_EQ(dialogs.openRequests[1].filter, " Fichiers Charges |*.CSV;*.HTM;");
  EXPECT_EQ(dialogs.openRequests[1].initialDir, dir.Path());
}

// A cancelled dialog leaves the list and the submenu as the previous load left them, and it shows
// no box.
TEST_F(LoadCommandTest, CancelChangesNothing) {
  dir.Write("equipes.csv", "Rouen\r\nCaen\r\n");
  Load(dir.File("equipes.csv"));
  dialogs.messages.clear();
  Cancel();
  EXPECT_EQ(Teams(), (Names{"Rouen", "Caen"}));
  EXPECT_TRUE(window->Orvane2Enabled());
  EXPECT_TRUE(dialogs.messages.empty());
}

// Which loader a name goes to: the same bytes (a page with one row) give the
// page's one team, or one team per line when read as a team file.
struct RouteCase {
  // When a folder is given, the file goes inside it. This shows that an extension on the folder
  // name plays no part in the choice of loader.
  const char* folder;  // "" or a subfolder to create
  const char* name;
  bool teamFile;
  friend void PrintTo(const RouteCase& c, std::ostream* os) { *os << c.folder << "/" << c.name; }
};

class LoadRouteTest : public LoadCommandTest, public ::testing::WithParamInterface<RouteCase> {};

// The team-file path gives nine lines, the first being the heading itself. The page path gives the
// single name "Page".
TEST_P(LoadRouteTest, ExtensionChoosesTheLoader) {
  const auto& c = GetParam();
  std::string rel = c.name;
  if (*c.folder) {
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File(c.folder))));
    rel = std::string(c.folder) + "/" + c.name;
  }
  dir.Write(rel, OneRowPage());
  Load(dir.File(rel));
  if (c.teamFile) {
    EXPECT_EQ(Teams().size(), 9u) << rel;
    EXPECT_EQ(Teams()[0], "<h2>Liste des \xC3\xA9quipes du groupe</h2>");
  } else {
    EXPECT_EQ(Teams(), Names{"Page"}) << rel;
  }
}

// Going by these cases, only a name ending exactly in lower-case ".csv" goes to the team-file
// loader. ".CSV", ".Csv", no extension, a trailing blank, ".csv.htm" and ".html" all go to the
// page loader.
INSTANTIATE_TEST_SUITE_P(
    Names, LoadRouteTest,
    ::testing::Values(RouteCase{"", "liste.csv", true}, RouteCase{"", "EQUIPES.CSV", false},
                      RouteCase{"", "equipes.Csv", false}, RouteCase{"", "liste.csv.htm", false},
                      RouteCase{"", "liste.htm.csv", true}, RouteCase{"", "liste", false},
                      RouteCase{"", "liste.csv ", false}, RouteCase{"", "liste.", false},
                      RouteCase{"", ".csv", true}, RouteCase{"", "groupe.html", false},
                      RouteCase{"equipes.csv", "liste", false}, RouteCase{"dossier.htm", "liste.csv", true},
                      RouteCase{"dossier.csv", "liste.txt", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// "EQUIPES.CSV" goes to the page loader. That loader finds no heading, so it empties the list,
// disables the submenu and shows no box.
TEST_F(LoadCommandTest, UpperCaseTeamFileGivesNoTeamsAndNoBox) {
  dir.Write("a.csv", "Rouen\r\n");
  Load(dir.File("a.csv"));
  dialogs.messages.clear();
  dir.Write("EQUIPES.CSV", Fixture("equipes.csv"));
  Load(dir.File("EQUIPES.CSV"));
  EXPECT_TRUE(Teams().empty());
  EXPECT_FALSE(window->Orvane2Enabled());
  EXPECT_TRUE(dialogs.messages.empty());
}

// Each failure shows one error box titled "Korvane" with the full path and a full stop. The teams
// and the submenu state from the last good load stay.
TEST_F(LoadCommandTest, FileThatCantBeOpenedChangesNothing) {
  dir.Write("equipes.csv", "Rouen\r\nCaen\r\n");
  Load(dir.File("equipes.csv"));
  // A typed name of a missing file, a file gone since the dialog, a folder.
  QDir().mkpath(QString::fromStdString(dir.File("dossier.csv")));
  for (const std::string name : {"absent.csv", "absent.htm", "absent", "dossier.csv"}) {
    dialogs.messages.clear();
    Load(dir.File(name));
    ASSERT_EQ(dialogs.messages.size(), 1u) << name;
    const auto& box = dialogs.messages[0];
    EXPECT_EQ(box.text, "Impossible d'ouvrir le fichier " + dir.File(name) + ".");
    EXPECT_EQ(box.title, "Korvane");
    EXPECT_EQ(box.icon, vcl::MsgIcon::Error);
    EXPECT_EQ(Teams(), (Names{"Rouen", "Caen"}));
    EXPECT_TRUE(window->Orvane2Enabled());
  }
  // Also while the submenu is disabled.
  dir.Write("vide.csv", "");
  // The empty file first disables the submenu, and the failed load that follows leaves it
  // disabled.
  Load(dir.File("vide.csv"));
  Load(dir.File("absent.csv"));
  EXPECT_FALSE(window->Orvane2Enabled());
}

TEST_F(LoadCommandTest, FileWithoutTeamsEmptiesTheListSilently) {
  // Both byte strings give no team, and a load with no team clears the list, disables the submenu
  // and shows no box.
  for (const std::string bytes : {std::string(), std::string("\r\n;Gamma\r\n0;Delta\n\n")}) {
    dir.Write("equipes.csv", "Rouen\r\n");
    Load(dir.File("equipes.csv"));
    ASSERT_TRUE(window->Orvane2Enabled());
    dialogs.messages.clear();
    dir.Write("vide.csv", bytes);
    Load(dir.File("vide.csv"));
    EXPECT_TRUE(Teams().empty());
    EXPECT_FALSE(window->Orvane2Enabled());
    EXPECT_TRUE(dialogs.messages.empty());
  }
}

// The page loader stops on the missing name line and reports its index, 7, as an error box.
// Nothing from the cut-off page reaches the list.
TEST_F(LoadCommandTest, CutOffPageKeepsTheListAndTheSubmenu) {
  dir.Write("equipes.csv", "Rouen\r\nCaen\r\n");
  Load(dir.File("equipes.csv"));
  dialogs.messages.clear();
  // The row's name line (line 7) is missing.
  std::string page = OneRowPage();
  page.resize(page.find("      Page"));
  dir.Write("coupee.htm", page);
  Load(dir.File("coupee.htm"));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  // No full stop: ")" sorts before ".".
  EXPECT_EQ(dialogs.messages[0].text, "Indice de liste hors limites (7)");
  EXPECT_EQ(dialogs.messages[0].icon, vcl::MsgIcon::Error);
  EXPECT_EQ(Teams(), (Names{"Rouen", "Caen"}));
  EXPECT_TRUE(window->Orvane2Enabled());
}

// Each load replaces the list whole and shows its own confirmation, which makes two boxes.
TEST_F(LoadCommandTest, SecondLoadReplacesTheFirst) {
  dir.Write("a.csv", "Rouen\r\nCaen\r\n");
  dir.Write("b.csv", "Brest\r\n");
  Load(dir.File("a.csv"));
  Load(dir.File("b.csv"));
  EXPECT_EQ(Teams(), Names{"Brest"});
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

// What the open dialog lists, on a file system where case counts.
TEST(LoadDialog, ListsTeamFilesAndPagesWhateverTheirCase) {
  // The matcher is case-sensitive, so any lower-case or mixed-case name that gets listed shows
  // that the patterns from FilterPatterns themselves cover those cases. ".html" is listed, while
  // ".csvx" and ".htmlx" are not.
  const auto patterns = vcl::FilterPatterns("*.CSV;*.HTM;");
  auto listed = [&](const QString& name) {
    for (const auto& p : patterns)
      if (QRegularExpression::fromWildcard(QString::fromStdString(p), Qt::CaseSensitive).match(name).hasMatch())
        return true;
    return false;
  };
  for (const char* name : {"equipes.csv", "EQUIPES.CSV", "Equipes.Csv", "groupe.htm", "groupe.HTM", "page.html",
                           "PAGE.HTML", "liste.htm.csv", "liste.csv.htm"})
    EXPECT_TRUE(listed(name)) << name;
  for (const char* name : {"notes.txt", "korvane.QMX", "Korvane", "liste.csvx", "page.htmlx", "csv", "liste.cs"})
    EXPECT_FALSE(listed(name)) << name;
}

// ChargeCSV on its own.
class TeamFileTest : public LoadCommandTest {
 protected:
  // ChargeCSV is called directly, without the dialog, the submenu or the box, and the result is
  // read from the global list.
  Names LoadBytes(const std::string& bytes) {
    dir.Write("t.csv", bytes);
    ChargeCSV(dir.File("t.csv"));
    return Teams();
  }
};

TEST_F(TeamFileTest, LineEndsGiveTheSameTeams) {
  const Names expected{"Alpha", "Beta", "00", "Nom", "Alpha"};
  std::string lf = Fixture("equipes.csv");
  // Every CRLF becomes LF, and then every LF becomes CR. This gives the same teams with three
  // kinds of line end.
  for (size_t p; (p = lf.find("\r\n")) != std::string::npos;) lf.replace(p, 2, "\n");
  std::string cr = lf;
  for (char& c : cr)
    if (c == '\n') c = '\r';
  EXPECT_EQ(LoadBytes(Fixture("equipes.csv")), expected);
  EXPECT_EQ(LoadBytes(lf), expected);
  EXPECT_EQ(LoadBytes(cr), expected);
  // Mixed, no end after the last line; LF CR is two line ends.
  EXPECT_EQ(LoadBytes("A\r\nB\nC\rD\n\rE"), (Names{"A", "B", "C", "D", "E"}));
}

// Only the part before the first ';' is kept, byte for byte. It is not decoded and not trimmed,
// and the byte-order mark stays in the first name.
TEST_F(TeamFileTest, BytesAreKeptAsTheyStand) {
  // Windows-1252 accents, UTF-8 accents and a byte-order mark, blanks, quotes.
  EXPECT_EQ(LoadBytes("\xC9vreux;1\r\nN\xEEmes\r\n"), (Names{"\xC9vreux", "N\xEEmes"}));
  EXPECT_EQ(LoadBytes("\xEF\xBB\xBFMont\xC3\xA9limar;x\r\n"), Names{"\xEF\xBB\xBFMont\xC3\xA9limar"});
  EXPECT_EQ(LoadBytes("   ;x\r\n \"Caen\" ;y\r\n"), (Names{"   ", " \"Caen\" "}));
}

TEST_F(TeamFileTest, NulByteEndsTheText) {
  // The length 20 is passed so that the string keeps its NUL byte. The text stops at "Be", and the
  // lines after it are lost.
  EXPECT_EQ(LoadBytes(std::string("Alpha\r\nBe\0ta\r\nGamma\r\n", 20)), (Names{"Alpha", "Be"}));
  EXPECT_TRUE(LoadBytes(std::string("\0Alpha\r\n", 8)).empty());
}

TEST_F(TeamFileTest, BadInputNeitherCrashesNorHangs) {
  // Bytes of every value, invalid UTF-8 among them.
  std::string binary;
  // Since 167 is odd, each run of 256 steps gives every byte value once, and 4096 bytes are 16
  // such runs.
  for (int i = 0; i < 4096; ++i) binary += static_cast<char>((i * 167 + 13) & 0xFF);
  EXPECT_NO_THROW(LoadBytes(binary));
  // One endless line: one team.
  const std::string endless(8 << 20, 'x');
  EXPECT_EQ(LoadBytes(endless), Names{endless});
  // The bytes before ';' are kept even though they are not valid UTF-8.
  EXPECT_EQ(LoadBytes("\xFF\xFE\xC3;\x80\r\n"), Names{"\xFF\xFE\xC3"});
}

}  // namespace
