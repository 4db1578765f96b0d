// The preview window: its seven buttons, zoom, saving and loading prepared
// reports, finding a text, help, printing, leaving.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QDialogButtonBox>
#include <QLineEdit>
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
      p.items.push_back(item);
      y += 10;
    }
    r.pages.push_back(p);
  }
  return r;
}

class PreviewTest : public ::testing::Test {
 protected:
  // A preview shown (not modally) at a given size.
  std::unique_ptr<fr::TfrPreviewForm> Open(fr::TfrPreviewButtons buttons = fr::pbAll,
                                           fr::TfrPreviewZoom zoom = fr::pzDefault) {
    auto f = std::make_unique<fr::TfrPreviewForm>(report, buttons, zoom);
    f->resize(800, 600);
    f->show();
    QApplication::processEvents();
    return f;
  }

  TempDir dir;
  ScriptedDialogs dialogs;
  ScriptedReportDialogs reports;
  fr::TfrPreparedReport report = MakeReport({{"Rouen", "Caen", "Lyon"}, {"Rouen-Sud", "Brest"}, {"Nice"}});
};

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
  EXPECT_NEAR(f->ZoomFactor() * pageWidth, viewport - 32, 2);
  QStringList choices;
  for (QAction* a : f->ZoomMenu()->actions())
    if (!a->isSeparator()) choices << a->text();
  EXPECT_EQ(choices.size(), 7);
  for (QAction* a : f->ZoomMenu()->actions())
    if (a->text().startsWith(QStringLiteral("100"))) a->trigger();
  EXPECT_DOUBLE_EQ(f->ZoomFactor(), 1.0);
  EXPECT_TRUE(f->StatusText().contains(QStringLiteral("Zoom 100")));
  f->SetZoomWholePage();
  const double pageHeight = 297 * scroll->viewport()->logicalDpiY() / 25.4;
  EXPECT_LE(f->ZoomFactor() * pageHeight, scroll->viewport()->height() - 32 + 1);
  f->SetZoomPercent(200);
  f->resize(1000, 700);
  QApplication::processEvents();
  EXPECT_DOUBLE_EQ(f->ZoomFactor(), 2.0);
}

TEST_F(PreviewTest, SavedPagesLoadBackTheSame) {
  const fr::TfrPreparedReport original = report;
  auto f = Open();
  reports.saveAnswers = {""};  // cancelled
  f->SaveClick();
  reports.saveAnswers = {dir.File("tirage.prp")};
  f->SaveClick();
  ASSERT_EQ(reports.saveRequests.size(), 2u);
  EXPECT_EQ(reports.saveRequests[1].filter, "Rapports pr\xE9par\xE9s (*.prp)");
  ASSERT_TRUE(dir.Exists("tirage.prp"));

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
  dir.Write("faux.prp", "<report version=\"1\"/>");
  reports.openAnswers = {dir.File("faux.prp")};
  f->LoadClick();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Erreur");
  EXPECT_EQ(dialogs.messages[0].text.rfind("Le fichier \xAB\xA0" + dir.File("faux.prp") + "\xA0\xBB ne peut pas \xEAtre affich\xE9 :\n", 0), 0u)
      << dialogs.messages[0].text;
  EXPECT_EQ(report.pages, original.pages);

  // A file that can't be opened: the standard error box, through the button.
  reports.openAnswers = {dir.File("absent.prp")};
  f->Button(fr::pbLoad)->click();
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "Impossible d'ouvrir le fichier " + dir.File("absent.prp") + ".");
  EXPECT_EQ(report.pages, original.pages);
}

TEST_F(PreviewTest, FindShowsEachHitInTurn) {
  auto f = Open();
  f->SetZoomPercent(100);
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
  EXPECT_EQ(reports.findPrompts, (std::vector<std::string>{"", "rouen", "rouen", "rouen"}));
  EXPECT_TRUE(dialogs.messages.empty());

  reports.findAnswers = {"Vannes"};
  f->FindClick();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Rechercher");
  EXPECT_EQ(dialogs.messages[0].text, "Le texte \xAB\xA0Vannes\xA0\xBB ne figure pas dans le rapport.");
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
  for (const char* b : {"Zoom :", "Ouvrir :", "Enregistrer :", "Imprimer :", "Rechercher :", "Aide :", "Fermer :"})
    EXPECT_NE(dialogs.messages[0].text.find(b), std::string::npos) << b;
}

TEST_F(PreviewTest, PrintGoesThroughThePrintDialog) {
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
  auto f = Open();
  const std::string pdf = dir.File("sortie.pdf");
  f->Button(fr::pbPrint)->click();  // cancelled
  EXPECT_FALSE(dir.Exists("sortie.pdf"));
  ASSERT_EQ(reports.printPageCounts, std::vector<int>{3});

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
  const QString text = PdfText(pdf);
  EXPECT_TRUE(PdfInfo(pdf).contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));
  EXPECT_TRUE(text.contains(QStringLiteral("Brest")));
  EXPECT_FALSE(text.contains(QStringLiteral("Caen")));
  EXPECT_TRUE(dialogs.messages.empty());
}

// The pages of a PDF file of the three-page report, in their order: 1 for
// the page that holds "Caen", 2 for "Brest", 3 for "Nice", 0 for another.
std::vector<int> PrintedPages(const std::string& pdf) {
  QStringList sheets = PdfText(pdf).split(QLatin1Char('\f'));
  if (!sheets.isEmpty() && sheets.last().trimmed().isEmpty()) sheets.removeLast();
  std::vector<int> out;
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
    return fr::QtReportDialogs().PrintDialog(printer, pageCount, f.get());
  };
  f->Button(fr::pbPrint)->click();
  ASSERT_TRUE(driven);
  EXPECT_FALSE(offersPaper);  // every page prints on paper of its own size
  EXPECT_EQ(PrintedPages(pdf), (std::vector<int>{3, 3, 2, 2, 1, 1}));
  EXPECT_TRUE(dialogs.messages.empty()) << dialogs.messages[0].text;
}

TEST_F(PreviewTest, LandscapePagesPrintOnLandscapePaper) {
  if (!HavePdfTools()) GTEST_SKIP() << "pdftotext and pdfinfo (poppler-utils) are needed";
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
    report.pages.assign(kPages, fr::PreparedPage{});
    for (int k = 0; k < kPages; ++k) {
      fr::PreparedText t;
      t.rect = QRectF(20, 20, 120, 8);
      t.text = "Page " + std::to_string(k + 1);
      report.pages[static_cast<size_t>(k)].items.push_back(t);
    }
    fr::PreparedText red;
    red.rect = QRectF(0, 0, 210, 297);
    red.style.hasFill = true;
    red.style.fill = qRgb(255, 0, 0);
    report.pages.back().items.insert(report.pages.back().items.begin(), red);
  }

  // Whether the view shows some of the last page.
  static bool LastPageInView(fr::TfrPreviewForm& f) {
    const QImage shot = f.PageArea()->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < shot.height(); y += 2)
      for (int x = 0; x < shot.width(); x += 2)
        if (shot.pixel(x, y) == qRgb(255, 0, 0)) return true;
    return false;
  }

  static void Key(fr::TfrPreviewForm& f, int key) {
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
  f->SetZoomPercent(100);
  EXPECT_NEAR(f->CurrentPage(), 30000, 1);
}

TEST_F(LongPreviewTest, LastPageReachedByFindAtEveryZoom) {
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

TEST_F(PreviewTest, ExitClosesThePreview) {
  auto f = Open();
  f->Button(fr::pbExit)->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->result(), QDialog::Rejected);
}

}  // namespace
