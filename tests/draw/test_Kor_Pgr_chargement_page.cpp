// The saved team-list page: recognition, row markers, name decoding.
#include <gtest/gtest.h>

#include <QFile>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "Kor_Pgr.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/linewalker.h"
#include "platform/rtl/sysutils.h"
#include "support/source_files.h"
#include "support/temp_dir.h"

namespace {

using Names = std::vector<std::string>;

const std::string kRow =
    "<!----><tr ng-repeat=\"team in stadeTeamsCtrl.filteredGroupTeams track by $index\" "
    "ng-init=\"team.selected = false\" checkable-model=\"team.selected\">";
const std::string kFirst = std::string(20, ' ') + kRow;
const std::string kNext = std::string(20, ' ') + "</tr>" + kRow;
const std::string kHeading = "<h2 class=\"page-title\">Liste des \xC3\xA9quipes du groupe</h2>";

std::string Fixture(const std::string& name) {
  QFile f(QString::fromStdString(SourceFile("tests/data/" + std::string(name))));
  EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << name;
  return f.readAll().toStdString();
}

// The lines of one team row: its marker, five lines, the name line, and the
// lines that close the row.
std::vector<std::string> Row(const std::string& marker, const std::string& name) {
  return {marker, "<td class=\"check\">", "<input type=\"checkbox\">", "</td>", "<td class=\"team-name\">",
          "<a href=\"#\">", "          " + name, "</a>", "</td>"};
}

// A page: the heading line, then one row per name, the first with the
// first-row marker and the others with the next-row marker.
std::vector<std::string> PageLines(const std::string& heading, const Names& names) {
  std::vector<std::string> lines{"<html>", "<body>", heading, "<table>"};
  for (size_t i = 0; i < names.size(); ++i) {
    const auto row = Row(i == 0 ? kFirst : kNext, names[i]);
    lines.insert(lines.end(), row.begin(), row.end());
  }
  lines.insert(lines.end(), {std::string(20, ' ') + "</tr><!---->", "</table>", "</body>", "</html>"});
  return lines;
}

std::string Join(const std::vector<std::string>& lines, const std::string& eol = "\n") {
  std::string out;
  for (const auto& l : lines) out += l + eol;
  return out;
}

class PageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(ListeEquipes, nullptr);
    ListeEquipes = new vcl::TStringList;
  }
  void TearDown() override {
    delete ListeEquipes;
    ListeEquipes = nullptr;
  }
  // Loads the bytes as a saved page; the list held "Ancienne" before.
  Names LoadBytes(const std::string& bytes) {
    ListeEquipes->SetLines({"Ancienne"});
    dir.Write("page.htm", bytes);
    ChargeHTM(dir.File("page.htm"));
    return ListeEquipes->Lines();
  }
  // The error text of a load that must fail; the list must keep "Ancienne".
  std::string LoadError(const std::string& bytes) {
    try {
      LoadBytes(bytes);
    } catch (const rtl::Exception& e) {
      EXPECT_EQ(ListeEquipes->Lines(), Names{"Ancienne"});
      return e.Message();
    }
    ADD_FAILURE() << "no error";
    return {};
  }
  TempDir dir;
};

const Names kFixtureTeams{"\xC9vreux AC",   "Mont\xE9limar FC   ",        "Besan\xE7on", "N\xEEmes Olympique",
                          "Chlons",         "l\xE2\x80\x99Union Sportive", "Caen"};

TEST_F(PageTest, SavedPageFixture) { EXPECT_EQ(LoadBytes(Fixture("groupe.htm")), kFixtureTeams); }

TEST_F(PageTest, LineEndsGiveTheSameNames) {
  const std::string lf = Fixture("groupe.htm");
  std::string crlf, cr;
  for (char c : lf) {
    crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    cr += c == '\n' ? '\r' : c;
  }
  EXPECT_EQ(LoadBytes(crlf), kFixtureTeams);
  EXPECT_EQ(LoadBytes(cr), kFixtureTeams);
  // Without an end after the last line.
  EXPECT_EQ(LoadBytes(lf.substr(0, lf.size() - 1)), kFixtureTeams);
}

