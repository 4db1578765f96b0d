// The preview window: its seven buttons, zoom, saving and loading prepared
// reports, finding a text, help, printing, leaving.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPdfWriter>
#include <QProgressBar>
#include <QPrintDialog>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "platform/fastreport/fr_preview.h"
#include "platform/rtl/ansi.h"
#include "support/scripted_dialogs.h"
#include "support/temp_dir.h"
#include "support/report_seams.h"

namespace {

// A report whose page k (from 1) holds the given texts, one per line.
fr::TfrPreparedReport MakeReport(const std::vector<std::vector<std::string>>& pages, QSizeF size = {210, 297}) {
  // Each text gets a framed 120 by 8 box at x = 20, the first at y = 20 and each next one 10
  // lower, so three texts sit at y = 20, 30 and 40.
  fr::TfrPreparedReport r;
  r.title = "Essai";
  for (const auto& texts : pages) {
    fr::PreparedPage p;
    p.size = size;
    double y = 20;
    for (const auto& t : texts) {
      fr::PreparedText item;
      item.rect = QRectF(20, y, 120, 8);
      item.text = t;
      item.style.fontSize = 12;
      item.style.frame = fr::frAll;
      p.Add(item);
      y += 10;
    }
    r.pages.push_back(p);
  }
  return r;
}

// Each test opens the preview over the fixture's report. ScriptedDialogs records the message boxes
// shown, and ScriptedReportDialogs answers the open, save, find and print dialogs from the lists
// and callbacks a test sets.
class PreviewTest : public ::testing::Test {
 protected:
  // A preview shown (not modally) at a given size.
  std::unique_ptr<fr::TfrPreviewForm> Open(fr::TfrPreviewButtons buttons = fr::pbAll,
                                           fr::TfrPreviewZoom zoom = fr::pzDefault) {
    // Gives the form a fixed 800 by 600 size and lets pending events run, so the page area is laid
    // out before a test reads its sizes or zoom.
    auto f = std::make_unique<fr::TfrPreviewForm>(report, buttons, zoom);
    f->resize(800, 600);
    f->show();
    QApplication::processEvents();
    return f;
  }

