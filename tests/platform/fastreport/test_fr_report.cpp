// The report engine: templates, the preparation over a user data source,
// variables and formats, pages, prepared-report files and PDF output.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QPdfWriter>
#include <QRegularExpression>
#include <stdexcept>

#include "platform/fastreport/fr_report.h"
#include "platform/rtl/datetime.h"
#include "platform/rtl/sysutils.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/report_seams.h"

namespace {

// Tests the report engine end to end: template XML is built from small string helpers, parsed or
// loaded from a temporary file, prepared against a user data source, and the prepared pages are
// checked by their item texts, their saved files or a painted PDF. The ReportTest fixture links
// one counted user source to the report and routes every variable request through a handler. That
// handler records each name with the record number it was asked on and lets a test fill values
// through `answer`. Dialogs are scripted, so message boxes, progress and previews are counted
// rather than shown.
const char kHead[] = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n";

// A template of one page of 100 x 100 mm with margins of 10 mm.
std::string Template(const std::string& bands,
                     const std::string& page = "width=\"100\" height=\"100\" left=\"10\" top=\"10\" right=\"10\" bottom=\"10\"") {
  // Each template built here has exactly one page; the page attributes default to a 100 x 100 mm
  // page whose usable area runs from 10 to 90 mm in both directions.
  return std::string(kHead) + "<page " + page + ">\n" + bands + "</page>\n</report>\n";
}

// The height goes through std::to_string, so 5 becomes "5.000000"; the parser must therefore
// accept decimal text for numeric attributes.
std::string TextXml(const std::string& content, const std::string& extra = "", double height = 5) {
  return "<text x=\"0\" y=\"0\" width=\"80\" height=\"" + std::to_string(height) + "\" " + extra + ">" + content +
         "</text>";
}

// The height goes through the same decimal conversion as in TextXml; `extra` carries band
// attributes such as dataset.
std::string BandXml(const std::string& type, double height, const std::string& texts, const std::string& extra = "") {
  return "<band type=\"" + type + "\" height=\"" + std::to_string(height) + "\" " + extra + ">" + texts + "</band>\n";
}

class ReportTest : public ::testing::Test {
 protected:
  // Every test starts with a counted source and no count set, so data bands print nothing until a
  // test sets RangeEndCount.
  void SetUp() override {
    data.RangeEnd = fr::reCount;
    report.Dataset = &data;
    // The handler checks that each request arrives unassigned, so the engine must never hand over
    // a value left from an earlier request or record.
    report.OnGetValue = [this](const std::string& name, fr::TfrValue& value) {
      EXPECT_TRUE(value.IsUnassigned()) << name;
      // Storing RecNo with each name lets tests check both the order of the requests and the
      // record each one belongs to.
      asked.emplace_back(name, data.RecNo);
      // With no `answer`, every value stays unassigned and the engine either resolves the name
      // itself or prints it as nothing.
      if (answer) answer(name, value);
    };
  }

  void Load(const std::string& xml) {
    dir.Write("t.frf", xml);
    // ASSERT inside a helper only leaves the helper, so a failed load stops the Load call but not
    // the calling test.
    ASSERT_TRUE(report.LoadFromFile(dir.File("t.frf")));
  }

  std::vector<std::string> Texts(int page) {
    std::vector<std::string> out;
    // at() throws on a page index past the end, so asking for a page the preparation did not
    // produce fails loudly instead of reading out of range.
    for (const auto& t : report.EMFPages().pages.at(static_cast<size_t>(page)).Items()) out.push_back(t.text);
    return out;
  }

