// The print command: the records and values the main window gives the
// report, the template file it loads, and the real template's pages.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QDateTime>
#include <algorithm>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QToolButton>
#include <QAbstractScrollArea>

#include "Kor_dec.h"
#include "platform/rtl/ansi.h"
#include "support/source_files.h"
#include "support/main_window_fixture.h"
#include "support/report_seams.h"

namespace {

using Triple = std::vector<std::string>;

// A template whose data band shows the three cells of each record, one
// object each, under a title with the date and the time of the draw.
std::string TestTemplate(bool withDates, const std::string& names = "[joueur1]|[joueur2]|[Num]") {
  // With dates, the title holds two texts formatted from the Date1 and Heure1 values. Without them
  // it holds a fixed text, so printing never asks the results file for a date.
  std::string title;
  if (withDates)
    title = "<band type=\"title\" height=\"10\">"
            "<text x=\"0\" y=\"0\" width=\"40\" height=\"5\" format=\"dd/MM/yyyy\">[Date1]</text>"
            "<text x=\"40\" y=\"0\" width=\"40\" height=\"5\" format=\"HH:mm:ss\">[Heure1]</text></band>\n";
  else
    title = "<band type=\"title\" height=\"10\"><text x=\"0\" y=\"0\" width=\"40\" height=\"5\">Titre</text></band>\n";
  std::string cells;
  // The 190 units are shared evenly among the names, counted as bars plus one. Three names give 63
  // each, at x 0, 63 and 126. "[Num]" alone gives 190, and five names give 38.
  const int width = 190 / static_cast<int>(std::count(names.begin(), names.end(), '|') + 1);
  int x = 0;
  size_t start = 0;
  // Each pass emits the text between `start` and the next bar. When no bar is found, substr takes
  // the rest and the loop stops, so a names string without bars yields a single cell.
  for (;;) {
    const size_t bar = names.find('|', start);
    cells += "<text x=\"" + std::to_string(x) + "\" y=\"0\" width=\"" + std::to_string(width) + "\" height=\"5\">" +
             names.substr(start, bar == std::string::npos ? std::string::npos : bar - start) + "</text>";
    x += width;
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  // The data band is bound to frUserDataset1 by name, so the report repeats it once for each
  // record that dataset counts.
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report version=\"1\">\n<page>\n" + title +
         "<band type=\"masterdata\" height=\"5\" dataset=\"frUserDataset1\">" + cells + "</band>\n</page>\n</report>\n";
}

// No time zone is given, so the value is a local time, the same kind the file-time setter and the
// title format work with.
QDateTime Local(int y, int mo, int d, int h, int mi, int s) { return QDateTime(QDate(y, mo, d), QTime(h, mi, s)); }

class PrintTest : public MainWindowTest {
 protected:
  // The time is set after the write, because writing the bytes would move the modification time
  // again.
  void WriteResults(const std::string& bytes, const QDateTime& when) {
    dir.Write("korvane.QMX", bytes);
    SetTime("korvane.QMX", when);
  }
  // QFile only sets a file time on an open file, so the file is opened read-write without changing
  // its bytes.
  void SetTime(const std::string& name, const QDateTime& when) {
    QFile f(QString::fromStdString(dir.File(name)));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    ASSERT_TRUE(f.setFileTime(when, QFileDevice::FileModificationTime));
  }
  // The real template is copied beside the program in the temporary folder, where the print
  // command looks for Korvane.frf.
  void UseRealTemplate() {
    // The sources' data folder, found from this file's own path.
    QFile src(QString::fromStdString(SourceFile("data/Korvane.frf")));
    ASSERT_TRUE(src.open(QIODevice::ReadOnly));
    dir.Write("Korvane.frf", src.readAll().toStdString());
  }
  // Calls the click handler directly, with the action as sender. Tests that go through the
  // action's signal use trigger() instead.
  void Print() { window->orvane1Click(window->orvane1); }

  // The data band's texts of the last preview, three per record.
  std::vector<Triple> Records(size_t preview) const {
    // Texts above 20 are taken as the title band. Every other text starts a new triple once the
    // last one holds three, so this grouping only fits templates with three cells per record.
    std::vector<Triple> out;
    const auto& pages = reports.shown.at(preview).pages;
    for (const auto& p : pages)
      for (const auto& t : p.Items()) {
        if (t.rect.top() < 20) continue;  // the title band
        if (out.empty() || out.back().size() == 3) out.emplace_back();
        out.back().push_back(t.text);
      }
    return out;
  }
  // Only the first page is read, since the title band shows once, at the top of the report.
  std::vector<std::string> TitleTexts(size_t preview) const {
    std::vector<std::string> out;
    for (const auto& t : reports.shown.at(preview).pages.at(0).Items())
      if (t.rect.top() < 20) out.push_back(t.text);
    return out;
  }

  // Stands in for the report's dialogs: it counts previews and progress windows, keeps each
  // preview's pages in `shown`, and runs the scripted callbacks.
  ScriptedReportDialogs reports;
};

struct RecordsCase {
  const char* name;
  std::string results;
  std::vector<Triple> records;
};

class PrintRecordsTest : public PrintTest, public ::testing::WithParamInterface<RecordsCase> {};

// RangeEndCount is the grid's row count less the heading row. The file time is set to 14:25:37,
// and the title is expected to read 14:25:36.
TEST_P(PrintRecordsTest, OneRecordPerGridRowBelowTheHeadings) {
  WriteResults(GetParam().results, Local(2026, 3, 7, 14, 25, 37));
  dir.Write("Korvane.frf", TestTemplate(true));
  Start();
  Print();
  EXPECT_EQ(window->frUserDataset1.RangeEndCount, Grid()->RowCount() - 1);
  ASSERT_EQ(reports.previews, 1);
  EXPECT_EQ(Records(0), GetParam().records);
  EXPECT_EQ(TitleTexts(0), (std::vector<std::string>{"07/03/2026", "14:25:36"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

// TeamsNamedZero shows that a visitor cell of "0" prints empty while a home cell of "0" prints as
// "0". The name lambda makes each case's name the test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, PrintRecordsTest,
    ::testing::Values(RecordsCase{"HeadingRowAlone", "", {}},
                      RecordsCase{"ThreeTeams",
                                  "Rouen;Caen;001;\r\nBrest;;002;\r\n",
                                  {{"Rouen", "Caen", "001"}, {"Brest", "", "002"}}},
                      RecordsCase{"TeamsNamedZero",
                                  "Lyon;0;001;\r\n0;Nice;002;\r\n",
                                  {{"Lyon", "", "001"}, {"0", "Nice", "002"}}},
                      RecordsCase{"FourTeamsLettered",
                                  "Rouen;Caen;01A;\r\nBrest;Vannes;01B;\r\n",
                                  {{"Rouen", "Caen", "01A"}, {"Brest", "Vannes", "01B"}}}),
    [](const auto& info) { return std::string(info.param.name); });

// `text` is checked only for Text values; DateTime values are compared with a fixed date instead.
struct ValueCase {
  int recNo;
  const char* name;
  fr::TfrValue::Kind kind;
  const char* text;
};

class ValueEventTest : public PrintTest, public ::testing::WithParamInterface<ValueCase> {};

// RecNo is set before the request, as the report would do when moving through records; the answer
// depends only on that row and the name.
TEST_P(ValueEventTest, AnswersTheFiveNamesExactlyAsWritten) {
  WriteResults("Rouen;Caen;001;\r\nBrest;;002;\r\n", Local(2026, 3, 7, 14, 25, 37));
  Start();
  const ValueCase& c = GetParam();
  window->frUserDataset1.RecNo = c.recNo;
  fr::TfrValue v;
  window->frReport1GetValue(c.name, v);
  EXPECT_EQ(v.kind(), c.kind);
  if (c.kind == fr::TfrValue::Kind::Text) EXPECT_EQ(v.Text(), c.text);
  if (c.kind == fr::TfrValue::Kind::DateTime) EXPECT_EQ(v.DateTime(), rtl::EncodeDateTime(2026, 3, 7, 14, 25, 36));
}

using K = fr::TfrValue::Kind;
// Names match only with exact case and no extra spaces. Record numbers 2, -1 and INT_MAX have no
// grid row and give empty Text, not Unassigned. Date1 and Heure1 ignore RecNo, as the case with
// record 5 shows.
INSTANTIATE_TEST_SUITE_P(Cases, ValueEventTest,
                         ::testing::Values(ValueCase{0, "joueur1", K::Text, "Rouen"},
                                           ValueCase{0, "joueur2", K::Text, "Caen"},
                                           ValueCase{0, "Num", K::Text, "001"},
                                           ValueCase{1, "joueur1", K::Text, "Brest"},
                                           ValueCase{1, "joueur2", K::Text, ""},
                                           ValueCase{1, "Num", K::Text, "002"},
                                           // Past the last record, or before the first: no grid row.
                                           ValueCase{2, "joueur1", K::Text, ""},
                                           ValueCase{2, "Num", K::Text, ""},
                                           ValueCase{-1, "joueur1", K::Text, ""},
                                           ValueCase{2147483647, "joueur1", K::Text, ""},
                                           ValueCase{0, "Date1", K::DateTime, ""},
                                           ValueCase{5, "Heure1", K::DateTime, ""},
                                           ValueCase{0, "Joueur1", K::Unassigned, ""},
                                           ValueCase{0, "JOUEUR2", K::Unassigned, ""},
                                           ValueCase{0, "num", K::Unassigned, ""},
                                           ValueCase{0, "date1", K::Unassigned, ""},
                                           ValueCase{0, "joueur1 ", K::Unassigned, ""},
                                           ValueCase{0, "joueur3", K::Unassigned, ""},
                                           ValueCase{0, "PAGE#", K::Unassigned, ""}));

// Nothing is cached between requests. Moving the file time changes the next Date1 answer, and a
// cell edited in the grid is read as it now stands.
TEST_F(PrintTest, CellsAndDateAreReadAnewAtEveryRequest) {
  WriteResults("Rouen;Caen;001;\r\n", Local(2026, 3, 7, 14, 25, 37));
  Start();
  window->frUserDataset1.RecNo = 0;
  fr::TfrValue date, time;
  window->frReport1GetValue("Date1", date);
  window->frReport1GetValue("Heure1", time);
  EXPECT_EQ(date.DateTime(), time.DateTime());
  SetTime("korvane.QMX", Local(2026, 3, 8, 9, 0, 0));
  window->frReport1GetValue("Date1", date);
  EXPECT_EQ(date.DateTime(), rtl::EncodeDateTime(2026, 3, 8, 9, 0, 0));
  // Column 1, row 1 is the first match's visitor. Like the "0" read from a file, it answers as an
  // empty Text.
  Grid()->SetCell(1, 1, "0");
  fr::TfrValue visitor;
  window->frReport1GetValue("joueur2", visitor);
  EXPECT_EQ(visitor.kind(), K::Text);
  EXPECT_EQ(visitor.Text(), "");
}

// The third print follows a new modification time and shows it, so the date is read again at each
// print and not kept from the first one.
TEST_F(PrintTest, EveryPrintShowsTheDateOfTheLastDraw) {
  WriteResults("Rouen;Caen;001;\r\n", Local(2026, 3, 7, 14, 25, 37));
  dir.Write("Korvane.frf", TestTemplate(true));
  Start();
  Print();
  Print();
  SetTime("korvane.QMX", Local(2026, 11, 30, 23, 59, 59));  // a new draw
  Print();
  ASSERT_EQ(reports.previews, 3);
  EXPECT_EQ(TitleTexts(0), (std::vector<std::string>{"07/03/2026", "14:25:36"}));
  EXPECT_EQ(TitleTexts(1), TitleTexts(0));
  EXPECT_EQ(TitleTexts(2), (std::vector<std::string>{"30/11/2026", "23:59:58"}));
}

// With no results file, the grid keeps its declared 50 rows, so 49 records. Asking for the date
// then fails with a date-encoding error. The onMessage check requires the progress window to be
// closed by the time the box appears.
TEST_F(PrintTest, NoDrawYetGivesTheErrorBoxAndNoPreview) {
  dir.Write("Korvane.frf", TestTemplate(true));
  Start();  // the grid as declared: 50 rows
  ASSERT_EQ(dialogs.messages.size(), 1u);  // the start-up's results-file box
  dialogs.onMessage = [this](const vcl::MessageRequest&) { EXPECT_EQ(reports.progressOpen, 0); };
  Print();
  EXPECT_EQ(window->frUserDataset1.RangeEndCount, 49);
  ASSERT_EQ(dialogs.messages.size(), 2u);
  const vcl::MessageRequest& box = dialogs.messages[1];
  EXPECT_EQ(box.title, "Erreur");
  EXPECT_EQ(box.icon, vcl::MsgIcon::Error);
  EXPECT_EQ(box.text.rfind("Une erreur s'est produite durant la pr\xE9paration", 0), 0u) << box.text;
  const std::string tail = "Argument incorrect pour l'encodage de date";
  EXPECT_EQ(box.text.substr(box.text.size() - tail.size()), tail);
  EXPECT_EQ(reports.previews, 0);

  // Without the date, the 49 empty rows print as 49 empty records.
  dir.Write("Korvane.frf", TestTemplate(false));
  // The dateless template asks for no date, so the same 49 rows print as empty records, with no
  // new box.
  Print();
  ASSERT_EQ(reports.previews, 1);
  EXPECT_EQ(Records(0), std::vector<Triple>(49, Triple{"", "", ""}));
  EXPECT_EQ(dialogs.messages.size(), 2u);
}

// With no template, the first print shows nothing, not even a progress window or a message. Once
// templates have loaded, removing the file makes the next print reuse the last one, so shown[2]
// matches shown[1] but not the one-cell shown[0].
TEST_F(PrintTest, MissingTemplatePrintsNothingFirstThenTheLastOneLoaded) {
  WriteResults("Rouen;Caen;001;\r\n", Local(2026, 3, 7, 14, 25, 37));
  Start();
  Print();
  EXPECT_EQ(reports.previews, 0);
  EXPECT_EQ(reports.progressOpened, 0);
  EXPECT_TRUE(dialogs.messages.empty());

  dir.Write("Korvane.frf", TestTemplate(false, "[Num]"));
  Print();
  dir.Write("Korvane.frf", TestTemplate(false, "[joueur1]|[joueur2]|[Num]"));
  Print();
  ASSERT_TRUE(QFile::remove(QString::fromStdString(dir.File("Korvane.frf"))));
  Print();
  ASSERT_EQ(reports.previews, 3);
  EXPECT_EQ(reports.shown[2].pages, reports.shown[1].pages);
  EXPECT_NE(reports.shown[1].pages, reports.shown[0].pages);
  EXPECT_TRUE(dialogs.messages.empty());
}

// The value event leaves these names Unassigned, so the report prints them empty. No date is
// asked, so the start-up's box stays the only message.
TEST_F(PrintTest, NamesInOtherCapitalsAreLeftToTheReport) {
  dir.Write("Korvane.frf", TestTemplate(false, "[JOUEUR1]|[Joueur2]|[num]|[date1]|[HEURE1]"));
  Start();  // no results file: a date asked of it would fail
  Print();
  ASSERT_EQ(reports.previews, 1);
  for (const auto& p : reports.shown[0].pages)
    for (const auto& t : p.Items())
      if (t.rect.top() >= 20) EXPECT_EQ(t.text, "");
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

// A named pipe stands where the template should be. The command shows the open error under the
// title "Korvane" and ends without a preview.
TEST_F(PrintTest, TemplateThatCantBeOpenedEndsTheCommand) {
  WriteResults("Rouen;Caen;001;\r\n", Local(2026, 3, 7, 14, 25, 37));
  Start();
  ASSERT_EQ(::mkfifo(dir.File("Korvane.frf").c_str(), 0644), 0);
  window->orvane1->trigger();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Korvane");
  EXPECT_EQ(dialogs.messages[0].text, "Impossible d'ouvrir le fichier " + dir.File("Korvane.frf") + ".");
  EXPECT_EQ(reports.previews, 0);
}

// These values come from the window's layout and are read right after start-up, before any print.
TEST_F(PrintTest, ComponentsAsTheLayoutSetsThem) {
  Start();
  EXPECT_EQ(window->frUserDataset1.RangeEnd, fr::reCount);
  EXPECT_EQ(window->frReport1.Dataset, &window->frUserDataset1);
  EXPECT_EQ(window->frReport1.InitialZoom, fr::pzDefault);
  EXPECT_EQ(window->frReport1.PreviewButtons, fr::pbAll);
  EXPECT_TRUE(window->frReport1.ShowProgress);
  EXPECT_EQ(window->frReport1.ReportType, fr::rtSimple);
  EXPECT_EQ(window->frReport1.Title, "");
}

// The preview is modal, parented to the main window, and its toolbar shows exactly these seven
// buttons in this order.
TEST_F(PrintTest, ImpressionOpensTheModalPreviewWithItsSevenButtons) {
  WriteResults("Rouen;Caen;001;\r\n", Local(2026, 3, 7, 14, 25, 37));
  ASSERT_NO_FATAL_FAILURE(UseRealTemplate());
  Start();
  QStringList texts;
  bool modal = false;
  reports.onPreview = [&](fr::TfrPreviewForm& form) {
    modal = form.isModal();
    for (QToolButton* b : form.Buttons()) texts << b->text();
  };
  window->orvane1->trigger();
  ASSERT_EQ(reports.previews, 1);
  EXPECT_EQ(reports.progressOpened, 1);
  EXPECT_EQ(reports.previewParents[0], window.get());
  EXPECT_TRUE(modal);
  EXPECT_EQ(texts, (QStringList{"Zoom", "Ouvrir", "Enregistrer", "Imprimer", "Rechercher", "Aide", "Fermer"}));
  EXPECT_TRUE(dialogs.messages.empty());
}

// The real template, printed from the preview to a PDF file.
class RealTemplateTest : public PrintTest {
 protected:
  // Prints the preview's pages to `pdf` through the print dialog.
  void PrintToPdf(const std::string& pdf) {
    // Stands in for the print dialog: it points the printer at a PDF file and returns true, as if
    // the dialog were accepted.
    reports.onPrint = [pdf](QPrinter& printer, int) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf));
      return true;
    };
    // Presses the preview's own Print button, so the PDF comes from the preview's pages.
    reports.onPreview = [](fr::TfrPreviewForm& form) { form.PrintClick(); };
    Print();
    ASSERT_EQ(reports.previews, 1);
    // The streamed text is evaluated only when the assertion fails, which is when a message
    // exists, so messages[0] is in range.
    ASSERT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
  }
};

// The PDF's page count and size come from pdfinfo and its text from pdftotext. The last check
// makes sure Brest's empty visitor never prints as a lone 0.
TEST_F(RealTemplateTest, OnePageSheetOfTheDraw) {
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  WriteResults("Rouen;Caen;001;\r\nBrest;;002;\r\n", Local(2026, 3, 7, 14, 25, 37));
  ASSERT_NO_FATAL_FAILURE(UseRealTemplate());
  Start();
  ASSERT_NO_FATAL_FAILURE(PrintToPdf(dir.File("tirage.pdf")));
  const QString info = PdfInfo(dir.File("tirage.pdf"));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n")))) << info.toStdString();
  EXPECT_TRUE(info.contains(QStringLiteral("(A4)"))) << info.toStdString();
  const QString text = PdfText(dir.File("tirage.pdf"));
  auto has = [&](const char* utf8) {
    EXPECT_TRUE(text.contains(QRegularExpression(QString::fromUtf8(utf8)))) << utf8 << "\n" << text.toStdString();
  };
  has("Tirage au sort des rencontres");
  // The pattern allows spaces and a line break between the date line and the time line.
  has("Tirage effectu\xC3\xA9 le samedi 7 mars 2026\\s*\\n\\s*\xC3\xA0 14 h 25");
  has("Equipe recevante\\s+Equipe visiteuse\\s+Match");
  has("\\n\\s*Rouen\\s+Caen\\s+001\\s*\\n");
  has("\\n\\s*Brest\\s+002\\s*\\n");
  has("Korvane \xE2\x80\x93 tirage du 07/03/2026\\s+Page 1 sur 1");
  EXPECT_FALSE(text.contains(QRegularExpression(QStringLiteral("\\b0\\b")))) << text.toStdString();
}

TEST_F(RealTemplateTest, LongDrawGoesOnOverPagesWithTheHeadings) {
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  std::string results;
  for (int k = 1; k <= 60; ++k) {
    // Numbers are two digits and the match number gets a leading 0. For example, k = 7 writes
    // "Recevant07;Visiteur07;007;".
    const std::string n = (k < 10 ? "0" : "") + std::to_string(k);
    results += "Recevant" + n + ";Visiteur" + n + ";0" + n + ";\r\n";
  }
  WriteResults(results, Local(2026, 3, 7, 14, 25, 37));
  ASSERT_NO_FATAL_FAILURE(UseRealTemplate());
  Start();
  ASSERT_NO_FATAL_FAILURE(PrintToPdf(dir.File("tirage.pdf")));
  ASSERT_EQ(reports.shown[0].PageCount(), 3);
  // The first page holds fewer matches because it carries the title. `k` runs on across pages, so
  // page 1 must hold matches 01 to 19, page 2 holds 20 to 42, and page 3 holds 43 to 60.
  const int perPage[] = {19, 23, 18};
  int k = 0;
  for (int p = 1; p <= 3; ++p) {
    const QString text = PdfText(dir.File("tirage.pdf"), p, p);
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Equipe recevante\\s+Equipe visiteuse\\s+Match"))));
    EXPECT_TRUE(text.contains(QStringLiteral("Page %1 sur 3").arg(p))) << text.toStdString();
    EXPECT_EQ(text.contains(QStringLiteral("Tirage au sort des rencontres")), p == 1);
    EXPECT_EQ(text.count(QStringLiteral("Recevant")), perPage[p - 1]) << "page " << p;
    for (int i = 0; i < perPage[p - 1]; ++i) {
      ++k;
      const QString n = QStringLiteral("%1").arg(k, 2, 10, QLatin1Char('0'));
      EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("Recevant%1\\s+Visiteur%1\\s+0%1\\s*\\n").arg(n))))
          << "match " << k << " on page " << p;
    }
  }
}