  TempDir dir;
  ScriptedDialogs dialogs;
  ScriptedReportDialogs reports;
  // Three pages holding three, two and one texts. "Rouen" appears on the first two pages, the
  // second time inside "Rouen-Sud", which the find test relies on.
  fr::TfrPreparedReport report = MakeReport({{"Rouen", "Caen", "Lyon"}, {"Rouen-Sud", "Brest"}, {"Nice"}});
};

// The form reports itself modal even though Open shows it with show. The seven buttons come in
// this order and no other button is visible. With a subset of flags only those buttons exist, and
// Button returns null for the others.
TEST_F(PreviewTest, SevenButtonsAndNoOther) {
  auto f = Open();
  EXPECT_TRUE(f->isModal());
  QStringList texts;
  for (QToolButton* b : f->Buttons()) texts << b->text();
  EXPECT_EQ(texts, (QStringList{"Zoom", "Ouvrir", "Enregistrer", "Imprimer", "Rechercher", "Aide", "Fermer"}));
  int visible = 0;
  for (QAbstractButton* b : f->findChildren<QAbstractButton*>())
    if (b->isVisible()) ++visible;
  EXPECT_EQ(visible, 7);
  EXPECT_EQ(f->windowTitle(), rtl::FromAnsi("Aper\xE7u - Essai"));

  auto some = Open(fr::pbZoom | fr::pbPrint | fr::pbExit);
  texts.clear();
  for (QToolButton* b : some->Buttons()) texts << b->text();
  EXPECT_EQ(texts, (QStringList{"Zoom", "Imprimer", "Fermer"}));
  EXPECT_EQ(some->Button(fr::pbHelp), nullptr);
}

TEST_F(PreviewTest, ZoomChoices) {
  auto f = Open();
  auto* scroll = f->PageArea();
  const int viewport = scroll->viewport()->width();
  const double pageWidth = 210 * scroll->viewport()->logicalDpiX() / 25.4;
  // The default zoom fits the page width to the viewport less 32 pixels. At 96 dpi a 210 mm page
  // is 210 × 96 / 25.4 ≈ 794 pixels wide, and the factor scales that to viewport − 32, within 2
  // pixels.
  EXPECT_NEAR(f->ZoomFactor() * pageWidth, viewport - 32, 2);
  QStringList choices;
  for (QAction* a : f->ZoomMenu()->actions())
    if (!a->isSeparator()) choices << a->text();
  EXPECT_EQ(choices.size(), 7);
  for (QAction* a : f->ZoomMenu()->actions())
    if (a->text().startsWith(QStringLiteral("100"))) a->trigger();
  EXPECT_DOUBLE_EQ(f->ZoomFactor(), 1.0);
  EXPECT_TRUE(f->StatusText().contains(QStringLiteral("Zoom 100")));
  // Whole page fits the page height the same way, with one pixel allowed for rounding.
  f->SetZoomWholePage();
  const double pageHeight = 297 * scroll->viewport()->logicalDpiY() / 25.4;
  EXPECT_LE(f->ZoomFactor() * pageHeight, scroll->viewport()->height() - 32 + 1);
  // A percentage zoom stays as set when the window grows, unlike the fitting zooms.
  f->SetZoomPercent(200);
  f->resize(1000, 700);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(f->ZoomFactor(), 2.0);
}

TEST_F(PreviewTest, SavedPagesLoadBackTheSame) {
  const fr::TfrPreparedReport original = report;
  auto f = Open();
  // An empty save answer stands for a cancelled dialog and writes nothing, though the request is
  // still recorded; the second save writes the file and offers the prepared-report filter.
  reports.saveAnswers = {""};  // cancelled
  f->SaveClick();
  reports.saveAnswers = {dir.File("tirage.prp")};
  f->SaveClick();
  ASSERT_EQ(reports.saveRequests.size(), 2u);
  EXPECT_EQ(reports.saveRequests[1].filter, "Rapports pr\xE9par\xE9s (*.prp)");
  ASSERT_TRUE(dir.Exists("tirage.prp"));

  // A second preview over another report loads the file. The form writes into the fixture's
  // report, which must come back with the first report's pages and title and show page 1 of 3.
  report = MakeReport({{"Autre"}});
  auto g = Open();
  reports.openAnswers = {dir.File("tirage.prp")};
  g->LoadClick();
  EXPECT_EQ(report.pages, original.pages);
  EXPECT_EQ(report.title, original.title);
  EXPECT_TRUE(g->StatusText().startsWith(QStringLiteral("Page 1 sur 3"))) << g->StatusText().toStdString();
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PreviewTest, FilesThatAreNoPreparedReportAreRefused) {
  const fr::TfrPreparedReport original = report;
  auto f = Open();
  // An XML file that is not a prepared report gives one error box and leaves the report as it was.
  dir.Write("faux.prp", "<report version=\"1\"/>");
  reports.openAnswers = {dir.File("faux.prp")};
  f->LoadClick();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Erreur");
  // rfind from position 0 can only match at the start, so this checks that the text begins with
  // the quoted file name in the fixed wording.
  EXPECT_EQ(dialogs.messages[0].text.rfind("Le fichier \xAB\xA0" + dir.File("faux.prp") + "\xA0\xBB ne peut pas \xEAtre affich\xE9 :\n", 0), 0u)
      << dialogs.messages[0].text;
  EXPECT_EQ(report.pages, original.pages);

  // A file that can't be opened: the standard error box, through the button.
  reports.openAnswers = {dir.File("absent.prp")};
  // A missing file, opened through the button's click, gives the separate can't-open message.
  f->Button(fr::pbLoad)->click();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "Impossible d'ouvrir le fichier " + dir.File("absent.prp") + ".");
  EXPECT_EQ(report.pages, original.pages);
}

TEST_F(PreviewTest, FindShowsEachHitInTurn) {
  auto f = Open();
  f->SetZoomPercent(100);
  // Searching again for the same text moves to its next hit and wraps from the last back to the
  // first: "rouen" hits page 0 item 0, then page 1 item 0, then page 0 again, with case ignored. A
  // new text starts over, so "BREST" hits page 1 item 1.
  reports.findAnswers = {"rouen", "rouen", "rouen", "BREST"};
  f->FindClick();
  EXPECT_EQ(f->CurrentHit(), (fr::Hit{0, 0}));
  EXPECT_TRUE(f->StatusText().contains(rtl::FromAnsi("Occurrence 1 sur 2"))) << f->StatusText().toStdString();
  f->FindClick();
  EXPECT_EQ(f->CurrentHit(), (fr::Hit{1, 0}));
  EXPECT_EQ(f->CurrentPage(), 1);
  f->FindClick();
  EXPECT_EQ(f->CurrentHit(), (fr::Hit{0, 0}));
  EXPECT_EQ(f->CurrentPage(), 0);
  f->FindClick();
  EXPECT_EQ(f->CurrentHit(), (fr::Hit{1, 1}));
  // Each prompt after the first is filled with the previous search.
  EXPECT_EQ(reports.findPrompts, (std::vector<std::string>{"", "rouen", "rouen", "rouen"}));
  EXPECT_TRUE(dialogs.messages.empty());

  reports.findAnswers = {"Vannes"};
  f->FindClick();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Rechercher");
  EXPECT_EQ(dialogs.messages[0].text, "Le texte \xAB\xA0Vannes\xA0\xBB ne figure pas dans le rapport.");
  // A text found nowhere shows a message and clears the current hit.
  EXPECT_FALSE(f->CurrentHit().has_value());

  f->FindClick();  // cancelled: nothing changes
  EXPECT_EQ(dialogs.messages.size(), 1u);
}

