// The real program on a real X display, driven by real X input: what the
// offscreen tests can't see (the window manager's frame and close button,
// input that waits during a pause, menus that the desktop opens, modal
// windows).
#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QPainter>
#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "x11/x11_session.h"

namespace {

using x11::Display;
using x11::Program;
using x11::Rect;
using x11::WaitFirst;
using x11::WaitUntil;

constexpr char kMainWindow[] = "^Korvane au sort";
constexpr char kAboutWindow[] = "^A propos Korvane";

// A pixel of the screen as red, green and blue.
bool IsRed(QRgb p) { return qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60; }

class Desktop : public ::testing::Test {
 protected:
  // Starts the display (with openbox when `framed`) and the program, with a
  // previous draw and a settings file that skips the new-version check, so
  // that no box comes at start-up.
  void StartProgram(bool framed, const std::string& windowRules = {}) {
    display.Start(framed, windowRules);
    if (HasFatalFailure()) return;
    std::string draw;
    for (int i = 1; i <= 40; ++i) draw += "A" + std::to_string(i) + ";B" + std::to_string(i) + ";00" + std::to_string(i) + ";\r\n";
    program.dir.Write("korvane.QMX", draw);
    program.dir.Write("Korvane.ini", "[MiseAjour]\r\nNoValide=1\r\nDate=" +
                                         QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString() +
                                         "\r\n");
    // Both files a day old, so that any write shows.
    const QDateTime old = QDateTime::currentDateTime().addDays(-1);
    for (const char* f : {"korvane.QMX", "Korvane.ini"}) {
      QFile file(QString::fromStdString(program.dir.File(f)));
      file.open(QIODevice::ReadWrite);
      file.setFileTime(old, QFileDevice::FileModificationTime);
    }
    program.Start(display);
    if (HasFatalFailure()) return;
    const auto w = display.WaitWindow(QString::fromLatin1(kMainWindow));
    ASSERT_TRUE(w) << "the main window never showed";
    main = *w;
    // Ready once the menu bar shows its four items.
    ASSERT_TRUE(WaitUntil([&] { return display.MenuBarItems(main).size() == 4; }, 20000, 200));
    menu = display.MenuBarItems(main);
    menuAt = display.Geometry(main).value_or(Rect{});
  }

  // The program's windows that are on screen besides the ones known.
  std::vector<unsigned long> Others(const std::vector<unsigned long>& known) const {
    std::vector<unsigned long> out;
    for (unsigned long id : display.ProgramWindows())
      if (std::find(known.begin(), known.end(), id) == known.end()) out.push_back(id);
    return out;
  }
  // Clicks a menu of the menu bar and waits for its drop-down; returns it.
  std::optional<unsigned long> OpenMenu(int item, const std::vector<unsigned long>& known) {
    // Where the items stand now, when the window has moved or been resized
    // since they were found (the bar drawn anew only since): the same four
    // items seen twice.
    const auto at = display.Geometry(main);
    if (at && (at->x != menuAt.x || at->y != menuAt.y || at->w != menuAt.w)) {
      std::vector<QPoint> now;
      const bool settled = WaitUntil(
          [&] {
            std::vector<QPoint> again = display.MenuBarItems(main);
            const bool same = again.size() == 4 && again == now;
            now = std::move(again);
            return same;
          },
          20000, 100);
      EXPECT_TRUE(settled) << "the menu bar's items were not found";
      if (settled) {
        menu = now;
        menuAt = *at;
      }
    }
    display.Click(menu[static_cast<size_t>(item)].x(), menu[static_cast<size_t>(item)].y());
    return WaitFirst([&] { return Others(known); }, 20000, 50);
  }
  // Proves that the program has handled every input given before: a menu
  // of the menu bar opened by a click and closed by Escape. The windows in
  // `known` are the program's windows on screen besides the drop-down.
  void RoundTrip(const std::vector<unsigned long>& known) {
    const auto popup = OpenMenu(2, known);
    ASSERT_TRUE(popup) << "the program took no input";
    display.Keys({"Escape"});
    ASSERT_TRUE(WaitUntil([&] { return !display.Viewable(*popup); }, 20000)) << "the menu did not close";
  }
  // Opens the about window through "Aides" > "A propos"; `moveAside` puts
  // it beside the main window, so that neither hides the other.
  unsigned long OpenAbout(bool moveAside = true) {
    EXPECT_TRUE(OpenMenu(2, {main}));
    display.Keys({"Down", "Return"});
    const auto about = display.WaitWindow(QString::fromLatin1(kAboutWindow));
    EXPECT_TRUE(about);
    if (!about || !moveAside) return about.value_or(0);
    display.Tool("xdotool", {"windowmove", QString::number(*about), "920", "60"});
    EXPECT_TRUE(WaitUntil([&] { return display.Geometry(*about).value_or(Rect{}).x >= 920; }, 20000));
    return *about;
  }
  // Opens the about window and clicks "Historique" for real. Returns once
  // the history's panel covers the window.
  void StartHistory(unsigned long& about, Rect& client) {
    about = OpenAbout();
    ASSERT_NE(about, 0u);
    const auto g = display.Geometry(about);
    ASSERT_TRUE(g);
    client = *g;
    display.Click(client.x + 261, client.y + 68);  // "Historique"
    ASSERT_TRUE(WaitUntil([&] { return Seen(about) != Picture::Red; }, 30000, 100));
  }