// A draw of 1,000,000 matches, 43,479 pages: the preview reaches the last
// page at every zoom that it offers, by the End key and by a search.
TEST_F(RealTemplateTest, MillionMatchDrawPagedToItsLastPageAtEveryZoom) {
  constexpr int kMatches = 1000000;
  // With 19 matches on the first page and 23 on each next one, 19 + 43,477 × 23 = 999,990. That
  // leaves 10 matches for page 43,479.
  constexpr int kPages = 43479;
  std::string results;
  // The longest line, that of match 1,000,000, is 40 bytes, so 48 per line is enough for the whole
  // text.
  results.reserve(static_cast<size_t>(kMatches) * 48);
  for (int k = 1; k <= kMatches; ++k)
    results += "Equipe " + std::to_string(2 * k - 1) + ";Equipe " + std::to_string(2 * k) + ";" + std::to_string(k) +
               ";\r\n";
  WriteResults(results, Local(2026, 3, 7, 14, 25, 37));
  // Drops the large local text before start-up, which reads the file itself.
  results = std::string();
  ASSERT_NO_FATAL_FAILURE(UseRealTemplate());
  Start();
  reports.keepShown = false;
  int zooms = 0;
  reports.onPreview = [&](fr::TfrPreviewForm& form) {
    ASSERT_EQ(form.Report().PageCount(), kPages);
    // The form is shown and its pending events handled before keys and the scroll bar act on its
    // page area.
    form.show();
    QApplication::processEvents();
    const QString last = QStringLiteral("Page %1 sur %1").arg(kPages);
    // For each zoom, End must reach the last page, Home the first, and the scroll bar at its
    // maximum the last again. ShowPage(0) brings the next zoom back to the start.
    for (QAction* zoom : form.ZoomMenu()->actions()) {
      if (zoom->isSeparator()) continue;
      ++zooms;
      zoom->trigger();
      const std::string name = zoom->text().toStdString();
      QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
      QApplication::sendEvent(form.PageArea(), &end);
      EXPECT_EQ(form.CurrentPage(), kPages - 1) << name;
      EXPECT_TRUE(form.StatusText().startsWith(last)) << name << ": " << form.StatusText().toStdString();
      QKeyEvent home(QEvent::KeyPress, Qt::Key_Home, Qt::NoModifier);
      QApplication::sendEvent(form.PageArea(), &home);
      EXPECT_EQ(form.CurrentPage(), 0) << name;
      QScrollBar* bar = form.PageArea()->verticalScrollBar();
      bar->setValue(bar->maximum());
      EXPECT_EQ(form.CurrentPage(), kPages - 1) << name;
      form.ShowPage(0);
    }
    // "Equipe 2000000" is the visitor of match 1,000,000 (2 × 1,000,000), so the search must land
    // on the last page.
    reports.findAnswers = {"Equipe 2000000"};
    form.FindClick();
    ASSERT_TRUE(form.CurrentHit().has_value());
    EXPECT_EQ(form.CurrentHit()->page, kPages - 1);
    EXPECT_EQ(form.CurrentPage(), kPages - 1);
    // Closing ends the modal preview, so Print returns.
    form.close();
  };
  Print();
  ASSERT_EQ(reports.previews, 1);
  // Seven zoom entries, separators not counted, were each checked.
  EXPECT_EQ(zooms, 7);
  EXPECT_TRUE(dialogs.messages.empty());
}

}  // namespace