TEST_F(PreviewTest, HelpExplainsEveryButtonInFrench) {
  auto f = Open();
  f->Button(fr::pbHelp)->click();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Aide de l'aper\xE7u");
  EXPECT_EQ(dialogs.messages[0].icon, vcl::MsgIcon::Information);
  // The help text must name each button by its label followed by a colon.
  for (const char* b : {"Zoom :", "Ouvrir :", "Enregistrer :", "Imprimer :", "Rechercher :", "Aide :", "Fermer :"})
    EXPECT_NE(dialogs.messages[0].text.find(b), std::string::npos) << b;
}

TEST_F(PreviewTest, PrintGoesThroughThePrintDialog) {
  // pdftotext and pdfinfo read the printed file back. With no onPrint set, the print dialog is
  // cancelled and nothing is written, but the dialog was still asked with the report's 3 pages.
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  auto f = Open();
  const std::string pdf = dir.File("sortie.pdf");
  f->Button(fr::pbPrint)->click();  // cancelled
  EXPECT_FALSE(dir.Exists("sortie.pdf"));
  ASSERT_EQ(reports.printPageCounts, std::vector<int>{3});

  // Accepting the dialog with PDF output prints all three pages; page 2 is the one holding
  // Rouen-Sud.
  reports.onPrint = [&](QPrinter& printer, int) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  f->Button(fr::pbPrint)->click();
  EXPECT_TRUE(PdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+3\\n"))));
  EXPECT_TRUE(PdfText(pdf, 2, 2).contains(QStringLiteral("Rouen-Sud")));

  // Pages 2 to 2 alone.
  reports.onPrint = [&](QPrinter& printer, int) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(2, 2);
    return true;
  };
  f->Button(fr::pbPrint)->click();
  // Only page 2 is printed: its Brest is there, and page 1's Caen is not.
  const QString text = PdfText(pdf);
  EXPECT_TRUE(PdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
  EXPECT_TRUE(text.contains(QStringLiteral("Brest")));
  EXPECT_FALSE(text.contains(QStringLiteral("Caen")));
  EXPECT_TRUE(dialogs.messages.empty());
}

// The pages of a PDF file of the three-page report, in their order: 1 for
// the page that holds "Caen", 2 for "Brest", 3 for "Nice", 0 for another.
std::vector<int> PrintedPages(const std::string& pdf) {
  // pdftotext ends each page with a form feed, so splitting leaves an empty piece after the last
  // page, which is dropped here.
  QStringList sheets = PdfText(pdf).split(QLatin1Char('\f'));
  if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty()) sheets.removeLast();
  std::vector<int> out;
  // Caen identifies page 1 because Rouen also appears on page 2, inside Rouen-Sud.
  for (const QString& sheet : sheets)
    out.push_back(sheet.contains(QStringLiteral("Caen"))    ? 1
                  : sheet.contains(QStringLiteral("Brest")) ? 2
                  : sheet.contains(QStringLiteral("Nice"))  ? 3
                                                            : 0);
  return out;
}