  // What the about window shows, as far as the history goes. The history's
  // lines come up from the bottom of the panel's picture one pixel per
  // frame: a run starts with the picture's upper half blank and ends with
  // its lower part blank under the last lines.
  enum class Picture {
    Gone,    // the window is not on screen
    Red,     // no panel: the window's red background shows
    Blank,   // the panel with a white picture (between two frames)
    Start,   // lines in the lower half only: the first frames of a run
    Middle,  // lines in both halves
    End,     // lines in the upper part only: the last frames and the hold
  };
  Picture Seen(unsigned long about) const {
    const auto g = display.Geometry(about);
    if (!g || !display.Viewable(about)) return Picture::Gone;
    const QImage img = display.Shot();
    // Gone while the picture was taken: what it shows there is no longer the window.
    if (!display.Viewable(about)) return Picture::Gone;
    if (IsRed(img.pixel(g->x + 4, g->y + 100))) return Picture::Red;
    // The picture stands 8 pixels inside the panel's bevels, 307 x 168.
    auto ink = [&](int top, int bottom) {
      for (int y = g->y + 8 + top; y < g->y + 8 + bottom; ++y)
        for (int x = g->x + 10; x < g->x + 8 + 300; ++x)
          if (qGray(img.pixel(x, y)) < 200) return true;
      return false;
    };
    const bool upper = ink(0, 84), lower = ink(100, 166);
    if (!upper && !lower) return Picture::Blank;
    if (!upper) return Picture::Start;
    return lower ? Picture::Middle : Picture::End;
  }