  TempDir dir;
  ScriptedDialogs dialogs;
  ScriptedReportDialogs rdialogs;
  fr::TfrUserDataset data{"Donnees"};
  fr::TfrReport report;
  // Holds one pair per variable request, in call order; it is never cleared, so it spans every
  // preparation in a test.
  std::vector<std::pair<std::string, int>> asked;
  std::function<void(const std::string&, fr::TfrValue&)> answer;
};

// ---------------------------------------------------------------------------
// Templates

TEST(TemplateTest, ReadsPagesBandsAndObjects) {
  const std::string xml = std::string(kHead) +
                          "<page size=\"A5\" orientation=\"landscape\" left=\"5\" top=\"6\" right=\"7\" bottom=\"8\">\n"
                          "<band type=\"title\" height=\"20\">\n"
                          "<text x=\"1\" y=\"2\" width=\"30\" height=\"10\" font=\"Times New Roman\" size=\"14\" "
                          "bold=\"true\" italic=\"true\" underline=\"true\" color=\"#102030\" fill=\"#ffeecc\" "
                          "align=\"right\" valign=\"bottom\" frame=\"left, bottom\" framewidth=\"0.5\" wrap=\"false\" "
                          "format=\"HH:mm\">Le [Date1] \xC3\xA0 [ Heure1 ]!</text>\n"
                          "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\">[a][b]</text>\n"
                          "</band>\n"
                          "<band type=\"masterdata\" height=\"8\" dataset=\"frUserDataset1\"/>\n"
                          "</page>\n<page><band type=\"summary\" height=\"4\"><text x=\"0\" y=\"0\" width=\"5\" "
                          "height=\"4\"/></band></page>\n</report>\n";
  const fr::ReportTemplate t = fr::ParseTemplate(QByteArray::fromStdString(xml));
  ASSERT_EQ(t.pages.size(), 2u);
  const fr::TemplatePage& p = t.pages[0];
  // A5 is 148 x 210 mm, and landscape swaps the sides to 210 wide by 148 high.
  EXPECT_EQ(p.paper, QSizeF(210, 148));
  EXPECT_EQ(p.margins, QMarginsF(5, 6, 7, 8));
  ASSERT_EQ(p.bands.size(), 2u);
  EXPECT_EQ(p.bands[0].type, fr::BandType::Title);
  EXPECT_EQ(p.bands[0].height, 20);
  EXPECT_EQ(p.bands[1].type, fr::BandType::MasterData);
  EXPECT_EQ(p.bands[1].dataset, "frUserDataset1");
  ASSERT_EQ(p.bands[0].objects.size(), 2u);
  const fr::TextObject& o = p.bands[0].objects[0];
  EXPECT_EQ(o.rect, QRectF(1, 2, 30, 10));
  EXPECT_EQ(o.style.fontFamily, QStringLiteral("Times New Roman"));
  EXPECT_EQ(o.style.fontSize, 14);
  EXPECT_TRUE(o.style.bold && o.style.italic && o.style.underline);
  EXPECT_FALSE(o.style.wrap);
  EXPECT_EQ(o.style.color, qRgb(0x10, 0x20, 0x30));
  EXPECT_TRUE(o.style.hasFill);
  EXPECT_EQ(o.style.fill, qRgb(0xff, 0xee, 0xcc));
  EXPECT_EQ(o.style.align, fr::HAlign::Right);
  EXPECT_EQ(o.style.valign, fr::VAlign::Bottom);
  EXPECT_EQ(o.style.frame, unsigned(fr::frLeft | fr::frBottom));
  EXPECT_EQ(o.style.frameWidth, 0.5);
  EXPECT_EQ(o.format, QStringLiteral("HH:mm"));
  // Five parts because the text splits at each bracket pair, and spaces inside "[ Heure1 ]" are
  // trimmed from the variable name.
  ASSERT_EQ(o.parts.size(), 5u);
  EXPECT_EQ(o.parts[0].text, "Le ");
  EXPECT_TRUE(o.parts[1].variable);
  EXPECT_EQ(o.parts[1].text, "Date1");
  EXPECT_EQ(o.parts[2].text, " \xE0 ");
  EXPECT_EQ(o.parts[3].text, "Heure1");
  EXPECT_EQ(o.parts[4].text, "!");
  const fr::TextObject& two = p.bands[0].objects[1];
  // Two brackets side by side give two variable parts, with no empty literal part between them.
  ASSERT_EQ(two.parts.size(), 2u);
  EXPECT_TRUE(two.parts[0].variable && two.parts[1].variable);

  // Defaults: A4 portrait, margins of 10, Arial 10 black, top left, no frame.
  const fr::TemplatePage& d = t.pages[1];
  EXPECT_EQ(d.paper, QSizeF(210, 297));
  EXPECT_EQ(d.margins, QMarginsF(10, 10, 10, 10));
  // A text object with no style attributes compares equal to a default TextStyle, and an empty
  // element yields no parts at all.
  EXPECT_EQ(d.bands[0].objects[0].style, fr::TextStyle());
  EXPECT_TRUE(d.bands[0].objects[0].parts.empty());
}

struct BadTemplate {
  const char* name;
  std::string xml;
  std::string fragment;
  int line;  // 0: not checked
};

class TemplateErrorTest : public ::testing::TestWithParam<BadTemplate> {};

TEST_P(TemplateErrorTest, NamesTheFaultAndItsLine) {
  const BadTemplate& c = GetParam();
  try {
    // Every case must throw ETemplateError; a return or any other exception type fails the test.
    fr::ParseTemplate(QByteArray::fromStdString(c.xml));
    FAIL() << "no error for " << c.name;
  } catch (const fr::ETemplateError& e) {
    EXPECT_NE(e.Message().find(c.fragment), std::string::npos) << e.Message();
    // When a line is given, the message must start with the "ligne N : " prefix, not merely
    // contain it.
    if (c.line > 0) EXPECT_EQ(e.Message().rfind("ligne " + std::to_string(c.line) + " : ", 0), 0u) << e.Message();
  }
}

const std::string kR = "<report version=\"1\">\n";

INSTANTIATE_TEST_SUITE_P(
    Cases, TemplateErrorTest,
    ::testing::Values(
        BadTemplate{"NotXml", std::string("PK\x03\x04\x14\x00 binaire", 13), "ce n'est pas un texte XML correct", 1},
        BadTemplate{"Empty", "", "fichier vide ou incomplet", 0},
        BadTemplate{"OtherRoot", "<?xml version=\"1.0\"?>\n<html><body/></html>\n", "ce n'est pas un mod\xE8le de rapport", 2},
        BadTemplate{"LaterVersion", "<report version=\"2\">\n<page/>\n</report>", "plus r\xE9" "cente", 1},
        BadTemplate{"NoVersion", "<report>\n</report>", "attribut version manquant", 1},
        BadTemplate{"NoPage", kR + "</report>", "aucune page", 2},
        BadTemplate{"UnknownElement", kR + "<page>\n<bande type=\"title\" height=\"5\"/>\n</page>\n</report>",
                    "\xE9l\xE9ment inattendu <bande> dans <page>", 3},
        BadTemplate{"UnknownBandType", kR + "<page>\n<band type=\"titre\" height=\"5\"/>\n</page>\n</report>",
                    "valeur \xAB titre \xBB pour l'attribut type", 3},
        BadTemplate{"MissingHeight", kR + "<page>\n<band type=\"title\"/>\n</page>\n</report>",
                    "attribut height manquant", 3},
        BadTemplate{"NotANumber", kR + "<page>\n<band type=\"title\" height=\"1O\"/>\n</page>\n</report>",
                    "valeur non num\xE9rique \xAB 1O \xBB pour l'attribut height", 3},
        BadTemplate{"UnknownAttribute",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\" colour=\"#000000\"/>\n</band></page></report>",
                    "attribut inconnu \xAB colour \xBB dans <text>", 4},
        BadTemplate{"TextBelowBand",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"5\" width=\"5\" height=\"6\"/>\n</band></page></report>",
                    "d\xE9" "borde de la hauteur de sa bande", 4},
        BadTemplate{"TextPastWidth",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"100\" y=\"0\" width=\"100\" height=\"5\"/>\n</band></page></report>",
                    "d\xE9" "borde de la largeur utile de la page", 4},
        BadTemplate{"TwoDataBands",
                    kR + "<page>\n<band type=\"masterdata\" height=\"5\"/>\n<band type=\"masterdata\" height=\"5\"/>\n"
                         "</page></report>",
                    "deuxi\xE8me bande masterdata", 4},
        BadTemplate{"OpenBracket",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\">[joueur1</text>\n</band></page></report>",
                    "crochet \xAB [ \xBB sans \xAB ] \xBB", 4},
        BadTemplate{"BracketInBracket",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\">[a[b]</text>\n</band></page></report>",
                    "crochet \xAB [ \xBB sans \xAB ] \xBB", 4},
        BadTemplate{"EmptyVariable",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\">a [ ] b</text>\n</band></page></report>",
                    "variable sans nom", 4},
        BadTemplate{"BadColour",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\" color=\"red\"/>\n</band></page></report>",
                    "couleur \xAB red \xBB", 4},
        BadTemplate{"BadFrameSide",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\" frame=\"left,haut\"/>\n</band></page></report>",
                    "c\xF4t\xE9 de cadre inconnu \xAB haut \xBB", 4},
        BadTemplate{"ElementInText",
                    kR + "<page>\n<band type=\"title\" height=\"10\">\n"
                         "<text x=\"0\" y=\"0\" width=\"5\" height=\"5\">a\n<b>x</b></text>\n</band></page></report>",
                    "\xE9l\xE9ment inattendu <b> dans <text>", 5},
        BadTemplate{"BandsTooTall",
                    kR + "<page width=\"100\" height=\"100\">\n<band type=\"pageheader\" height=\"30\"/>\n"
                         "<band type=\"masterdata\" height=\"30\"/>\n<band type=\"pagefooter\" height=\"30\"/>\n"
                         "</page></report>",
                    "la bande masterdata ne tient pas dans la hauteur utile de la page", 2},
        BadTemplate{"MarginsFillPage", kR + "<page width=\"100\" height=\"100\" left=\"50\" right=\"50\"/></report>",
                    "les marges ne laissent aucune place", 2},
        BadTemplate{"DatasetOnTitle", kR + "<page>\n<band type=\"title\" height=\"5\" dataset=\"x\"/>\n</page></report>",
                    "seule la bande masterdata a une source", 3},
        BadTemplate{"TextInPage", kR + "<page>\nbonjour\n</page></report>", "texte inattendu \xAB bonjour \xBB", 0},
        BadTemplate{"Truncated", kR + "<page>\n<band type=\"title\" height=\"5\">", "fichier vide ou incomplet", 0},
        BadTemplate{"TrailingContent", kR + "<page/>\n</report>\n<report/>", "ce n'est pas un texte XML correct", 0}),
    [](const ::testing::TestParamInfo<BadTemplate>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Loading a template file

TEST_F(ReportTest, MissingFileLeavesTheReportAsItWas) {
  // A missing file returns false without an exception, and with no template loaded there is
  // nothing to prepare or show.
  EXPECT_FALSE(report.LoadFromFile(dir.File("absent.frf")));
  EXPECT_TRUE(report.Pages().pages.empty());
  EXPECT_FALSE(report.PrepareReport());
  report.ShowReport();
  // ShowReport on an empty report opens neither a progress dialog nor a preview.
  EXPECT_EQ(rdialogs.progressOpened, 0);
  EXPECT_EQ(rdialogs.previews, 0);

  Load(Template(BandXml("title", 10, TextXml("Premier"))));
  // A missing path, or a path that is a directory, keeps the template loaded before it, so the
  // preview still shows "Premier"; neither case opens a message box.
  EXPECT_FALSE(report.LoadFromFile(dir.File("absent.frf")));
  QDir().mkdir(QString::fromStdString(dir.File("dossier.frf")));
  EXPECT_FALSE(report.LoadFromFile(dir.File("dossier.frf")));
  report.ShowReport();
  ASSERT_EQ(rdialogs.previews, 1);
  EXPECT_EQ(rdialogs.shown[0].pages[0].Item(0).text, "Premier");
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(ReportTest, FileThatCantBeOpenedRaisesTheFileOpenError) {
  const std::string path = dir.File("tube.frf");
  // The path exists but is a named pipe, not a regular file; the loader must throw EFOpenError
  // here instead of returning false as it does for an absent path.
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0);
  try {
    report.LoadFromFile(path);
    FAIL() << "no error";
  } catch (const rtl::EFOpenError& e) {
    EXPECT_EQ(e.Message(), "Impossible d'ouvrir le fichier " + path);
  }
}

TEST_F(ReportTest, UnreadableTemplateIsReportedAndLeavesNoPage) {
  Load(Template(BandXml("title", 10, TextXml("Premier"))));
  dir.Write("mauvais.frf", Template(BandXml("titre", 10, "")));
  // Unlike a missing file, an unreadable template shows an error box and drops the previous
  // template, so nothing is left to show.
  EXPECT_FALSE(report.LoadFromFile(dir.File("mauvais.frf")));
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Erreur");
  EXPECT_EQ(dialogs.messages[0].icon, vcl::MsgIcon::Error);
  // The box quotes the file name and the parser's message, including its line prefix and the list
  // of accepted band types.
  EXPECT_EQ(dialogs.messages[0].text, "Le fichier \xAB\xA0" + dir.File("mauvais.frf") +
                                          "\xA0\xBB n'est pas un mod\xE8le de rapport lisible :\nligne 4 : valeur \xAB "
                                          "titre \xBB pour l'attribut type (title, pageheader, header, masterdata, "
                                          "summary, pagefooter)");
  EXPECT_TRUE(report.Pages().pages.empty());
  report.ShowReport();
  EXPECT_EQ(rdialogs.previews, 0);
}

// ---------------------------------------------------------------------------
// Preparation

TEST_F(ReportTest, AsksEveryVariableOfEveryPrintedObjectRecordByRecord) {
  Load(Template(BandXml("title", 10, TextXml("Titre [t]")) +
                BandXml("masterdata", 10, TextXml("[a]") + TextXml("[b]-[c]")) +
                BandXml("pagefooter", 10, TextXml("[f]"))));
  data.RangeEndCount = 3;
  answer = [this](const std::string& n, fr::TfrValue& v) {
    if (n == "a") v = "A" + std::to_string(data.RecNo);
    // An empty text still counts as assigned, so "b" prints as nothing and is not resolved again.
    if (n == "b") v = "";  // assigned: prints as nothing
  };
  ASSERT_TRUE(report.PrepareReport());
  // Drops the title's request at the front and the page footer's at the back, leaving only the
  // data band requests: three names per record for records 0, 1 and 2.
  std::vector<std::pair<std::string, int>> master(asked.begin() + 1, asked.end() - 1);
  EXPECT_EQ(master, (std::vector<std::pair<std::string, int>>{
                        {"a", 0}, {"b", 0}, {"c", 0}, {"a", 1}, {"b", 1}, {"c", 1}, {"a", 2}, {"b", 2}, {"c", 2}}));
  EXPECT_EQ(asked.front().first, "t");
  // The footer is printed after the last record, when RecNo has already advanced to 3.
  EXPECT_EQ(asked.back(), (std::pair<std::string, int>{"f", 3}));
  // "t", "c" and "f" are never answered and print empty, so "[b]-[c]" gives "-" and the footer
  // text is "".
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"Titre ", "A0", "-", "A1", "-", "A2", "-", ""}));
}