TEST(PrintSequence, RangeOrderCopiesAndCollation) {
  struct Case {
    const char* name;
    fr::PrintOptions options;
    std::vector<int> pages;  // from 0
  };
  // As the cases read them, the options are from, to (pages counted from 1), copies, collate and
  // reverse, while the result lists pages from 0. Collated copies repeat the whole run; uncollated
  // copies repeat each page. A range past the end is cut, so 2 to 9 of 3 gives pages 1 and 2; a
  // range ending before it starts, zero copies or zero pages give nothing.
  const Case cases[] = {
      {"all", {}, {0, 1, 2}},
      {"reverse", {1, 3, 1, true, true}, {2, 1, 0}},
      {"two collated", {1, 3, 2, true, false}, {0, 1, 2, 0, 1, 2}},
      {"two not collated", {1, 3, 2, false, false}, {0, 0, 1, 1, 2, 2}},
      {"two not collated reverse", {1, 3, 2, false, true}, {2, 2, 1, 1, 0, 0}},
      {"two collated reverse", {1, 3, 2, true, true}, {2, 1, 0, 2, 1, 0}},
      {"range reverse not collated", {2, 3, 3, false, true}, {2, 2, 2, 1, 1, 1}},
      {"range past the end", {2, 9, 1, true, false}, {1, 2}},
      {"empty range", {3, 2, 2, true, false}, {}},
      {"no copy", {1, 3, 0, true, false}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(fr::PrintSequence(3, c.options), c.pages) << c.name;
  EXPECT_TRUE(fr::PrintSequence(0, {}).empty());
}

// What the print dialog was asked, printed to a PDF file.
TEST_F(PreviewTest, PrintHonoursCopiesCollationOrderAndRange) {
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  struct Case {
    const char* name;
    int copies;
    bool collate;
    bool reverse;
    int from, to;  // 0: all pages
    std::vector<int> pages;
  };
  // Each case prints the three-page report to its own file and reads back the page order. Here
  // from and to count from 1, as PrintedPages does.
  const Case cases[] = {
      {"two copies, not collated, reverse", 2, false, true, 0, 0, {3, 3, 2, 2, 1, 1}},
      {"two copies, collated", 2, true, false, 0, 0, {1, 2, 3, 1, 2, 3}},
      {"two copies, not collated", 2, false, false, 0, 0, {1, 1, 2, 2, 3, 3}},
      {"reverse", 1, true, true, 0, 0, {3, 2, 1}},
      {"pages 2 to 3, reverse, three copies collated", 3, true, true, 2, 3, {3, 2, 3, 2, 3, 2}},
  };
  auto f = Open();
  int n = 0;
  for (const Case& c : cases) {
    const std::string pdf = dir.File("copies" + std::to_string(++n) + ".pdf");
    // The callback captures the loop's c and pdf by reference. It is called within PrintClick,
    // before the next iteration replaces them.
    reports.onPrint = [&](QPrinter& printer, int) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf));
      printer.setCopyCount(c.copies);
      printer.setCollateCopies(c.collate);
      printer.setPageOrder(c.reverse ? QPrinter::LastPageFirst : QPrinter::FirstPageFirst);
      if (c.from > 0) {
        printer.setPrintRange(QPrinter::PageRange);
        printer.setFromTo(c.from, c.to);
      }
      return true;
    };
    f->PrintClick();
    EXPECT_EQ(PrintedPages(pdf), c.pages) << c.name;
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

// The system's print dialog, as the preview opens it: output to a PDF file
// at the path typed in, two copies, not collated, last page first.
TEST_F(PreviewTest, SystemPrintDialogPrintsToTheFileItNames) {
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  auto f = Open();
  const std::string pdf = dir.File("dialogue.pdf");
  bool driven = false;
  bool offersPaper = true;
  reports.onPrint = [&](QPrinter& printer, int pageCount) {
    // A zero-delay shot runs once the dialog's own event loop has started, so it finds the dialog
    // as the active modal widget and fills its fields by their object names. If any field is
    // missing it rejects the dialog, driven stays false, and the test fails.
    QTimer::singleShot(0, [&] {
      auto* dlg = qobject_cast<QPrintDialog*>(QApplication::activeModalWidget());
      if (!dlg) return;
      offersPaper = dlg->testOption(QAbstractPrintDialog::PrintShowPageSize);
      auto* printers = dlg->findChild<QComboBox*>(QStringLiteral("printers"));
      auto* file = dlg->findChild<QLineEdit*>(QStringLiteral("filename"));
      auto* copies = dlg->findChild<QSpinBox*>(QStringLiteral("copies"));
      auto* collate = dlg->findChild<QCheckBox*>(QStringLiteral("collate"));
      auto* reverse = dlg->findChild<QCheckBox*>(QStringLiteral("reverse"));
      auto* box = dlg->findChild<QDialogButtonBox*>();
      if (!printers || !file || !copies || !collate || !reverse || !box) {
        dlg->reject();
        return;
      }
      // The file entry comes last, when the dialog offers it.
      const int last = printers->count() - 1;
      if (last >= 0 && printers->itemText(last).contains(QStringLiteral("PDF"))) printers->setCurrentIndex(last);
      file->setText(QString::fromStdString(pdf));
      copies->setValue(2);
      collate->setChecked(false);
      reverse->setChecked(true);
      driven = true;
      box->button(QDialogButtonBox::Ok)->click();
      // A dialog left open (a refused field) must not hang the test.
      if (dlg->isVisible()) dlg->reject();
    });
    // Opens the real Qt print dialog, which the timer above drives.
    return fr::QtReportDialogs().PrintDialog(printer, pageCount, f.get());
  };
  f->Button(fr::pbPrint)->click();
  ASSERT_TRUE(driven);
  EXPECT_FALSE(offersPaper);  // every page prints on paper of its own size
  // Two uncollated copies, last page first: each page twice, from page 3 down.
  EXPECT_EQ(PrintedPages(pdf), (std::vector<int>{3, 3, 2, 2, 1, 1}));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
}

TEST_F(PreviewTest, LandscapePagesPrintOnLandscapePaper) {
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  // A 210 by 148 mm page is wider than tall, and the PDF page must be too: 210 mm is 210 × 72 /
  // 25.4 ≈ 595 points wide, and the height must read 420 or 421 points.
  report = MakeReport({{"Paysage"}}, QSizeF(210, 148));
  auto f = Open();
  const std::string pdf = dir.File("paysage.pdf");
  reports.onPrint = [&](QPrinter& printer, int) {
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(QString::fromStdString(pdf));
    return true;
  };
  f->PrintClick();
  const QString info = PdfInfo(pdf);
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595(\\.\\d+)? x 42[01]"))))
      << info.toStdString();
  EXPECT_TRUE(PdfText(pdf).contains(QStringLiteral("Paysage")));
}

// As many pages as a draw of 1,000,000 matches, one text on each; the last
// page alone is red from edge to edge, so that a look at the screen tells
// whether it is in view.
class LongPreviewTest : public PreviewTest {
 protected:
  static constexpr int kPages = 43479;

  void SetUp() override {
    // All pages start empty. The full-page red box goes onto the last page before its text, so the
    // text paints over it; then each page k gets the one text Page k, with k counted from 1.
    report.pages.assign(kPages, fr::PreparedPage{});
    fr::PreparedText red;
    red.rect = QRectF(0, 0, 210, 297);
    red.style.hasFill = true;
    red.style.fill = qRgb(255, 0, 0);
    report.pages.back().Add(red);
    for (int k = 0; k < kPages; ++k) {
      fr::PreparedText t;
      t.rect = QRectF(20, 20, 120, 8);
      t.text = "Page " + std::to_string(k + 1);
      report.pages[static_cast<size_t>(k)].Add(t);
    }
  }

  // Whether the view shows some of the last page.
  static bool LastPageInView(fr::TfrPreviewForm& f) {
    // Samples every second pixel in each direction, a quarter of the viewport; at every zoom used
    // here, the red page covers many such pixels.
    const QImage shot = f.PageArea()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2)
        if (shot.pixel(x, y) == qRgb(255, 0, 0)) return true;
    return false;
  }

  static void Key(fr::TfrPreviewForm& f, int key) {
    // Sends the key straight to the page area, whatever widget has focus.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(f.PageArea(), &press);
  }

  // The zooms of the menu and of the button's choices: whole page (the
  // smallest here), 50 %, page width, 100 %, 200 % (the largest).
  static std::vector<std::pair<std::string, std::function<void(fr::TfrPreviewForm&)>>> Zooms() {
    return {{"page enti\xE8re", [](fr::TfrPreviewForm& f) { f.SetZoomWholePage(); }},
            {"50 %", [](fr::TfrPreviewForm& f) { f.SetZoomPercent(50); }},
            {"largeur de page", [](fr::TfrPreviewForm& f) { f.SetZoomPageWidth(); }},
            {"100 %", [](fr::TfrPreviewForm& f) { f.SetZoomPercent(100); }},
            {"200 %", [](fr::TfrPreviewForm& f) { f.SetZoomPercent(200); }}};
  }
};