  Display display;
  Program program;
  unsigned long main = 0;
  std::vector<QPoint> menu;
  Rect menuAt;  // the main window's place and size when `menu` was found
};

// ---------------------------------------------------------------------------
// Ending the program

struct EndCase {
  const char* name;
  bool framed;
};

void PrintTo(const EndCase& c, std::ostream* os) { *os << c.name; }

class EndTheProgram : public Desktop, public ::testing::WithParamInterface<EndCase> {};

TEST_P(EndTheProgram, EndsWithCodeZeroAndWritesNothing) {
  KORVANE_NEEDS_XVFB();
  StartProgram(GetParam().framed);
  if (HasFatalFailure()) return;
  const long long qmx = program.Mtime("korvane.QMX");
  const long long ini = program.Mtime("Korvane.ini");
  if (GetParam().framed) {
    // The close button at the right end of the title bar.
    const auto g = display.Geometry(main);
    const x11::Extents e = display.FrameExtents(main);
    ASSERT_TRUE(g);
    ASSERT_GT(e.top, 0) << "openbox drew no title bar";
    display.Click(g->Right() + e.right - 12, g->y - e.top / 2);
  } else {
    // "Quitter" acts from the menu bar itself.
    display.Click(menu[3].x(), menu[3].y());
  }
  int code = -1;
  ASSERT_TRUE(program.WaitEnd(30000, &code)) << "the program did not end";
  EXPECT_EQ(code, 0);
  EXPECT_EQ(program.Mtime("korvane.QMX"), qmx);
  EXPECT_EQ(program.Mtime("Korvane.ini"), ini);
  EXPECT_FALSE(program.dir.Exists("opened.txt"));
}

INSTANTIATE_TEST_SUITE_P(CloseButtonAndQuitter, EndTheProgram,
                         ::testing::Values(EndCase{"CloseButton", true}, EndCase{"Quitter", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Input during the history animation

TEST_F(Desktop, HistoryHandlesKeysAndCommandsAsItPlays) {
  KORVANE_NEEDS_XVFB();
  StartProgram(true);
  if (HasFatalFailure()) return;
  unsigned long about = 0;
  Rect g;
  StartHistory(about, g);
  if (HasFatalFailure()) return;

  // A second start from the keyboard (the button keeps the focus under the
  // panel) is refused at once, not replayed after the first run.
  display.Keys({"space"});
  // A help command of the main window runs now, while the history plays,
  // not once it has ended.
  ASSERT_TRUE(OpenMenu(2, {main, about}));
  display.Keys({"Down", "Down", "Return"});
  ASSERT_TRUE(WaitUntil([&] { return !program.Opened().empty(); }, 20000));
  const Picture during = Seen(about);
  EXPECT_TRUE(during == Picture::Start || during == Picture::Middle || during == Picture::Blank)
      << "the help document opened only once the history had come to its end";
  EXPECT_NE(program.Opened().find("/Korvane.pdf"), std::string::npos) << program.Opened();

  // One run: its picture only moves on, start, middle, end, then the panel
  // goes. A second run would start again from a blank upper half (seen
  // twice in a row, so that no single unlucky picture counts).
  bool pastStart = false;
  int startsAgain = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Picture p = Seen(about);
        if (p == Picture::Middle || p == Picture::End) pastStart = true;
        if (p == Picture::Start && pastStart) ++startsAgain;
        else if (p != Picture::Blank) startsAgain = 0;
        return p == Picture::Red || startsAgain >= 2;
      },
      180000, 200))
      << "the history never ended";
  EXPECT_TRUE(pastStart);
  EXPECT_LT(startsAgain, 2) << "the history played twice";
  // Input given after the end finds the panel still gone: no start was
  // left waiting for the first run's end.
  RoundTrip({main, about});
  EXPECT_EQ(Seen(about), Picture::Red) << "the history played again";
  EXPECT_TRUE(program.Running());
}

TEST_F(Desktop, ClosingTheAboutWindowStopsTheHistoryAtOnce) {
  KORVANE_NEEDS_XVFB();
  StartProgram(true);
  if (HasFatalFailure()) return;
  unsigned long about = 0;
  Rect g;
  StartHistory(about, g);
  if (HasFatalFailure()) return;

  const x11::Extents e = display.FrameExtents(about);
  ASSERT_GT(e.top, 0);
  display.Click(g.Right() + e.right - 12, g.y - e.top / 2);
  // The window goes before the history comes to its last lines: a close
  // that waited for the history would leave the window showing them.
  std::vector<Picture> seen;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const Picture p = Seen(about);
        seen.push_back(p);
        return p == Picture::Gone;
      },
      180000, 20));

  EXPECT_EQ(std::count(seen.begin(), seen.end(), Picture::End), 0) << "the close waited for the history";
  EXPECT_EQ(std::count(seen.begin(), seen.end(), Picture::Red), 0) << "the close waited for the history";

  // Shown again, the window is as before the history: the animation ended
  // with the close, it doesn't run on unseen.
  // (A closed window gets a new X window when shown again.)
  const unsigned long again = OpenAbout();
  ASSERT_NE(again, 0u);
  ASSERT_TRUE(WaitUntil([&] { return Seen(again) == Picture::Red; }, 20000, 100));
  RoundTrip({main, again});
  EXPECT_EQ(Seen(again), Picture::Red);
}

// ---------------------------------------------------------------------------
// Input right after the desktop was asked to open something

// The opener stays running, as xdg-open does when it runs the viewer in the
// foreground: a click made just after the request still opens its menu,
// with no further input, and the program shows no box of its own.
struct OpenerCase {
  const char* name;
  bool mailLink;  // the about window's address, else "Aides" > "Aide générale"
  const char* opened;
};

