// The preview window: its seven buttons, zoom, saving and loading prepared
// reports, finding a text, help, printing, leaving.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QMenu>
#include <QRegularExpression>
#include <QScrollArea>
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
  auto* scroll = f->findChild<QScrollArea*>();
  const int viewport = scroll->viewport()->width();
  const double pageWidth = 210 * scroll->widget()->logicalDpiX() / 25.4;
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
  const double pageHeight = 297 * scroll->widget()->logicalDpiY() / 25.4;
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

TEST_F(PreviewTest, ExitClosesThePreview) {
  auto f = Open();
  f->Button(fr::pbExit)->click();
  EXPECT_FALSE(f->isVisible());
  EXPECT_EQ(f->result(), QDialog::Rejected);
}

}  // namespace