TEST_F(LongPreviewTest, LastPageReachedByTheScrollBarAtEveryZoom) {
  // At each zoom, starting from the first page, moving the scroll bar to its maximum must make the
  // last page current, both in the status text and on screen.
  auto f = Open();
  const QString last = QStringLiteral("Page %1 sur %1").arg(kPages);
  for (const auto& [name, zoom] : Zooms()) {
    zoom(*f);
    f->ShowPage(0);
    EXPECT_EQ(f->CurrentPage(), 0) << name;
    EXPECT_FALSE(LastPageInView(*f)) << name;
    QScrollBar* bar = f->PageArea()->verticalScrollBar();
    bar->setValue(bar->maximum());
    EXPECT_EQ(f->CurrentPage(), kPages - 1) << name;
    EXPECT_TRUE(f->StatusText().startsWith(last)) << name << ": " << f->StatusText().toStdString();
    EXPECT_TRUE(LastPageInView(*f)) << name;
    // One step back from the end still shows the last page's upper part or
    // the one before it, never a page further up.
    bar->setValue(bar->maximum() - bar->pageStep());
    EXPECT_GE(f->CurrentPage(), kPages - 3) << name;
  }
}

TEST_F(LongPreviewTest, LastPageReachedByTheEndKeyAndBackByHomeAtEveryZoom) {
  // At every zoom, End and Home reach the last and first pages, and a page shown by ShowPage
  // becomes current.
  auto f = Open();
  for (const auto& [name, zoom] : Zooms()) {
    zoom(*f);
    Key(*f, Qt::Key_End);
    EXPECT_EQ(f->CurrentPage(), kPages - 1) << name;
    EXPECT_TRUE(LastPageInView(*f)) << name;
    Key(*f, Qt::Key_Home);
    EXPECT_EQ(f->CurrentPage(), 0) << name;
    EXPECT_FALSE(LastPageInView(*f)) << name;
    // A page far down, and the zoom keeps it in view.
    f->ShowPage(30000);
    EXPECT_EQ(f->CurrentPage(), 30000) << name;
  }
  // Going to 100 % from the last zoom (200 %) keeps page 30000 current, give or take one.
  f->SetZoomPercent(100);
  EXPECT_NEAR(f->CurrentPage(), 30000, 1);
}