void PrintTo(const OpenerCase& c, std::ostream* os) { *os << c.name; }

class OpenerThatStays : public Desktop, public ::testing::WithParamInterface<OpenerCase> {};

TEST_P(OpenerThatStays, AClickJustAfterIsNeitherHeldNorLost) {
  KORVANE_NEEDS_XVFB();
  program.KeepOpenerRunning();
  StartProgram(true);
  if (HasFatalFailure()) return;
  unsigned long about = 0;
  if (GetParam().mailLink) {
    about = OpenAbout();
    ASSERT_NE(about, 0u);
    const auto g = display.Geometry(about);
    ASSERT_TRUE(g);
    display.Click(g->x + 250, g->y + 137);  // the address, right-aligned at x = 279
  } else {
    ASSERT_TRUE(OpenMenu(2, {main}));
    display.Keys({"Down", "Down", "Return"});
  }
  ASSERT_TRUE(WaitUntil([&] { return !program.Opened().empty(); }, 20000));
  EXPECT_NE(program.Opened().find(GetParam().opened), std::string::npos) << program.Opened();
  // The program's windows on screen besides a menu or a box.
  const std::vector<unsigned long> known =
      about ? std::vector<unsigned long>{main, about} : std::vector<unsigned long>{main};

  // At once, "Nouveau Korvane".
  QElapsedTimer since;
  since.start();
  display.Click(menu[0].x(), menu[0].y());
  const auto popup = WaitFirst([&] { return Others(known); }, 30000, 10);
  const qint64 ms = since.elapsed();
  ASSERT_TRUE(popup) << "the click was held or lost";
  RecordProperty("menu_ms", static_cast<int>(ms));
  std::printf("menu opened %lld ms after the click\n", static_cast<long long>(ms));
  display.Keys({"Escape"});
  ASSERT_TRUE(WaitUntil([&] { return !display.Viewable(*popup); }, 20000));
  // The opener still runs: nothing failed, and no box came.
  RoundTrip(known);
  EXPECT_TRUE(Others(known).empty());

  // It fails now: the program hears of it and leaves no zombie; the e-mail
  // link then warns, the help command stays silent.
  program.EndOpener(3);
  ASSERT_TRUE(WaitUntil([&] { return program.OpenerReaped(); }, 30000)) << "the opener was not reaped";
  if (GetParam().mailLink) {
    std::optional<unsigned long> box;
    ASSERT_TRUE(WaitUntil(
        [&] {
          for (unsigned long id : Others({main, about}))
            if (display.Property(id, "_NET_WM_NAME").contains(QStringLiteral("Avertissement"))) box = id;
          return box.has_value();
        },
        30000, 100))
        << "no warning after the mail program failed";
    display.Keys({"Return"});
    ASSERT_TRUE(WaitUntil([&] { return Others({main, about}).empty(); }, 30000));
  } else {
    RoundTrip(known);
    EXPECT_TRUE(Others({main}).empty());
  }
  EXPECT_TRUE(program.Running());
}