TEST_F(PageTest, LargePageReadPieceByPiece) {
  Names names;
  for (int i = 0; i < 4000; ++i) names.push_back("Equipe " + std::to_string(i) + " \xC3\xA9t\xC3\xA9");
  Names decoded;
  for (const auto& n : names) decoded.push_back(DecodeNom(n));
  auto lines = PageLines("<h2>Poule A</h2>", names);
  lines.push_back(kHeading);  // the heading at the very end
  for (const std::string eol : {"\r\n", "\n", "\r"}) {
    EXPECT_EQ(LoadBytes(Join(lines, eol)), decoded);
    // Cut off after the last row's marker: line 4 + 9 * 3999 opens it.
    std::vector<std::string> cut(lines.begin(), lines.begin() + 4 + 9 * 3999 + 3);
    cut.push_back(kHeading);
    EXPECT_EQ(LoadError(Join(cut, eol)), "Indice de liste hors limites (" + std::to_string(4 + 9 * 3999 + 6) + ")");
  }
}

TEST_F(PageTest, CrLfAstrideTwoReadPiecesEndsOneLine) {
  // The file is read 128 KiB at a time. Whichever line of a row has its CR
  // as the last byte of a piece and its LF as the first of the next, that LF
  // starts no line of its own: the name stays six lines below the marker.
  constexpr size_t kPiece = size_t{1} << 17;
  const auto row = Row(kFirst, "Caen");
  for (size_t k = 0; k < 6; ++k) {
    // The heading, a filler line, the row; the filler's length brings the
    // CR of the row's line k to offset kPiece - 1.
    size_t cr = kHeading.size() + 2 + 2;
    for (size_t j = 0; j < k; ++j) cr += row[j].size() + 2;
    cr += row[k].size();
    std::vector<std::string> lines{kHeading, std::string(kPiece - 1 - cr, 'x')};
    lines.insert(lines.end(), row.begin(), row.end());
    const std::string page = Join(lines, "\r\n");
    ASSERT_EQ(page.substr(kPiece - 1, 2), "\r\n") << "line " << k << " of the row";
    EXPECT_EQ(LoadBytes(page), Names{"Caen"}) << "line " << k << " of the row";
  }
}

TEST_F(PageTest, LfCrEndsALineAndThenAnEmptyOne) {
  // With LF CR after every line, each line is followed by an empty one: the
  // line six below a marker is the third line of text after it.
  const std::vector<std::string> row{kFirst, "<td>", "<input>", "Trois", "</td>", "<a>", "Six", "</a>"};
  std::vector<std::string> lines{kHeading};
  lines.insert(lines.end(), row.begin(), row.end());
  EXPECT_EQ(LoadBytes(Join(lines, "\n")), Names{"Six"});
  EXPECT_EQ(LoadBytes(Join(lines, "\n\r")), Names{"Trois"});
  EXPECT_EQ(LoadBytes(Join(lines, "\r\n")), Names{"Six"});
}

struct HeadingCase {
  const char* what;
  std::string heading;
  bool recognised;
  friend void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.what; }
};