// Once open, the preview has the keyboard on its pages: the first keys a
// user presses page through them, with no click on a page first.
TEST_F(LongPreviewTest, KeysPageAtOnceAfterOpening) {
  auto f = Open();
  f->activateWindow();
  QApplication::processEvents();
  ASSERT_EQ(QApplication::activeWindow(), f.get());
  // The focus must be on the page area or its viewport, so key events sent to the focus widget
  // page through the report.
  QWidget* keyboard = QApplication::focusWidget();
  ASSERT_NE(keyboard, nullptr);
  EXPECT_TRUE(keyboard == f->PageArea() || keyboard == f->PageArea()->viewport())
      << "the keys go to " << keyboard->metaObject()->className();
  auto press = [&](int key) {
    QKeyEvent e(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(QApplication::focusWidget(), &e);
  };
  QScrollBar* bar = f->PageArea()->verticalScrollBar();
  press(Qt::Key_End);
  EXPECT_EQ(f->CurrentPage(), kPages - 1);
  press(Qt::Key_Home);
  EXPECT_EQ(f->CurrentPage(), 0);
  const int top = bar->value();
  press(Qt::Key_PageDown);
  EXPECT_GT(bar->value(), top);
}

TEST_F(LongPreviewTest, LastPageReachedByFindAtEveryZoom) {
  // Searching from page 0 for the last page's text must land on that page and bring it into view
  // at every zoom.
  auto f = Open();
  const std::string target = "Page " + std::to_string(kPages);
  for (const auto& [name, zoom] : Zooms()) {
    zoom(*f);
    f->ShowPage(0);
    reports.findAnswers = {target};
    f->FindClick();
    ASSERT_TRUE(f->CurrentHit().has_value()) << name;
    EXPECT_EQ(f->CurrentHit()->page, kPages - 1) << name;
    EXPECT_EQ(f->CurrentPage(), kPages - 1) << name;
    EXPECT_TRUE(LastPageInView(*f)) << name;
  }
  EXPECT_TRUE(dialogs.messages.empty());
}

// ---------------------------------------------------------------------------
// The progress of a print

// What pdfinfo gives as the number of pages of a PDF file, -1 for none.
int PdfPages(const std::string& pdf) {
  // Reads the number from the "Pages:" line of pdfinfo's output; with no such line the result is
  // -1.
  const auto m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)\\n")).match(PdfInfo(pdf));
  return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// A report of `kPages` pages, printed from the preview to a PDF file.
class PrintProgressTest : public PreviewTest {
 protected:
  static constexpr int kPages = 150;

  void SetUp() override {
    // Skipping in SetUp skips the whole test. The report built here has 150 pages, page k holding
    // the single text Page k.
    if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
    std::vector<std::vector<std::string>> pages;
    for (int k = 1; k <= kPages; ++k) pages.push_back({"Page " + std::to_string(k)});
    report = MakeReport(pages);
  }

  void PrintTo(const std::string& pdf, int copies = 1) {
    // The callback keeps its own copies of pdf and copies, because it is called after PrintTo has
    // returned, when the print button is clicked.
    reports.onPrint = [pdf, copies](QPrinter& printer, int) {
      printer.setOutputFormat(QPrinter::PdfFormat);
      printer.setOutputFileName(QString::fromStdString(pdf));
      printer.setCopyCount(copies);
      return true;
    };
  }

  // The engine's print progress window while it shows, else null.
  static QDialog* ShownPrintWindow() {
    // Looks among the top-level widgets for a shown dialog carrying the engine's print window
    // title.
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* d = qobject_cast<QDialog*>(w); d && d->isVisible() && d->windowTitle() == QStringLiteral("Impression du rapport"))
        return d;
    return nullptr;
  }

  // The updates expected for a print of count sheets, each paired with the total: Sheets(3) gives
  // (1,3), (2,3), (3,3).
  static std::vector<std::pair<int, int>> Sheets(int count) {
    std::vector<std::pair<int, int>> out;
    for (int k = 1; k <= count; ++k) out.emplace_back(k, count);
    return out;
  }
};