INSTANTIATE_TEST_SUITE_P(HelpAndMail, OpenerThatStays,
                         ::testing::Values(OpenerCase{"HelpCommand", false, "/Korvane.pdf"},
                                           OpenerCase{"MailLink", true, "mailto:"}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// The draw

TEST_F(Desktop, AnOpenMenuHoldsTheDraw) {
  KORVANE_NEEDS_XVFB();
  StartProgram(false);
  if (HasFatalFailure()) return;
  program.dir.Write("equipes.csv", "Alpha\r\nBravo\r\nCharlie\r\nDelta\r\nEcho\r\nFoxtrot\r\n");

  // "Nouveau Korvane" > "Chargement", the team file typed in the dialog.
  ASSERT_TRUE(OpenMenu(0, {main}));
  display.Keys({"Down", "Return"});
  const std::optional<unsigned long> dialog = WaitFirst([&] { return Others({main}); }, 20000, 100);
  ASSERT_TRUE(dialog);
  // Typed once the dialog has the keyboard, in its name field.
  ASSERT_TRUE(WaitUntil(
      [&] {
        return display.Viewable(*dialog) &&
               display.Tool("xdotool", {"getwindowfocus"}).out.trimmed() == QString::number(*dialog);
      },
      30000));
  // The dialog opens in the program's folder: the name alone chooses it.
  display.Type(QStringLiteral("equipes.csv"));
  // The first Return may go to the name completer's list, when it shows.
  bool accepted = false;
  for (int tries = 0; tries < 3 && !accepted; ++tries) {
    display.Keys({"Return"});
    accepted = WaitUntil([&] { return !display.Viewable(*dialog); }, 20000, 100);
  }
  ASSERT_TRUE(accepted) << "the open dialog did not take the typed name";

  // The confirmation box, whose title is empty: its name properties are
  // empty, not the program's name.
  std::optional<unsigned long> box;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (unsigned long id : Others({main}))
          if (display.Property(id, "_NET_WM_WINDOW_TYPE").contains(QStringLiteral("_NET_WM_WINDOW_TYPE_DIALOG")))
            box = id;
        return box.has_value();
      },
      20000, 100));
  const QString netName = display.Property(*box, "_NET_WM_NAME");
  const QString name = display.Property(*box, "WM_NAME");
  EXPECT_TRUE(netName.endsWith(QLatin1Char('=')) || netName.contains(QStringLiteral("not found")))
      << netName.toStdString();
  EXPECT_TRUE(name.endsWith(QLatin1Char('=')) || name.contains(QStringLiteral("not found"))) << name.toStdString();
  display.Keys({"Return"});
  ASSERT_TRUE(WaitUntil([&] { return Others({main}).empty(); }, 30000));

  // "Nouveau Korvane" > "Korvane au sort intégral" > "Matchs avec repêchages".
  const long long before = program.Mtime("korvane.QMX");
  ASSERT_TRUE(OpenMenu(0, {main}));
  display.Keys({"Down", "Down", "Right"});
  ASSERT_TRUE(WaitUntil([&] { return Others({main}).size() == 2; }, 30000)) << "the submenu did not open";
  display.Keys({"Return"});
  ASSERT_TRUE(WaitUntil([&] { return Others({main}).empty(); }, 30000));

  // The draw's pace on this machine: the time from one name placed to the
  // next, seen on the grid.
  const auto g = display.Geometry(main);
  ASSERT_TRUE(g);
  std::optional<Rect> pg;
  auto grid = [&] {
    QImage img = display.Shot().copy(g->x, g->y + 22, g->w, g->h - 22);
    // An open drop-down is no part of the grid.
    if (pg) QPainter(&img).fillRect(pg->x - g->x - 2, pg->y - g->y - 22 - 2, pg->w + 4, pg->h + 4, Qt::black);
    return img;
  };
  QImage last = grid();
  QElapsedTimer pace;
  int placed = 0;
  qint64 pick = 0;
  ASSERT_TRUE(WaitUntil(
      [&] {
        QImage now = grid();
        if (now == last) return false;
        last = now;
        if (++placed == 1) pace.start();
        else pick = pace.elapsed();
        return placed == 2;
      },
      60000, 50))
      << "the draw placed no names";

  // "Aides" clicked while a name is drawn opens at the next pick and holds
  // the draw while it is open: nothing is placed for three times as long
  // as a pick takes here (the last three picks would be made meanwhile).
  const auto popup = OpenMenu(2, {main});
  ASSERT_TRUE(popup);
  pg = display.Geometry(*popup);
  ASSERT_TRUE(pg);
  const QImage held = grid();
  const qint64 hold = std::max<qint64>(5000, 3 * pick);
  RecordProperty("pick_ms", static_cast<int>(pick));
  QElapsedTimer open;
  open.start();
  bool same = true;
  while (open.elapsed() < hold && same) {
    same = grid() == held;
    QThread::msleep(300);
  }
  EXPECT_TRUE(same) << "a name was placed under the open menu";
  EXPECT_EQ(program.Mtime("korvane.QMX"), before);
  EXPECT_TRUE(display.Viewable(*popup));

  // The menu answers at once; once it is closed the draw goes on to its end.
  display.Keys({"Escape"});
  ASSERT_TRUE(WaitUntil([&] { return !display.Viewable(*popup); }, 20000, 20)) << "the menu did not answer";
  ASSERT_TRUE(WaitUntil([&] { return program.Mtime("korvane.QMX") != before; }, 60000, 100));
  const std::string results = program.dir.Read("korvane.QMX");
  for (const char* team : {"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot"})
    EXPECT_NE(results.find(team), std::string::npos) << results;
}