TEST_F(ReportTest, ResolvesItsOwnVariablesWhenTheEventLeavesThem) {
  Load(Template(BandXml("masterdata", 10,
                        TextXml("[PAGE#]/[TOTALPAGES] [LINE#] [page#] [Inconnu]x [Joueur1]") +
                            "<text x=\"0\" y=\"5\" width=\"80\" height=\"5\">[TotalPages]</text>")));
  data.RangeEndCount = 2;
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"1/1 1 1 x ", "1", "1/1 2 1 x ", "1"}));
  std::vector<std::string> names;
  for (const auto& a : asked) names.push_back(a.first);
  // Seven variables per record over two records give 14 requests; the event is asked even for the
  // names the engine then fills itself.
  EXPECT_EQ(names.size(), 14u);
  EXPECT_EQ(std::vector<std::string>(names.begin(), names.begin() + 6),
            (std::vector<std::string>{"PAGE#", "TOTALPAGES", "LINE#", "page#", "Inconnu", "Joueur1"}));

  // A value the event gives, even the empty text, is not resolved again.
  answer = [](const std::string& n, fr::TfrValue& v) {
    if (n == "PAGE#") v = "";
    if (n == "TOTALPAGES") v = "T";
  };
  ASSERT_TRUE(report.PrepareReport());
  // The event's empty PAGE# is kept, so nothing appears before the slash, and "T" replaces the
  // page count.
  EXPECT_EQ(Texts(0)[0], "/T 1 1 x ");
  EXPECT_EQ(Texts(0)[1], "1");
}