TEST_F(PrintProgressTest, TellsEachSheetInTurnAndEnds) {
  // Three pages and two copies make six sheets, each reported once as k of 6; the progress opens
  // once and is closed again.
  report.pages.resize(3);
  auto f = Open();
  const std::string pdf = dir.File("copies.pdf");
  PrintTo(pdf, 2);
  f->Button(fr::pbPrint)->click();
  EXPECT_EQ(reports.printProgressOpened, 1);
  EXPECT_EQ(reports.printProgressOpen, 0);
  EXPECT_EQ(reports.printUpdates, Sheets(6));
  EXPECT_EQ(PdfPages(pdf), 6);
  // A print cancelled in its dialog opens no progress window.
  reports.onPrint = nullptr;
  f->Button(fr::pbPrint)->click();
  EXPECT_EQ(reports.printProgressOpened, 1);
  EXPECT_TRUE(dialogs.messages.empty());
}

// Cancelled at the first, a middle and the last sheet, over a file that
// held an earlier print: no sheet after it is asked for, no file is left,
// nothing is said.
TEST_F(PrintProgressTest, CancelStopsThePrintAndLeavesNoFile) {
  auto f = Open();
  for (int at : {0, 40, kPages - 1}) {
    const std::string name = "annule" + std::to_string(at) + ".pdf";
    dir.Write(name, "%PDF-1.4 ancien tirage");
    PrintTo(dir.File(name));
    reports.printUpdates.clear();
    // cancelPrintAtUpdate counts from 0, so cancelling at update at leaves at + 1 updates, the
    // cancelled sheet's update being the last. The earlier file written with dir.Write is removed
    // as well.
    reports.cancelPrintAtUpdate = at;
    f->Button(fr::pbPrint)->click();
    EXPECT_EQ(reports.printUpdates.size(), static_cast<size_t>(at + 1)) << at;
    EXPECT_EQ(reports.printProgressOpen, 0) << at;
    EXPECT_FALSE(dir.Exists(name)) << at;
  }
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
  // The next print goes to its end.
  reports.cancelPrintAtUpdate = -1;
  reports.printUpdates.clear();
  PrintTo(dir.File("entier.pdf"));
  f->Button(fr::pbPrint)->click();
  EXPECT_EQ(reports.printUpdates, Sheets(kPages));
  EXPECT_EQ(PdfPages(dir.File("entier.pdf")), kPages);
}