// ---------------------------------------------------------------------------
// The print preview

TEST_F(Desktop, ThePreviewIsModal) {
  KORVANE_NEEDS_XVFB();
  StartProgram(false);
  if (HasFatalFailure()) return;
  display.Click(menu[1].x(), menu[1].y());  // "Impression"
  std::optional<unsigned long> preview;
  ASSERT_TRUE(WaitUntil(
      [&] {
        for (unsigned long id : Others({main}))
          if (display.Geometry(id).value_or(Rect{}).w > 300) preview = id;
        return preview.has_value();
      },
      30000, 200));
  // Out of the way of the main window's menu bar.
  display.Tool("xdotool", {"windowmove", "--sync", QString::number(*preview), "700", "400"});
  display.Tool("xdotool", {"windowsize", "--sync", QString::number(*preview), "500", "500"});
  // The pages have the keyboard from the start: End, with no click first,
  // shows the end of the report.
  const auto pv = display.Geometry(*preview);
  ASSERT_TRUE(pv);
  auto pages = [&] { return display.Shot().copy(pv->x, pv->y, pv->w, pv->h); };
  QImage shown;
  ASSERT_TRUE(WaitUntil(
      [&] {
        const QImage now = pages();
        const bool settled = now == shown;
        shown = now;
        return settled;
      },
      20000, 200));
  display.Keys({"End"});
  EXPECT_TRUE(WaitUntil([&] { return pages() != shown; }, 20000, 200)) << "End did nothing";
  // A click on "Quitter" of the main window does nothing while it is open:
  // once the preview is closed, the program still takes input.
  display.Click(menu[3].x(), menu[3].y());
  EXPECT_TRUE(display.Viewable(*preview));
  display.Keys({"Escape"});
  ASSERT_TRUE(WaitUntil([&] { return !display.Viewable(*preview); }, 20000)) << "the preview did not close";
  RoundTrip({main});
  EXPECT_TRUE(program.Running()) << "the main window took input under the preview";
}

// ---------------------------------------------------------------------------
// Size and place without a window manager

// The x offsets in the client area of the grid's vertical lines: the
// columns of pixels that are grey all the way down two rows of the grid
// (text never is), inside the grid's own border and left of its scroll bar.
std::vector<int> ColumnLines(const QImage& img, const Rect& g) {
  std::vector<int> xs;
  const int y0 = g.y + g.h / 2;
  for (int x = g.x + 1; x < g.Right() - 24; ++x) {
    bool line = true;
    for (int y = y0; y < y0 + 60 && line; ++y) {
      const int grey = qGray(img.pixel(x, y));
      line = grey < 240 && grey > 100;
    }
    if (line) xs.push_back(x - g.x);
  }
  return xs;
}

TEST_F(Desktop, WithoutAFrameTheUsersSizeAndPlaceHold) {
  KORVANE_NEEDS_XVFB();
  StartProgram(false);
  if (HasFatalFailure()) return;
  const auto first = display.Geometry(main);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->w, 500);
  EXPECT_EQ(first->h, 500);
  EXPECT_EQ(first->x, (1280 - 500) / 2);
  EXPECT_EQ(first->y, (1024 - 500) / 2);

  const QString id = QString::number(main);
  display.Tool("xdotool", {"windowsize", id, "700", "600"});
  ASSERT_TRUE(WaitUntil([&] { auto g = display.Geometry(main); return g && g->w == 700 && g->h == 600; }, 30000));
  display.Tool("xdotool", {"windowmove", id, "30", "40"});
  ASSERT_TRUE(WaitUntil([&] { auto g = display.Geometry(main); return g && g->x == 30 && g->y == 40; }, 30000));
  // Neither is undone, once the program has handled what came meanwhile.
  RoundTrip({main});
  const auto now = display.Geometry(main);
  ASSERT_TRUE(now);
  EXPECT_EQ(now->w, 700);
  EXPECT_EQ(now->h, 600);
  EXPECT_EQ(now->x, 30);
  EXPECT_EQ(now->y, 40);

  // The columns follow the outer width: (700 - 80) div 2 = 310, then 40
  // (the grid's border moves each line one pixel to the right).
  const auto g = display.Geometry(main);
  ASSERT_TRUE(g);
  const std::vector<int> want{310, 620, 660};
  EXPECT_TRUE(WaitUntil([&] { return ColumnLines(display.Shot(), *g) == want; }, 20000, 200))
      << "columns as seen: " << ::testing::PrintToString(ColumnLines(display.Shot(), *g));
}