// A moment of the draws, built when asked (not during static start-up).
rtl::TDateTime Moment() { return rtl::EncodeDateTime(2026, 12, 14, 10, 5, 6); }
// A time of exactly zero lets the empty format drop the time part, as the midnight case prints the
// date alone.
rtl::TDateTime Midnight() { return rtl::EncodeDateTime(2026, 3, 1, 0, 0, 0); }

struct FormatCase {
  const char* format;
  // A function pointer, so each date is built when its case runs, not while static objects are set
  // up.
  rtl::TDateTime (*value)();
  const char* expected;
};

class FormatTest : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatTest, PrintsDateTimesThroughTheObjectsFormat) {
  fr::TfrValue v;
  v.SetDateTime(GetParam().value());
  EXPECT_EQ(fr::FormatValue(v, QString::fromLatin1(GetParam().format)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatTest,
                         ::testing::Values(FormatCase{"dd/MM/yyyy", Moment, "14/12/2026"},
                                           FormatCase{"HH:mm", Moment, "10:05"},
                                           FormatCase{"HH' h 'mm", Moment, "10 h 05"},
                                           FormatCase{"", Moment, "14/12/2026 10:05:06"},
                                           FormatCase{"", Midnight, "01/03/2026"},
                                           FormatCase{"dddd d MMMM yyyy", Moment, "lundi 14 d\xE9" "cembre 2026"}));

TEST(FormatValueTest, TextsAndNumbersIgnoreTheFormat) {
  fr::TfrValue v;
  // An unassigned value prints empty, whatever the format.
  EXPECT_EQ(fr::FormatValue(v, QStringLiteral("HH:mm")), "");
  v = "0";
  EXPECT_EQ(fr::FormatValue(v, QStringLiteral("HH:mm")), "0");
  v.SetInteger(12);
  EXPECT_EQ(fr::FormatValue(v, QStringLiteral("HH:mm")), "12");
}

TEST_F(ReportTest, OneValueAsADateInOnePlaceAndATimeInAnother) {
  Load(Template(BandXml("title", 10,
                        TextXml("le [d]", "format=\"dd/MM/yyyy\"") + TextXml("\xC3\xA0 [d]", "format=\"HH:mm\"") +
                            TextXml("[d]"))));
  answer = [](const std::string&, fr::TfrValue& v) { v.SetDateTime(Moment()); };
  ASSERT_TRUE(report.PrepareReport());
  // The same date-time is printed three ways, because each text object applies its own format and
  // the value carries none.
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"le 14/12/2026", "\xE0 10:05", "14/12/2026 10:05:06"}));
}

