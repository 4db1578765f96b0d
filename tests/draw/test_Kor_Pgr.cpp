// Program start, the main window's layout, its sizing and its shut-down.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QApplication>
#include <QEventLoop>
#include <QMenuBar>
#include <QTimer>

#include "Kor_dec.h"
#include "platform/rtl/ansi.h"
#include "platform/rtl/random.h"
#include "platform/rtl/sysutils.h"
#include "support/main_window_fixture.h"

namespace {

using rtl::FromAnsi;

// With no korvane.QMX in the folder, start-up shows exactly one error box, yet the window still
// ends up fully built: title, program folder, an empty 50-row grid and an empty team list.
TEST_F(MainWindowTest, FirstStartInAnEmptyFolder) {
  Start();
  ASSERT_EQ(dialogs.messages.size(), 1u);
  const auto& box = dialogs.messages[0];
  EXPECT_EQ(box.title, "Korvane");
  EXPECT_EQ(box.text, "Impossible d'ouvrir le fichier " + dir.File("korvane.QMX") + ".");
  EXPECT_EQ(box.icon, vcl::MsgIcon::Error);
  EXPECT_EQ(box.buttons, vcl::MsgButtons::Ok);

  EXPECT_EQ(window->windowTitle(), FromAnsi("Korvane au sort int\xE9gral version 2.22.02"));
  EXPECT_EQ(RepProg, dir.Path());
  // An empty start gives the header row plus 49 blank rows, which the loop below checks column 0
  // of.
  EXPECT_EQ(Grid()->RowCount(), 50);
  EXPECT_EQ(Grid()->ColCount(), 3);
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
  EXPECT_EQ(Grid()->Cells(1, 0), "Equipe visiteuse");
  EXPECT_EQ(Grid()->Cells(2, 0), "");
  for (int r = 1; r < 50; ++r) EXPECT_EQ(Grid()->Cells(0, r), "");
  // The steps after a failing one still ran.
  ASSERT_NE(ListeEquipes, nullptr);
  EXPECT_EQ(ListeEquipes->Count(), 0);
  EXPECT_FALSE(window->Orvane2Enabled());
  // A failed read must not create the file as a side effect.
  EXPECT_FALSE(dir.Exists("korvane.QMX"));
}

TEST_F(MainWindowTest, StartShowsThePreviousDraw) {
  dir.Write("korvane.QMX", "Rouen;Caen;001;\r\nBrest;;002;\r\n");
  Start();
  EXPECT_TRUE(dialogs.messages.empty());
  // The file's two lines plus the header give 3 rows; row 2 holds the second line "Brest;;002;".
  EXPECT_EQ(Grid()->RowCount(), 3);
  EXPECT_EQ(Grid()->Cells(0, 2), "Brest");
  // The empty visitor field in "Brest;;002;" shows as "0", not as an empty cell.
  EXPECT_EQ(Grid()->Cells(1, 2), "0");
  EXPECT_EQ(Grid()->Cells(2, 2), "002");
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
  EXPECT_FALSE(window->Orvane2Enabled());
}

TEST_F(MainWindowTest, LongPreviousDrawIsReadOnceAtStart) {
  // Long enough to be read while the window is built. The file is read at
  // start-up once: a later reading reads it anew, and a window started
  // afterwards shows it as it is then.
  std::string draw;
  // 60000 lines of about 20 bytes each; the assertion below makes sure the whole exceeds 1 MiB
  // (1,048,576 bytes).
  for (int i = 1; i <= 60000; ++i) draw += "Rouen " + std::to_string(i) + ";Caen;" + std::to_string(i) + ";\r\n";
  ASSERT_GT(draw.size(), size_t{1} << 20);
  dir.Write("korvane.QMX", draw);
  Start();
  EXPECT_TRUE(dialogs.messages.empty());
  // 60000 data rows plus the header give 60001.
  ASSERT_EQ(Grid()->RowCount(), 60001);
  EXPECT_EQ(Grid()->Cells(0, 60000), "Rouen 60000");
  dir.Write("korvane.QMX", "Lyon;Nantes;001;\r\n");
  // Reloading reads the rewritten one-line file, so the count drops to header plus one row.
  ChargeQMX();
  EXPECT_EQ(Grid()->RowCount(), 2);
  EXPECT_EQ(Grid()->Cells(0, 1), "Lyon");
  dir.Write("korvane.QMX", "Metz;Nancy;001;\r\nSedan;Reims;002;\r\nTroyes;;003;\r\n" + draw);
  window.reset();
  Start();
  // A freshly started window sees the 3 new lines plus the 60000 old ones plus the header: 60004,
  // with "Troyes" on row 3.
  EXPECT_EQ(Grid()->RowCount(), 60004);
  EXPECT_EQ(Grid()->Cells(0, 3), "Troyes");
}

TEST_F(MainWindowTest, MenuAsDeclared) {
  Start();
  struct Item {
    QString caption;
    bool enabled;
  };
  // Turns a menu's actions into (caption, enabled) pairs, writing separators as "-", so whole
  // menus compare in one assertion.
  auto items = [](const QList<QAction*>& actions) {
    std::vector<std::pair<QString, bool>> out;
    for (QAction* a : actions) out.emplace_back(a->isSeparator() ? QStringLiteral("-") : a->text(), a->isEnabled());
    return out;
  };
  using L = std::vector<std::pair<QString, bool>>;
  EXPECT_EQ(items(window->MainMenu1->actions()),
            (L{{"Nouveau Korvane", true}, {"Impression", true}, {"Aides", true}, {"Quitter", true}}));
  EXPECT_EQ(items(window->NouveauKorvane1->actions()),
            (L{{"Chargement", true}, {FromAnsi("Korvane au sort int\xE9gral"), false}, {"-", true}, {"Aide", true}}));
  EXPECT_EQ(items(window->orvane2->actions()),
            (L{{FromAnsi("Matchs avec rep\xEA" "chages"), true}, {FromAnsi("Martchs sans rep\xEA" "chage"), true}}));
  EXPECT_EQ(items(window->Aides1->actions()), (L{{"A propos", true},
                                                  {FromAnsi("Aide g\xE9n\xE9rale"), true},
                                                  {FromAnsi("Ne pas v\xE9rifier la mise \xE0 jour"), true}}));
  // "Impression" and "Quitter" act from the menu bar itself.
  EXPECT_EQ(window->orvane1->menu(), nullptr);
  EXPECT_EQ(window->Quitter1->menu(), nullptr);
  EXPECT_FALSE(window->Nepasvrifierlamisejour1->isChecked());
  // The separator in the first submenu keeps its declared object name.
  EXPECT_EQ(window->N1->objectName(), "N1");
}

TEST_F(MainWindowTest, GridAsDeclared) {
  Start();
  vcl::TStringGrid* g = Grid();
  EXPECT_EQ(g->font().family(), "Times New Roman");
  EXPECT_EQ(g->font().pointSize(), 16);
  EXPECT_EQ(g->editTriggers(), QAbstractItemView::NoEditTriggers);
  EXPECT_EQ(g->selectionMode(), QAbstractItemView::ContiguousSelection);
  EXPECT_TRUE(g->showGrid());
  // Zero margins let the grid fill the central widget edge to edge.
  EXPECT_EQ(window->centralWidget()->layout()->contentsMargins(), QMargins());
}

TEST_F(MainWindowTest, ShownWithAnOuterSizeOf500AndColumnsOf210) {
  Start();
  window->show();
  QApplication::processEvents();
  // The size checked is the outer frame, title bar and borders included, not the client area.
  EXPECT_EQ(window->frameGeometry().size(), QSize(500, 500));
  EXPECT_EQ(Grid()->ColWidths(0), 210);
  EXPECT_EQ(Grid()->ColWidths(2), 40);
}

TEST_F(MainWindowTest, ResizeSizesColumnsFromTheOuterWidth) {
  Start();
  window->show();
  // 500 and 501 both give 210, so a one-pixel change in outer width can leave the columns
  // unchanged; 640 gives 280. The third column stays 40 in every case.
  for (const auto& [width, col] : {std::pair{500, 210}, {501, 210}, {640, 280}}) {
    // The frame's extra width is measured each time, so that resizing the client area lands on the
    // wanted outer width.
    const int frame = window->frameGeometry().width() - window->width();
    window->resize(width - frame, 500);
    QApplication::processEvents();
    ASSERT_EQ(window->frameGeometry().width(), width);
    EXPECT_EQ(Grid()->ColWidths(0), col) << width;
    EXPECT_EQ(Grid()->ColWidths(1), col) << width;
    EXPECT_EQ(Grid()->ColWidths(2), 40) << width;
    for (int r : {0, 1, 49}) EXPECT_EQ(Grid()->RowHeights(r), 30) << width;
  }
}

TEST_F(MainWindowTest, QuitAndCloseEndTheProgramAndWriteNothing) {
  dir.Write("korvane.QMX", "A;B;001;\r\n");
  // The modification time taken here is compared after shut-down to show that the draw file was
  // not rewritten.
  struct stat before {};
  ASSERT_EQ(stat(dir.File("korvane.QMX").c_str(), &before), 0);
  Start();
  window->Quitter1->trigger();
  EXPECT_TRUE(vcl::Application->Terminated());
  // Clearing the flag lets the close below be checked on its own.
  vcl::Application->ResetTerminated();
  window->close();
  EXPECT_TRUE(vcl::Application->Terminated());
  window.reset();
  // Destroying the window also clears the global team list.
  EXPECT_EQ(ListeEquipes, nullptr);
  struct stat after {};
  ASSERT_EQ(stat(dir.File("korvane.QMX").c_str(), &after), 0);
  EXPECT_EQ(before.st_mtim.tv_sec, after.st_mtim.tv_sec);
  EXPECT_EQ(before.st_mtim.tv_nsec, after.st_mtim.tv_nsec);
  // Shut-down writes no settings file either.
  EXPECT_FALSE(dir.Exists("Korvane.ini"));
}

// The generator is seeded at start-up from the time of day in milliseconds
// (UTC): a start at the same moment draws the same, a start a millisecond
// later draws differently, whatever state the generator was in before.
TEST_F(MainWindowTest, StartSeedsTheGeneratorFromTheTimeOfDay) {
  auto drawStartedAt = [&](const QTime& t) {
    window.reset();
    clock.Set(QDateTime(QDate(2026, 12, 14), t, Qt::UTC));
    // Seeding with 1 before each start shows that start-up reseeds, whatever state the generator
    // was in.
    rtl::RandomGenerator().seed(1u);
    Start();
    for (int i = 1; i <= 8; ++i) ListeEquipes->Add("Equipe " + std::to_string(i));
    // A draw of 8 teams without repechage fills rows 1 to 4 with home and visitor pairs, which the
    // loop below collects.
    window->orvane2Click(window->Martchssansrepchage1);
    std::vector<std::string> cells;
    for (int r = 1; r <= 4; ++r)
      for (int c = 0; c <= 1; ++c) cells.push_back(Grid()->Cells(c, r));
    return cells;
  };
  const auto first = drawStartedAt(QTime(9, 30, 0, 0));
  // 9:30:00 is 34,200,000 ms; the expected reading adds 8 × 1987 = 15,896, giving 34,215,896.
  EXPECT_EQ(rtl::TimeOfDayMs(), (9 * 3600 + 30 * 60) * 1000u + 8 * 1987u);
  EXPECT_EQ(drawStartedAt(QTime(9, 30, 0, 0)), first);
  EXPECT_NE(drawStartedAt(QTime(9, 30, 0, 1)), first);
  EXPECT_NE(drawStartedAt(QTime(17, 5, 42, 250)), first);
}

TEST_F(MainWindowTest, ErrorInAHandlerShowsTheStandardBoxAndTheProgramGoesOn) {
  Start();
  dialogs.messages.clear();
  // Each handler's exception is caught and shown as one box, so the second Run still happens.
  vcl::Application->Run([] { throw rtl::EStringListError(3); });
  vcl::Application->Run([] { throw rtl::EFOpenError("/tmp/x"); });
  ASSERT_EQ(dialogs.messages.size(), 2u);
  EXPECT_EQ(dialogs.messages[1].text, "Impossible d'ouvrir le fichier /tmp/x.");
  // The first box comes from the first handler, with list index 3 shown in parentheses.
  EXPECT_EQ(dialogs.messages[0].text, "Indice de liste hors limites (3)");
  EXPECT_EQ(dialogs.messages[0].title, "Korvane");
}

}  // namespace

namespace {

// A quit asked for inside a command ends the program only once that command
// has returned: what the command still shows (a box, say) waits for the user.
TEST(Application, QuitWaitsForTheRunningCommand) {
  bool nestedLoopRan = false;
  // Posting the command through the event loop makes it run inside Exec, as a real command would.
  QTimer::singleShot(0, [&] {
    vcl::Application->Run([&] {
      vcl::Application->Terminate();
      QEventLoop loop;
      // This nested loop runs after Terminate has been called; the nested-loop flag proves the
      // quit did not cut it short.
      QTimer::singleShot(1, &loop, [&] {
        nestedLoopRan = true;
        loop.quit();
      });
      loop.exec();
    });
  });
  vcl::Application->Exec();
  EXPECT_TRUE(nestedLoopRan);
  EXPECT_TRUE(vcl::Application->Terminated());
  // The flag is cleared so that later tests start from a running application.
  vcl::Application->ResetTerminated();
}

}  // namespace