// Under a window manager: the declared outer size once framed, and the
// columns of a maximised window from its final outer width, every time.
TEST_F(Desktop, FramedAtFiveHundredAndMaximisedColumnsFromTheFinalWidth) {
  KORVANE_NEEDS_XVFB();
  StartProgram(true);
  if (HasFatalFailure()) return;
  const x11::Extents e = display.FrameExtents(main);
  ASSERT_GT(e.top, 0);
  auto outer = [&] { return display.Outer(main); };
  ASSERT_TRUE(WaitUntil([&] { const Rect o = outer(); return o.w == 500 && o.h == 500; }, 30000))
      << outer().w << " x " << outer().h;
  EXPECT_EQ(outer().x, (1280 - 500) / 2);
  EXPECT_EQ(outer().y, (1024 - 500) / 2);
  auto columns = [&] {
    const auto g = display.Geometry(main);
    return g ? ColumnLines(display.Shot(), *g) : std::vector<int>{};
  };
  // 500 wide: 210, 210, 40.
  EXPECT_TRUE(WaitUntil([&] { return columns() == std::vector<int>{210, 420, 460}; }, 20000, 200))
      << ::testing::PrintToString(columns());

  for (int round = 0; round < 6; ++round) {
    // A double click on the title bar maximises; the outer width is then
    // the screen's, 1280: (1280 - 80) div 2 = 600.
    const Rect o = outer();
    display.DoubleClick(o.x + 100, o.y + e.top / 2);
    ASSERT_TRUE(WaitUntil([&] { return outer().w == 1280; }, 20000)) << "round " << round;
    EXPECT_TRUE(WaitUntil([&] { return columns() == std::vector<int>{600, 1200, 1240}; }, 20000, 200))
        << "round " << round << ": " << ::testing::PrintToString(columns());
    // And back.
    const Rect m = outer();
    display.DoubleClick(m.x + 100, m.y + display.FrameExtents(main).top / 2);
    ASSERT_TRUE(WaitUntil([&] { return outer().w == 500; }, 20000)) << "round " << round;
    EXPECT_TRUE(WaitUntil([&] { return columns() == std::vector<int>{210, 420, 460}; }, 20000, 200))
        << "round " << round << ": " << ::testing::PrintToString(columns());
  }
}

// ---------------------------------------------------------------------------
// Where the windows first show

// The about window's outer frame is centred on the screen the first time
// it shows; it is wider than high, so that a width taken for a height shows.
struct CentreCase {
  const char* name;
  bool framed;
};

void PrintTo(const CentreCase& c, std::ostream* os) { *os << c.name; }

class AboutFirstShow : public Desktop, public ::testing::WithParamInterface<CentreCase> {};

TEST_P(AboutFirstShow, FrameCentredOnTheScreen) {
  KORVANE_NEEDS_XVFB();
  StartProgram(GetParam().framed);
  if (HasFatalFailure()) return;
  const unsigned long about = OpenAbout(/*moveAside=*/false);
  ASSERT_NE(about, 0u);
  auto outer = [&] { return display.Outer(about); };
  if (GetParam().framed) ASSERT_TRUE(WaitUntil([&] { return display.FrameExtents(about).top > 0; }, 30000));
  // The window manager places it in its own time.
  auto centred = [&] {
    const Rect o = outer();
    return std::abs(o.x - (1280 - o.w) / 2) <= 1 && std::abs(o.y - (1024 - o.h) / 2) <= 1;
  };
  const bool placed = WaitUntil(centred, 30000);
  const Rect o = outer();
  EXPECT_TRUE(placed) << o.x << "," << o.y << " " << o.w << " x " << o.h;
  EXPECT_GT(o.w, o.h);
}