// Pages of 100 x 100 mm, margins of 10: bands of 10 mm, the page footer's
// top at 80 mm.
struct PagingCase {
  // Pages hold 80 mm of bands above the footer; page 1 spends 30 mm on the page header, title and
  // data header, leaving 40 mm for four 10 mm records; later pages spend 20 mm, leaving 50 mm for
  // five.
  int records;
  double masterHeight;
  std::vector<int> perPage;  // records on each page
};

class PagingTest : public ReportTest, public ::testing::WithParamInterface<PagingCase> {};

// For 4 records, the records fill page 1 down to 80 mm, the 10 mm summary no longer fits, and a
// second page carries it alone: {4, 0}.
TEST_P(PagingTest, BreaksPagesBetweenWholeBands) {
  const PagingCase& c = GetParam();
  Load(Template(BandXml("pageheader", 10, TextXml("PH [PAGE#]")) + BandXml("title", 10, TextXml("T")) +
                BandXml("header", 10, TextXml("H")) +
                BandXml("masterdata", c.masterHeight, TextXml("R[LINE#]", "", c.masterHeight)) +
                BandXml("summary", 10, TextXml("S")) + BandXml("pagefooter", 10, TextXml("F [PAGE#]/[TOTALPAGES]"))));
  data.RangeEndCount = c.records;
  ASSERT_TRUE(report.PrepareReport());
  const auto& pages = report.EMFPages().pages;
  const int n = static_cast<int>(c.perPage.size());
  ASSERT_EQ(static_cast<int>(pages.size()), n);
  int line = 0;
  for (int p = 0; p < n; ++p) {
    std::vector<std::string> expected{"PH " + std::to_string(p + 1)};
    if (p == 0) expected.push_back("T");
    // The data header repeats on every page that has records, but not on a page holding only the
    // summary.
    if (c.perPage[static_cast<size_t>(p)] > 0) expected.push_back("H");
    for (int k = 0; k < c.perPage[static_cast<size_t>(p)]; ++k) expected.push_back("R" + std::to_string(++line));
    if (p == n - 1) expected.push_back("S");
    // TOTALPAGES is only known once all pages exist, yet every footer shows the final count.
    expected.push_back("F " + std::to_string(p + 1) + "/" + std::to_string(n));
    EXPECT_EQ(Texts(p), expected) << "page " << p + 1;
    for (const auto& t : pages[static_cast<size_t>(p)].Items()) {
      EXPECT_EQ(pages[static_cast<size_t>(p)].size, QSizeF(100, 100));
      if (t.text[0] == 'F') {
        // Only footer texts start with "F"; the footer is pinned to the bottom margin, 90 - 10 =
        // 80 mm, whatever the page holds.
        EXPECT_DOUBLE_EQ(t.rect.top(), 80);
      } else {
        // All other bands must lie between the top margin and the footer, with a small tolerance
        // for rounding.
        EXPECT_LE(t.rect.bottom(), 80 + 1e-9) << t.text << " on page " << p + 1;
        EXPECT_GE(t.rect.top(), 10 - 1e-9);
      }
    }
  }
  EXPECT_EQ(line, c.records);
}