class HeadingTest : public PageTest, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(HeadingTest, RecognisesThePageByItsHeading) {
  const auto& c = GetParam();
  const Names got = LoadBytes(Join(PageLines(c.heading, {"Caen", "Brest"})));
  EXPECT_EQ(got, (c.recognised ? Names{"Caen", "Brest"} : Names{})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HeadingTest,
    ::testing::Values(
        HeadingCase{"plain", "Liste des \xC3\xA9quipes du groupe", true},
        HeadingCase{"text around", "<h2>Liste des \xC3\xA9quipes du groupe <span>Poule B</span></h2>", true},
        HeadingCase{"more blanks", "  Liste   des \xC3\xA9quipes du    groupe", true},
        HeadingCase{"no blanks", "Listedes\xC3\xA9quipesdugroupe", true},
        HeadingCase{"blanks inside words", "L iste des \xC3\xA9 quipes du grou pe", true},
        HeadingCase{"tab", "Liste\tdes \xC3\xA9quipes du groupe", false},
        HeadingCase{"no-break space", "Liste des\xC2\xA0\xC3\xA9quipes du groupe", false},
        HeadingCase{"capitals", "LISTE DES \xC3\x89QUIPES DU GROUPE", false},
        HeadingCase{"capital L only", "liste des \xC3\xA9quipes du groupe", false},
        HeadingCase{"character reference", "Liste des &eacute;quipes du groupe", false},
        HeadingCase{"Windows-1252", "Liste des \xE9quipes du groupe", false},
        HeadingCase{"two lines", "Liste des \xC3\xA9quipes\ndu groupe", false},
        HeadingCase{"two lines, CR", "Liste des \xC3\xA9quipes\rdu groupe", false},
        HeadingCase{"cut short", "Liste des \xC3\xA9quipes du group", false},
        HeadingCase{"none", "Les \xC3\xA9quipes", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(PageTest, HeadingBelowAllRows) {
  auto lines = PageLines("<h2>Poule B</h2>", {"Caen", "Brest", "Rouen"});
  lines.push_back(kHeading);
  EXPECT_EQ(LoadBytes(Join(lines)), (Names{"Caen", "Brest", "Rouen"}));
}

TEST_F(PageTest, TeamFileIsNotRecognised) {
  EXPECT_EQ(LoadBytes(Fixture("equipes.csv")), Names{});
  EXPECT_EQ(LoadBytes(""), Names{});
}

struct MarkerCase {
  const char* what;
  std::string line;
  bool opensRow;
  friend void PrintTo(const MarkerCase& c, std::ostream* os) { *os << c.what; }
};

class MarkerTest : public PageTest, public ::testing::WithParamInterface<MarkerCase> {};

TEST_P(MarkerTest, OnlyTheExactLinesOpenARow) {
  const auto& c = GetParam();
  auto lines = PageLines(kHeading, {"Caen"});
  const auto extra = Row(c.line, "Brest");
  lines.insert(lines.begin() + 4, extra.begin(), extra.end());
  EXPECT_EQ(LoadBytes(Join(lines)), (c.opensRow ? Names{"Brest", "Caen"} : Names{"Caen"})) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MarkerTest,
    ::testing::Values(MarkerCase{"first-row", kFirst, true}, MarkerCase{"next-row", kNext, true},
                      MarkerCase{"19 blanks", std::string(19, ' ') + kRow, false},
                      MarkerCase{"21 blanks", std::string(21, ' ') + kRow, false},
                      MarkerCase{"next-row, 19 blanks", std::string(19, ' ') + "</tr>" + kRow, false},
                      MarkerCase{"next-row, 21 blanks", std::string(21, ' ') + "</tr>" + kRow, false},
                      MarkerCase{"trailing blank", kFirst + " ", false},
                      MarkerCase{"next-row, trailing blank", kNext + " ", false},
                      MarkerCase{"tab in the indentation", "\t" + std::string(19, ' ') + kRow, false},
                      MarkerCase{"no indentation", kRow, false},
                      MarkerCase{"one letter changed", std::string(20, ' ') + "<!----><tr ng-repeat=\"team in stadeTeamsCtrl.filteredGroupTeams track by $index\" ng-init=\"team.selected = false\" checkable-model=\"team.Selected\">", false},
                      MarkerCase{"text before", std::string(20, ' ') + "x" + kRow.substr(1), false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

TEST_F(PageTest, RowsWithOneKindOfMarker) {
  for (const std::string& marker : {kFirst, kNext}) {
    std::vector<std::string> lines{kHeading};
    for (const char* name : {"Caen", "Brest", "Rouen"}) {
      const auto row = Row(marker, name);
      lines.insert(lines.end(), row.begin(), row.end());
    }
    EXPECT_EQ(LoadBytes(Join(lines)), (Names{"Caen", "Brest", "Rouen"}));
  }
}

TEST_F(PageTest, EveryMarkerLineCountsEvenInsideARow) {
  // Markers on consecutive lines, and a marker standing as another row's
  // name line: each opens a row of its own.
  std::vector<std::string> lines{kHeading, kFirst, kNext, "a", "b", "c", "d", kFirst, "Deux", "e", "f", "g", "h",
                                 "Trois"};
  EXPECT_EQ(LoadBytes(Join(lines)), (Names{kRow, "Deux", "Trois"}));
}

TEST_F(PageTest, DuplicatesAndEmptyNames) {
  EXPECT_EQ(LoadBytes(Join(PageLines(kHeading, {"Caen", "Caen", "", "&nbsp;", "   "}))),
            (Names{"Caen", "Caen", "", "", ""}));
}

TEST_F(PageTest, RecognisedPageWithoutRows) { EXPECT_EQ(LoadBytes(Join({"<p>", kHeading, "</p>"})), Names{}); }

TEST_F(PageTest, NulByteEndsThePage) {
  std::string page = Join(PageLines(kHeading, {"Caen", "Brest", "Rouen"}));
  // Just before the third row's marker.
  const size_t third = page.find(kNext, page.find(kNext) + 1);
  page.insert(third, 1, '\0');
  EXPECT_EQ(LoadBytes(page), (Names{"Caen", "Brest"}));
  // Before the heading.
  page.insert(page.find(kHeading), 1, '\0');
  EXPECT_EQ(LoadBytes(page), Names{});
}

TEST_F(PageTest, NameLineAsTheLastLine) {
  auto lines = PageLines(kHeading, {"Caen", "Brest"});
  lines.resize(lines.size() - 6);  // "          Brest" ends the file
  EXPECT_EQ(lines.back(), "          Brest");
  EXPECT_EQ(LoadBytes(Join(lines)), (Names{"Caen", "Brest"}));
  EXPECT_EQ(LoadBytes(Join(lines).substr(0, Join(lines).size() - 1)), (Names{"Caen", "Brest"}));
}

TEST_F(PageTest, CutOffPageFailsAndKeepsTheList) {
  auto lines = PageLines(kHeading, {"Caen", "Brest"});
  // The second marker stands on line 13; its name line would be 19.
  ASSERT_EQ(lines[13], kNext);
  lines.resize(19);
  EXPECT_EQ(LoadError(Join(lines)), "Indice de liste hors limites (19)");
  EXPECT_EQ(LoadError(Join(lines, "\r\n")), "Indice de liste hors limites (19)");
  // The marker as the last line.
  lines.resize(14);
  EXPECT_EQ(LoadError(Join(lines)), "Indice de liste hors limites (19)");
  // Two rows cut off: the first one is named.
  lines.insert(lines.end(), {"x", kFirst, "y"});
  EXPECT_EQ(LoadError(Join(lines)), "Indice de liste hors limites (19)");
  // A NUL byte right after a marker cuts the page there.
  std::string page = Join(PageLines(kHeading, {"Caen", "Brest"}));
  page.insert(page.find(kNext) + kNext.size() + 1, 1, '\0');
  EXPECT_EQ(LoadError(page), "Indice de liste hors limites (19)");
}

TEST_F(PageTest, UnrecognisedCutOffPageIsNoError) {
  auto lines = PageLines("<h2>Poule B</h2>", {"Caen"});
  lines.resize(6);
  EXPECT_EQ(LoadBytes(Join(lines)), Names{});
}

TEST_F(PageTest, FileThatCantBeOpenedKeepsTheList) {
  ListeEquipes->SetLines({"Ancienne"});
  try {
    ChargeHTM(dir.File("absent.htm"));
    ADD_FAILURE() << "no error";
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + dir.File("absent.htm"));
  }
  EXPECT_EQ(ListeEquipes->Lines(), Names{"Ancienne"});
}

TEST_F(PageTest, BadInputNeitherCrashesNorHangs) {
  std::string binary;
  for (int i = 0; i < 65536; ++i) binary += static_cast<char>((i * 167 + 13) & 0xFF);
  EXPECT_EQ(LoadBytes(binary), Names{});
  EXPECT_EQ(LoadBytes(std::string(8 << 20, 'L')), Names{});
  // Invalid UTF-8 in a name line of a real page.
  EXPECT_EQ(LoadBytes(Join(PageLines(kHeading, {"\xFF\xC3\xC3\x80\xE9t\xC3"}))), Names{"\xFF\xE9t"});
}

// DecodeNom on single lines.
struct NameCase {
  std::string line;
  std::string name;
  friend void PrintTo(const NameCase& c, std::ostream* os) { *os << '\'' << c.line << '\''; }
};

class DecodeNomTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(DecodeNomTest, Decodes) {
  const auto& c = GetParam();
  EXPECT_EQ(DecodeNom(c.line), c.name) << "line '" << c.line << "'";
}

INSTANTIATE_TEST_SUITE_P(
    Table, DecodeNomTest,
    ::testing::Values(NameCase{"      Caen", "Caen"}, NameCase{"   \xC3\x89vreux", "\xC9vreux"},
                      NameCase{"Mont\xC3\xA9limar FC   ", "Mont\xE9limar FC   "},
                      NameCase{"Besan\xC3\xA7on", "Besan\xE7on"}, NameCase{"N\xC3\xAEmes", "N\xEEmes"},
                      NameCase{"\xC3\xA8re", "\xE8re"}, NameCase{"\xC3\x8Ele-Rousse", "le-Rousse"},
                      NameCase{"Ch\xC3\xA2lons", "Chlons"}, NameCase{"A\xC3xB", "AB"},
                      NameCase{"Ajaccio&nbsp;", "Ajaccio"}, NameCase{"AB&x \xC3\xA9t", "AB\xE9t"},
                      NameCase{"\xC3&x", ""}, NameCase{"\xC3\xC3\xA9t", "\xE9t"}, NameCase{"Caf\xC3", "Caf"},
                      NameCase{"\tLyon", "\tLyon"}, NameCase{"l\xE2\x80\x99Union", "l\xE2\x80\x99Union"},
                      NameCase{"      ", ""}, NameCase{"", ""}, NameCase{"  &amp;", ""},
                      NameCase{"  &amp;Caen", ""}, NameCase{"<td>Caen</td>", "<td>Caen</td>"},
                      NameCase{"\xC3\xA0 \xC3\xA2\xC3\xAA\xC3\xB4\xC3\xBB\xC3\xAB\xC3\x87", " "}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// DecodeNom against its six tests applied byte by byte, as they read.
std::string DecodeNomReference(const std::string& line) {
  enum { Start, Copy, Skip, Pair, Second } state = Start;
  std::string name;
  for (const char b : line) {
    const auto c = static_cast<unsigned char>(b);
    if (state == Pair) state = Second;
    if (state == Start && c != ' ') state = Copy;
    if (c == '&') state = Skip;
    if (c == 0xC3) state = Pair;
    if (state == Copy) name += b;
    if (state == Second) {
      state = Copy;
      const std::string from = "\xA9\xA8\xA7\xAE\x89", to = "\xE9\xE8\xE7\xEE\xC9";
      if (const size_t k = from.find(b); k != std::string::npos) name += to[k];
    }
  }
  return name;
}

TEST(DecodeNom, AgreesWithTheStateMachineOnAnyBytes) {
  const std::string bytes{' ', ' ', '&', '\xC3', '\xC3', '\xA9', '\xA8', '\xA7', '\xAE', '\x89', '\x8E',
                          'a', ';', '\t', '\xE2', '\x80', '\0'};
  std::mt19937 gen(2222);
  for (int n = 0; n < 50000; ++n) {
    std::string line;
    for (int k = static_cast<int>(gen() % 16); k > 0; --k) line += bytes[gen() % bytes.size()];
    ASSERT_EQ(DecodeNom(line), DecodeNomReference(line)) << "line '" << line << "'";
  }
}

// TrouveTitre against the plain reading of its rule: cut the page into
// lines, drop every blank of each line, look for the marker.
bool TrouveTitreReference(const std::string& page, const std::string& marker) {
  bool found = false;
  vcl::ForEachLine(page, [&](std::string_view line) {
    std::string copy;
    for (char c : line)
      if (c != ' ') copy += c;
    if (copy.find(marker) != std::string::npos) found = true;
  });
  return found;
}

TEST(TrouveTitre, AgreesWithTheLineByLineRule) {
  const std::string marker = "Listedes\xC3\xA9quipesdugroupe";
  // Pages made of the heading's words, now and then altered, with blanks,
  // line ends, NUL bytes and other bytes between and around them.
  const std::vector<std::string> words{"Liste", "des", "\xC3\xA9", "quipes", "du", "groupe"};
  const std::vector<std::string> between{"", " ", " ", "   ", "\n", "\r", "\r\n", "\t", std::string(1, '\0'), "L", "x"};
  std::mt19937 gen(1987);
  int recognised = 0;
  for (int n = 0; n < 20000; ++n) {
    std::string page;
    for (int k = static_cast<int>(gen() % 3); k > 0; --k) page += between[gen() % between.size()] + "Lis";
    for (const auto& w : words) {
      if (gen() % 16 == 0) continue;
      page += gen() % 16 == 0 ? w.substr(0, w.size() - 1) : w;
      page += between[gen() % 4 == 0 ? gen() % between.size() : gen() % 4];
    }
    const bool expected = TrouveTitreReference(page, marker);
    recognised += expected;
    ASSERT_EQ(TrouveTitre(page, marker), expected) << "page '" << page << "'";
  }
  EXPECT_GT(recognised, 1000);
  EXPECT_LT(recognised, 19000);
  // Other markers.
  EXPECT_FALSE(TrouveTitre("", ""));
  EXPECT_TRUE(TrouveTitre("\n", ""));
  EXPECT_FALSE(TrouveTitre("a b", "a b"));
  EXPECT_TRUE(TrouveTitre("a  b", "ab"));
  EXPECT_FALSE(TrouveTitre("a\nb", "a\nb"));
}

}  // namespace