INSTANTIATE_TEST_SUITE_P(FramedAndNot, AboutFirstShow,
                         ::testing::Values(CentreCase{"Framed", true}, CentreCase{"Unframed", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// A window manager that maximises the main window as it maps it: the
// window is maximised before its first frame comes, and stays so, its
// columns from the maximised width. Restored, it comes back at its declared
// outer size, in the middle of the screen, as a window framed normally does;
// a size that the user gives it afterwards holds.
TEST_F(Desktop, MaximisedBeforeItsFrameStaysMaximised) {
  KORVANE_NEEDS_XVFB();
  StartProgram(true, "<application title=\"Korvane au sort*\"><maximized>yes</maximized></application>");
  if (HasFatalFailure()) return;
  auto maximised = [&] {
    const QString state = display.Property(main, "_NET_WM_STATE");
    const auto g = display.Geometry(main);
    const x11::Extents f = display.FrameExtents(main);
    return state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_HORZ")) &&
           state.contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED_VERT")) && g && f.top > 0 &&
           g->w + f.left + f.right == 1280;
  };
  ASSERT_TRUE(WaitUntil(maximised, 30000)) << display.Property(main, "_NET_WM_STATE").toStdString();
  RoundTrip({main});
  EXPECT_TRUE(maximised()) << display.Property(main, "_NET_WM_STATE").toStdString();
  const auto g = display.Geometry(main);
  ASSERT_TRUE(g);
  EXPECT_TRUE(WaitUntil([&] { return ColumnLines(display.Shot(), *g) == std::vector<int>{600, 1200, 1240}; }, 20000,
                        200))
      << ::testing::PrintToString(ColumnLines(display.Shot(), *g));

  // Restored, it comes back at its declared outer size, centred.
  auto outer = [&] { return display.Outer(main); };
  const Rect m = outer();
  display.DoubleClick(m.x + 100, m.y + display.FrameExtents(main).top / 2);
  ASSERT_TRUE(WaitUntil(
      [&] { return !display.Property(main, "_NET_WM_STATE").contains(QStringLiteral("_NET_WM_STATE_MAXIMIZED")); },
      30000))
      << display.Property(main, "_NET_WM_STATE").toStdString();
  const bool declared = WaitUntil(
      [&] {
        const Rect o = outer();
        return o.w == 500 && o.h == 500 && o.x == (1280 - 500) / 2 && o.y == (1024 - 500) / 2;
      },
      30000);
  const Rect o = outer();
  EXPECT_TRUE(declared) << o.w << " x " << o.h << " at " << o.x << "," << o.y;
  // And it stays so once the program has handled what came meanwhile.
  RoundTrip({main});
  const Rect after = outer();
  EXPECT_EQ(after.w, 500);
  EXPECT_EQ(after.h, 500);
  EXPECT_EQ(after.x, (1280 - 500) / 2);
  EXPECT_EQ(after.y, (1024 - 500) / 2);
  const auto c = display.Geometry(main);
  ASSERT_TRUE(c);
  EXPECT_TRUE(WaitUntil([&] { return ColumnLines(display.Shot(), *c) == std::vector<int>{210, 420, 460}; }, 20000,
                        200))
      << ::testing::PrintToString(ColumnLines(display.Shot(), *c));

  // Resized by the user, maximised and restored again, it keeps the user's
  // size.
  display.Tool("xdotool", {"windowsize", QString::number(main), "700", "600"});
  ASSERT_TRUE(WaitUntil([&] { auto g = display.Geometry(main); return g && g->w == 700 && g->h == 600; }, 30000));
  RoundTrip({main});
  const Rect r = outer();
  display.DoubleClick(r.x + 100, r.y + display.FrameExtents(main).top / 2);
  ASSERT_TRUE(WaitUntil([&] { return outer().w == 1280; }, 30000));
  const Rect n = outer();
  display.DoubleClick(n.x + 100, n.y + display.FrameExtents(main).top / 2);
  ASSERT_TRUE(WaitUntil([&] { return outer().w != 1280; }, 30000));
  RoundTrip({main});
  const auto u = display.Geometry(main);
  ASSERT_TRUE(u);
  EXPECT_EQ(u->w, 700);
  EXPECT_EQ(u->h, 600);
}

}  // namespace