INSTANTIATE_TEST_SUITE_P(Cases, PagingTest,
                         ::testing::Values(PagingCase{0, 10, {0}}, PagingCase{3, 10, {3}}, PagingCase{4, 10, {4, 0}},
                                           PagingCase{12, 10, {4, 5, 3}}, PagingCase{13, 10, {4, 5, 4}},
                                           PagingCase{14, 10, {4, 5, 5, 0}}, PagingCase{6, 15, {2, 3, 1}}));

TEST_F(ReportTest, DataBandFindsItsSourceByName) {
  fr::TfrUserDataset other("frUserDataset1");
  other.RangeEnd = fr::reCount;
  other.RangeEndCount = 2;
  // With no report dataset, the band must find this source through the dataset attribute alone,
  // matched regardless of case.
  report.Dataset = nullptr;
  Load(Template(BandXml("masterdata", 10, TextXml("[LINE#]"), "dataset=\"FRUSERDATASET1\"")));
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(Texts(0), (std::vector<std::string>{"1", "2"}));
  // After the two records the source is left one past its last record.
  EXPECT_EQ(other.RecNo, 2);

  // A user source without a count has no record; nor has a negative count.
  other.RangeEnd = fr::reLast;
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_TRUE(Texts(0).empty());
  other.RangeEnd = fr::reCount;
  other.RangeEndCount = -5;
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_TRUE(Texts(0).empty());
}

struct SourceFault {
  const char* name;
  const char* bandExtra;
  bool reportDataset;
  const char* message;
};

class SourceFaultTest : public ReportTest, public ::testing::WithParamInterface<SourceFault> {};

TEST_P(SourceFaultTest, IsAPreparationError) {
  // The "None" case removes the report's dataset and gives the band no attribute, so no source
  // remains.
  if (!GetParam().reportDataset) report.Dataset = nullptr;
  Load(Template(BandXml("masterdata", 10, TextXml("x"), GetParam().bandExtra)));
  // An unknown or missing source fails the preparation with one error box instead of throwing out
  // of PrepareReport.
  EXPECT_FALSE(report.PrepareReport());
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].text,
            std::string("Une erreur s'est produite durant la pr\xE9paration du rapport :\n") + GetParam().message);
}

INSTANTIATE_TEST_SUITE_P(Cases, SourceFaultTest,
                         ::testing::Values(SourceFault{"Unknown", "dataset=\"absente\"", true,
                                                       "Source de donn\xE9" "es inconnue : absente"},
                                           SourceFault{"None", "", false,
                                                       "La bande de donn\xE9" "es n'a pas de source de donn\xE9" "es"}),
                         [](const auto& info) { return std::string(info.param.name); });

struct EventFault {
  const char* name;
  std::function<void()> raise;
  std::string text;
};

class EventFaultTest : public ReportTest, public ::testing::WithParamInterface<EventFault> {};