// On a device the engine leaves in place (a PDF writer), a cancelled print
// holds the sheets before the cancel and none after.
TEST_F(PrintProgressTest, CancelledPaintingStopsBeforeTheSheet) {
  const std::string pdf = dir.File("ecrit.pdf");
  std::vector<int> told;
  bool finished = true;
  {
    // PaintPages is called directly on a QPdfWriter. The enclosing block destroys the writer, so
    // the file is finished before it is read.
    QPdfWriter writer(QString::fromStdString(pdf));
    fr::PrintOptions o;
    o.from = 11;
    o.to = 20;
    // Sheets are numbered from 1 within the range 11 to 20, so count is 10. Refusing sheet 4 keeps
    // sheets 1 to 3, which are pages 11, 12 and 13.
    finished = fr::PaintPages(writer, report, o, [&](int sheet, int count) {
      told.push_back(sheet);
      EXPECT_EQ(count, 10);
      return sheet != 4;
    });
  }
  EXPECT_FALSE(finished);
  EXPECT_EQ(told, (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(PdfPages(pdf), 3);
  const QString text = PdfText(pdf);
  EXPECT_TRUE(text.contains(QStringLiteral("Page 13"))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("Page 14"))) << text.toStdString();
}

// The engine's own window, at 3 ms a sheet: a few sheets print without it;
// a long print brings it up after its delay, modal over the preview, telling
// the sheet, while the window messages run.
TEST_F(PrintProgressTest, WindowShowsOnlyForALongPrintAndKeepsTheProgramAnswering) {
  // Uses the engine's own progress window. At the first sheet where the window shows, the update
  // callback notes its label, its bar and its modality.
  reports.realPrintWindow = true;
  int firstShown = 0;
  QString label;
  int barValue = -1, barMax = -1;
  bool modalOverPreview = false;
  std::unique_ptr<fr::TfrPreviewForm> f;
  reports.onPrintUpdate = [&](int sheet, int) {
    QDialog* w = ShownPrintWindow();
    if (!w || firstShown) return;
    firstShown = sheet;
    if (auto* l = w->findChild<QLabel*>()) label = l->text();
    if (auto* b = w->findChild<QProgressBar*>()) {
      barValue = b->value();
      barMax = b->maximum();
    }
    modalOverPreview = QApplication::activeModalWidget() == w && w->parentWidget() == f.get() &&
                       w->windowModality() == Qt::ApplicationModal;
  };

  // A three-page print ends before the window's delay, so the window never shows.
  report.pages.resize(3);
  f = Open();
  PrintTo(dir.File("court.pdf"));
  f->Button(fr::pbPrint)->click();
  EXPECT_EQ(firstShown, 0);
  EXPECT_EQ(PdfPages(dir.File("court.pdf")), 3);

  // The form is destroyed, and SetUp rebuilds the 150-page report, since report.pages was cut to 3
  // above.
  f.reset();
  SetUp();
  f = Open();
  reports.printTimeMs = 0;
  int ranAt = 0;
  // This zero-delay timer runs only when events are processed. It must run at the same sheet where
  // the window first shows, which shows that the event loop turns during the print.
  QTimer::singleShot(0, [&] { ranAt = static_cast<int>(reports.printUpdates.size()); });
  PrintTo(dir.File("long.pdf"));
  reports.printUpdates.clear();
  f->Button(fr::pbPrint)->click();
  // Not before 300 ms, that is 100 sheets.
  EXPECT_GT(firstShown, 100);
  EXPECT_LT(firstShown, kPages);
  EXPECT_EQ(label, QStringLiteral("Impression de la page %1 sur %2\u2026").arg(firstShown).arg(kPages));
  // The bar counts finished sheets, one behind the sheet being printed.
  EXPECT_EQ(barValue, firstShown - 1);
  EXPECT_EQ(barMax, kPages);
  EXPECT_TRUE(modalOverPreview);
  EXPECT_EQ(ranAt, firstShown);
  // After the print the window is gone, and the file holds all 150 pages.
  EXPECT_EQ(ShownPrintWindow(), nullptr);
  EXPECT_EQ(PdfPages(dir.File("long.pdf")), kPages);
  EXPECT_TRUE(dialogs.messages.empty());
}

// "Annuler" in the engine's window stops the print at the next sheet.
TEST_F(PrintProgressTest, WindowsCancelButtonStopsThePrint) {
  reports.realPrintWindow = true;
  auto f = Open();
  int clickedAt = 0;
  // Clicks Annuler the first time the window is seen; clickedAt keeps it from being clicked again.
  reports.onPrintUpdate = [&](int sheet, int) {
    QDialog* w = ShownPrintWindow();
    if (!w || clickedAt) return;
    for (QPushButton* b : w->findChildren<QPushButton*>())
      if (b->text() == QStringLiteral("Annuler")) {
        clickedAt = sheet;
        b->click();
      }
  };
  PrintTo(dir.File("annule.pdf"));
  f->Button(fr::pbPrint)->click();
  ASSERT_GT(clickedAt, 0);
  // One more update is asked for after the click, then the print stops; the window closes and the
  // unfinished file is removed.
  EXPECT_EQ(reports.printUpdates.size(), static_cast<size_t>(clickedAt + 1));
  EXPECT_EQ(ShownPrintWindow(), nullptr);
  EXPECT_FALSE(dir.Exists("annule.pdf"));
  EXPECT_TRUE(dialogs.messages.empty());
}

TEST_F(PreviewTest, ExitClosesThePreview) {
  auto f = Open();
  // Fermer hides the form and ends it as Rejected.
  f->Button(fr::pbExit)->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->result(), QDialog::Rejected);
}

}  // namespace