TEST_P(EventFaultTest, StopsThePreparationWithTheErrorBox) {
  Load(Template(BandXml("title", 10, TextXml("Titre")) + BandXml("masterdata", 10, TextXml("[a]"))));
  data.RangeEndCount = 5;
  answer = [this](const std::string&, fr::TfrValue& v) {
    // The exception is raised during the third record, after two records have already been
    // printed.
    if (data.RecNo == 2) GetParam().raise();
    v = "ok";
  };
  // Checks, at the moment the box appears, that the progress dialog is already closed.
  dialogs.onMessage = [this](const vcl::MessageRequest&) { EXPECT_EQ(rdialogs.progressOpen, 0); };
  report.ShowReport();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const vcl::MessageRequest& m = dialogs.messages[0];
  EXPECT_EQ(m.title, "Erreur");
  EXPECT_EQ(m.icon, vcl::MsgIcon::Error);
  EXPECT_EQ(m.text.rfind("Une erreur s'est produite durant la pr\xE9paration", 0), 0u) << m.text;
  ASSERT_GE(m.text.size(), GetParam().text.size());
  // Every exception type ends the message with its own text; a bad_alloc gets a fixed memory
  // message.
  EXPECT_EQ(m.text.substr(m.text.size() - GetParam().text.size()), GetParam().text);
  EXPECT_EQ(rdialogs.progressOpened, 1);
  EXPECT_EQ(rdialogs.previews, 0);
  // A failed preparation leaves no prepared pages, so nothing partial is kept for a preview.
  EXPECT_TRUE(report.EMFPages().pages.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EventFaultTest,
    ::testing::Values(
        EventFault{"Platform", [] { throw rtl::EConvertError(rtl::DateEncodeErrorText()); },
                   "Argument incorrect pour l'encodage de date"},
        EventFault{"Standard", [] { throw std::runtime_error("plus rien"); }, "plus rien"},
        EventFault{"Memory", [] { throw std::bad_alloc(); }, "M\xE9moire insuffisante"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReportTest, ProgressFollowsTheRecordsAndCancelStopsAll) {
  Load(Template(BandXml("masterdata", 10, TextXml("[LINE#]"))));
  data.RangeEndCount = 3;
  ASSERT_TRUE(report.PrepareReport());
  EXPECT_EQ(rdialogs.progressOpened, 1);
  EXPECT_EQ(rdialogs.progressOpen, 0);
  // One opening update followed by one per record gives four updates for three records.
  EXPECT_EQ(rdialogs.updates, (std::vector<std::tuple<int, int, int>>{{1, 0, -1}, {1, 0, 3}, {1, 1, 3}, {1, 2, 3}}));

  rdialogs.updates.clear();
  // Cancelling on an update stops the preparation silently: no preview, no pages and no error box.
  rdialogs.cancelAtUpdate = 2;
  report.ShowReport();
  EXPECT_EQ(rdialogs.progressOpen, 0);
  EXPECT_EQ(rdialogs.previews, 0);
  EXPECT_TRUE(report.EMFPages().pages.empty());
  EXPECT_TRUE(dialogs.messages.empty());

  // With progress off, no dialog opens, so the count stays at the 2 reached by the two earlier
  // runs, and the preview is shown.
  report.ShowProgress = false;
  report.ShowReport();
  EXPECT_EQ(rdialogs.progressOpened, 2);
  EXPECT_EQ(rdialogs.previews, 1);
}

// ---------------------------------------------------------------------------
// Prepared-report files

class PreparedFileTest : public ReportTest {
 protected:
  void SetUp() override {
    ReportTest::SetUp();
    // Seven 30 mm records on an A5 landscape page, only 148 mm high, cannot share one page, as the
    // assertion below requires.
    Load(Template(BandXml("title", 10, TextXml("\xC3\x89quipe \xE2\x82\xAC [a]", "fill=\"#eeeeee\" frame=\"all\"")) +
                  BandXml("masterdata", 30, TextXml("[LINE#] [a]", "bold=\"true\" align=\"center\" valign=\"middle\"")) +
                  BandXml("pagefooter", 5, TextXml("[PAGE#]/[TOTALPAGES]", "", 5)),
              "size=\"A5\" orientation=\"landscape\""));
    data.RangeEndCount = 7;
    // The explicit length puts all three bytes, whatever their values, into each value, so the
    // saved file must carry raw bytes through unchanged.
    answer = [](const std::string&, fr::TfrValue& v) { v = std::string("\x01\x81\xFF", 3); };
    ASSERT_TRUE(report.PrepareReport());
    ASSERT_GT(report.EMFPages().PageCount(), 1);
  }
};

TEST_F(PreparedFileTest, SavedReportReadsBackTheSame) {
  report.EMFPages().title = "Tirage \xE9t\xE9";
  const std::string path = dir.File("r.prp");
  // The title is set after preparation, so the round trip covers a field the preparation does not
  // write.
  report.EMFPages().SaveToFile(path);
  const fr::TfrPreparedReport back = fr::TfrPreparedReport::LoadFromFile(path);
  EXPECT_EQ(back.title, report.EMFPages().title);
  EXPECT_EQ(back.pages, report.EMFPages().pages);
}

TEST_F(PreparedFileTest, DamagedFilesAreRefused) {
  const QByteArray good = report.EMFPages().Serialize();
  // Cuts at 0, 5, 20 bytes, half and one short of the end must each be refused, so truncation
  // anywhere is caught.
  for (qsizetype cut : {qsizetype(0), qsizetype(5), qsizetype(20), good.size() / 2, good.size() - 1})
    EXPECT_THROW(fr::TfrPreparedReport::Parse(good.left(cut)), fr::EPreparedFormatError) << cut;
  // A single extra byte after a complete report is also refused.
  EXPECT_THROW(fr::TfrPreparedReport::Parse(good + "x"), fr::EPreparedFormatError);
  QByteArray other = good;
  other[0] = 'X';
  // Changing the first byte must make the file fail its format check.
  EXPECT_THROW(fr::TfrPreparedReport::Parse(other), fr::EPreparedFormatError);
  EXPECT_THROW(fr::TfrPreparedReport::Parse(QByteArray::fromStdString(Template(""))), fr::EPreparedFormatError);
  EXPECT_THROW(fr::TfrPreparedReport::LoadFromFile(dir.File("absent.prp")), rtl::EFOpenError);
  // Saving into a folder that does not exist raises EFCreateError, and loading a missing file
  // raises EFOpenError.
  EXPECT_THROW(report.EMFPages().SaveToFile(dir.File("absent/r.prp")), rtl::EFCreateError);
}

// ---------------------------------------------------------------------------
// PDF output: what the pages hold once painted.

TEST_F(ReportTest, PdfPagesShowTheTextsInFullAndInPlace) {
  // The check reads the PDF back through external tools, so the test skips without failing when
  // they are missing.
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  Load(Template(BandXml("title", 20,
                        "<text x=\"0\" y=\"0\" width=\"180\" height=\"10\" size=\"16\" bold=\"true\">"
                        "\xC3\x89quipes de l'\xC3\xA9t\xC3\xA9 \xE2\x80\x94 [t]</text>") +
                    BandXml("masterdata", 12,
                            "<text x=\"0\" y=\"0\" width=\"60\" height=\"12\" size=\"12\" frame=\"all\" "
                            "valign=\"middle\">[a]</text><text x=\"60\" y=\"0\" width=\"20\" height=\"12\" size=\"12\" "
                            "align=\"right\" valign=\"middle\">[LINE#]</text>") +
                    BandXml("pagefooter", 8, TextXml("Page [PAGE#] sur [TOTALPAGES]", "align=\"right\"", 8)),
                "size=\"A4\" left=\"15\" top=\"15\" right=\"15\" bottom=\"15\""));
  data.RangeEndCount = 25;
  answer = [this](const std::string& n, fr::TfrValue& v) {
    if (n == "t") v = "C\xF4te d'Armor";
    if (n == "a") v = "\xC9quipe n\xB0" + std::to_string(data.RecNo + 1);
  };
  ASSERT_TRUE(report.PrepareReport());
  // A4 minus 15 mm margins leaves 267 mm; the 20 mm title and 8 mm footer leave 239 mm, or 19
  // records of 12 mm, so 25 records make two pages.
  ASSERT_EQ(report.EMFPages().PageCount(), 2);
  const std::string pdf = dir.File("r.pdf");
  {
    // The braces end the writer before the file is read, so the PDF is complete when it is
    // inspected.
    QPdfWriter writer(QString::fromStdString(pdf));
    writer.setResolution(600);
    fr::PaintPages(writer, report.EMFPages(), 1, 2);
  }
  const QString info = PdfInfo(pdf);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+2\\n")))) << info.toStdString();
  // A4 is 595 points wide; the height is allowed as 841 or 842 points to tolerate rounding.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 84[12](\\.\\d+)? pts \\(A4\\)")))) << info.toStdString();
  const QString p1 = PdfText(pdf, 1, 1);
  const QString p2 = PdfText(pdf, 2, 2);
  EXPECT_TRUE(p1.contains(QString::fromUtf8("\xC3\x89quipes de l'\xC3\xA9t\xC3\xA9 \xE2\x80\x94 C\xC3\xB4te d'Armor")))
      << p1.toStdString();
  EXPECT_TRUE(p1.contains(QString::fromUtf8("\xC3\x89quipe n\xC2\xB0" "1 "))) << p1.toStdString();
  EXPECT_TRUE(p1.contains(QStringLiteral("Page 1 sur 2")));
  // Each page must print its own page number, not the other page's footer.
  EXPECT_FALSE(p1.contains(QStringLiteral("Page 2 sur 2")));
  EXPECT_TRUE(p2.contains(QStringLiteral("Page 2 sur 2")));
  EXPECT_TRUE(p2.contains(QString::fromUtf8("\xC3\x89quipe n\xC2\xB0" "25"))) << p2.toStdString();
  // Every record's team and number, each on one line, in order, nothing twice.
  const QString all = p1 + p2;
  int from = 0;
  for (int k = 1; k <= 25; ++k) {
    const QRegularExpression line(QString::fromUtf8("\xC3\x89quipe n\xC2\xB0") + QString::number(k) +
                                  QStringLiteral("\\s+") + QString::number(k) + QStringLiteral("\\n"));
    // Searching from the end of the previous match requires the records to appear in order, each
    // name followed by its own line number.
    const auto m = line.match(all, from);
    ASSERT_TRUE(m.hasMatch()) << "record " << k << "\n" << all.toStdString();
    from = static_cast<int>(m.capturedEnd());
  }
}

}  // namespace
