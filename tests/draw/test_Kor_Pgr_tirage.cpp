// The draw: both variants, the grid's shape, the labels, the scroll, the
// pace, the results file at its end, and the commands refused meanwhile.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMenu>
#include <QTimer>
#include <algorithm>
#include <array>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Kor_dec.h"
#include "platform/rtl/random.h"
#include "support/main_window_fixture.h"

namespace {

enum class Variante { AvecRepechages, SansRepechage };

class DrawTest : public MainWindowTest {
 protected:
  void SetUp() override {
    Start();
    dialogs.messages.clear();
    rtl::RandomGenerator().seed(1987u);
  }

  // What a load that found these names leaves behind.
  void Charger(const std::vector<std::string>& names) {
    ListeEquipes->Clear();
    for (const auto& n : names) ListeEquipes->Add(n);
    window->SetOrvane2Enabled(true);
  }
  static std::vector<std::string> Equipes(int n) {
    std::vector<std::string> out;
    for (int i = 1; i <= n; ++i) out.push_back("Equipe " + std::to_string(i));
    return out;
  }

  QAction* Item(Variante v) const {
    return v == Variante::AvecRepechages ? window->Matchsavecrepchages1 : window->Martchssansrepchage1;
  }
  // The menu command, as the user chooses it.
  void Tirer(Variante v) { Item(v)->trigger(); }

  // The placed names in the order of their picks: row by row, home team then
  // visiting team.
  std::vector<std::string> Places() const {
    std::vector<std::string> out;
    for (int r = 1; r < Grid()->RowCount(); ++r)
      for (int c = 0; c <= 1; ++c)
        if (!Grid()->Cells(c, r).empty() && !(c == 1 && Grid()->Cells(1, r) == "0")) out.push_back(Grid()->Cells(c, r));
    return out;
  }
  // The cells of the data rows that hold something, as "col,row".
  std::vector<std::string> Remplies() const {
    std::vector<std::string> out;
    for (int r = 1; r < Grid()->RowCount(); ++r)
      for (int c = 0; c <= 2; ++c)
        if (!Grid()->Cells(c, r).empty()) out.push_back(std::to_string(c) + "," + std::to_string(r));
    return out;
  }
  // The order in which the generator, from where it stands now, takes the
  // names out of a list, one uniformly among those left at each pick. Leaves
  // the generator where it was.
  static std::vector<std::string> OrdreAttendu(std::vector<std::string> names) {
    const rtl::RandomEngine saved = rtl::RandomGenerator();
    std::vector<std::string> out;
    while (!names.empty()) {
      const int i = rtl::Random(static_cast<int>(names.size()));
      out.push_back(names[static_cast<size_t>(i)]);
      names.erase(names.begin() + i);
    }
    rtl::RandomGenerator() = saved;
    return out;
  }
  // Runs `f` at step "pending messages" of the next pick, as a click made
  // during a pause would.
  void AuProchainTirage(std::function<void()> f) {
    QMetaObject::invokeMethod(window.get(), std::move(f), Qt::QueuedConnection);
  }
};

// ---------------------------------------------------------------------------
// Five teams, in both variants: the grid pick by pick.

class FiveTeams : public DrawTest, public ::testing::WithParamInterface<Variante> {};

TEST_P(FiveTeams, FillsTheGridPickByPickThenWritesAndReadsBack) {
  const bool lettres = GetParam() == Variante::AvecRepechages;
  const std::array<std::string, 3> L =
      lettres ? std::array<std::string, 3>{"01A", "01B", "02A"} : std::array<std::string, 3>{"001", "002", "003"};
  // Leftovers of an earlier draw, below the headings.
  Grid()->setRowCount(12);
  for (int r = 1; r < 12; ++r)
    for (int c = 0; c <= 2; ++c) Grid()->SetCell(c, r, "x");
  const auto teams = Equipes(5);
  Charger(teams);
  const auto o = OrdreAttendu(teams);

  std::vector<int> rowCounts, entries;
  std::vector<std::vector<std::string>> filled;
  clock.onSleep = [&](int) {
    rowCounts.push_back(Grid()->RowCount());
    entries.push_back(ListeEquipes->Count());
    filled.push_back(Remplies());
  };
  int scrolls = 0;
  QObject::connect(Grid(), &vcl::TStringGrid::lineDownMessage, [&] { ++scrolls; });

  Tirer(GetParam());

  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(clock.pauses, std::vector<int>(5, 1987));
  EXPECT_EQ(rowCounts, std::vector<int>(5, 4));
  // Before each pick the list still holds the entry it is about to take.
  EXPECT_EQ(entries, (std::vector<int>{5, 4, 3, 2, 1}));
  // Cells set by each pick; the label comes with the home team only.
  using V = std::vector<std::string>;
  // clang-format off
  EXPECT_EQ(filled, (std::vector<V>{V{},
                                    V{"0,1", "2,1"},
                                    V{"0,1", "1,1", "2,1"},
                                    V{"0,1", "1,1", "2,1", "0,2", "2,2"},
                                    V{"0,1", "1,1", "2,1", "0,2", "1,2", "2,2"}}));
  // clang-format on
  EXPECT_EQ(scrolls, 0);

  EXPECT_EQ(dir.Read("korvane.QMX"), o[0] + ";" + o[1] + ";" + L[0] + ";\r\n" + o[2] + ";" + o[3] + ";" + L[1] +
                                         ";\r\n" + o[4] + ";;" + L[2] + ";\r\n");
  EXPECT_EQ(Grid()->RowCount(), 4);
  EXPECT_EQ(Rows(), (RowList{{o[0], o[1], L[0]}, {o[2], o[3], L[1]}, {o[4], "0", L[2]}}));
  EXPECT_EQ(Grid()->Cells(0, 0), "Equipe recevante");
  EXPECT_EQ(Grid()->Cells(1, 0), "Equipe visiteuse");
  EXPECT_EQ(ListeEquipes->Count(), 0);
  EXPECT_FALSE(window->Orvane2Enabled());
}

INSTANTIATE_TEST_SUITE_P(BothVariants, FiveTeams,
                         ::testing::Values(Variante::AvecRepechages, Variante::SansRepechage));

// ---------------------------------------------------------------------------
// Other team counts: grid size during and after, labels, the unpaired team.

struct CountCase {
  int teams;
  Variante variante;
  int rowsDuring;
  RowList shape;  // after the read-back; "*" stands for any team
};

class TeamCounts : public DrawTest, public ::testing::WithParamInterface<CountCase> {};

TEST_P(TeamCounts, EveryTeamOnceWithItsLabel) {
  const auto& c = GetParam();
  const auto teams = Equipes(c.teams);
  Charger(teams);
  int rowsDuring = -1;
  clock.onSleep = [&](int) { rowsDuring = Grid()->RowCount(); };

  Tirer(c.variante);

  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(rowsDuring, c.rowsDuring);
  EXPECT_EQ(clock.pauses.size(), static_cast<size_t>(c.teams));
  RowList shape = Rows();
  for (auto& row : shape)
    for (int col = 0; col <= 1; ++col)
      if (row[static_cast<size_t>(col)] != "0") row[static_cast<size_t>(col)] = "*";
  EXPECT_EQ(shape, c.shape);
  auto placed = Places();
  std::sort(placed.begin(), placed.end());
  auto expected = teams;
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(placed, expected);
  EXPECT_EQ(ListeEquipes->Count(), 0);
  EXPECT_FALSE(window->Orvane2Enabled());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TeamCounts,
    ::testing::Values(CountCase{1, Variante::SansRepechage, 2, {{"*", "0", "001"}}},
                      CountCase{1, Variante::AvecRepechages, 2, {{"*", "0", "01A"}}},
                      CountCase{2, Variante::SansRepechage, 3, {{"*", "*", "001"}}},
                      CountCase{7,
                                Variante::AvecRepechages,
                                5,
                                {{"*", "*", "01A"}, {"*", "*", "01B"}, {"*", "*", "02A"}, {"*", "0", "02B"}}},
                      CountCase{
                          6, Variante::SansRepechage, 5, {{"*", "*", "001"}, {"*", "*", "002"}, {"*", "*", "003"}}}));

// ---------------------------------------------------------------------------
// Labels at their widths.

struct LabelCase {
  Variante variante;
  int row;
  const char* label;
};

class LabelWidths : public DrawTest, public ::testing::WithParamInterface<std::vector<LabelCase>> {};

TEST_P(LabelWidths, AreNeverCut) {
  const auto& cases = GetParam();
  int rows = 0;
  for (const auto& c : cases) rows = std::max(rows, c.row);
  Charger(Equipes(2 * rows));
  Tirer(cases.front().variante);
  ASSERT_TRUE(dialogs.messages.empty());
  ASSERT_EQ(Grid()->RowCount(), rows + 1);
  for (const auto& c : cases) EXPECT_EQ(Grid()->Cells(2, c.row), c.label) << "row " << c.row;
}

INSTANTIATE_TEST_SUITE_P(Cases, LabelWidths,
                         ::testing::Values(std::vector<LabelCase>{{Variante::SansRepechage, 1, "001"},
                                                                  {Variante::SansRepechage, 10, "010"},
                                                                  {Variante::SansRepechage, 99, "099"},
                                                                  {Variante::SansRepechage, 100, "100"},
                                                                  {Variante::SansRepechage, 999, "999"},
                                                                  {Variante::SansRepechage, 1000, "1000"},
                                                                  {Variante::SansRepechage, 1001, "1001"}},
                                           std::vector<LabelCase>{{Variante::AvecRepechages, 1, "01A"},
                                                                  {Variante::AvecRepechages, 2, "01B"},
                                                                  {Variante::AvecRepechages, 3, "02A"},
                                                                  {Variante::AvecRepechages, 19, "10A"},
                                                                  {Variante::AvecRepechages, 20, "10B"},
                                                                  {Variante::AvecRepechages, 197, "99A"},
                                                                  {Variante::AvecRepechages, 198, "99B"},
                                                                  {Variante::AvecRepechages, 199, "100A"},
                                                                  {Variante::AvecRepechages, 200, "100B"}}));

// ---------------------------------------------------------------------------
// The scroll: one line down each time the next row to fill is a multiple of
// ten.

struct ScrollCase {
  int teams;
  std::vector<int> completedRows;  // rows complete when each message went out
};

class Scroll : public DrawTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(Scroll, OneMessagePerTenthRow) {
  const auto& c = GetParam();
  Charger(Equipes(c.teams));
  std::vector<int> at;
  QObject::connect(Grid(), &vcl::TStringGrid::lineDownMessage, [&] {
    int complete = 0;
    for (int r = 1; r < Grid()->RowCount(); ++r)
      if (!Grid()->Cells(1, r).empty()) ++complete;
    at.push_back(complete);
  });
  Tirer(Variante::SansRepechage);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(at, c.completedRows);
}

INSTANTIATE_TEST_SUITE_P(Cases, Scroll,
                         ::testing::Values(ScrollCase{5, {}}, ScrollCase{17, {}}, ScrollCase{18, {9}},
                                           ScrollCase{19, {9}}, ScrollCase{20, {9}}, ScrollCase{37, {9}},
                                           ScrollCase{39, {9, 19}}, ScrollCase{40, {9, 19}}));

TEST_F(DrawTest, ScrollMovesAShownGridOneLineDown) {
  window->show();
  Charger(Equipes(40));
  std::vector<int> tops;
  QObject::connect(Grid(), &vcl::TStringGrid::lineDownMessage, [&] { tops.push_back(Grid()->TopRow()); });
  int topAfter = 0;
  clock.onSleep = [&](int) { topAfter = Grid()->TopRow(); };
  Tirer(Variante::SansRepechage);
  ASSERT_EQ(tops.size(), 2u);
  // The top row seen at the next pause is one further down than before.
  EXPECT_EQ(topAfter, tops[1] + 1);
}

// ---------------------------------------------------------------------------
// What goes into a cell: the entry up to its first ";", never an empty text.

struct EntryCase {
  const char* entry;
  const char* placed;
};

class Entries : public DrawTest, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(Entries, PlacedAsTheirFirstField) {
  const auto& c = GetParam();
  Charger({c.entry});
  Tirer(Variante::SansRepechage);
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(dir.Read("korvane.QMX"), std::string(c.placed) + ";;001;\r\n");
  EXPECT_EQ(Grid()->Cells(0, 1), c.placed);
}

INSTANTIATE_TEST_SUITE_P(Cases, Entries,
                         ::testing::Values(EntryCase{"Rouen;Caen;12", "Rouen"}, EntryCase{"", "0"},
                                           EntryCase{";Brest", "0"}, EntryCase{"0", "0"}, EntryCase{"  ", "  "},
                                           EntryCase{" St \xC9tienne ;x", " St \xC9tienne "},
                                           EntryCase{"\"Lyon;Nord\"", "\"Lyon"}));

TEST_F(DrawTest, DuplicateNamesAreBothPlaced) {
  Charger({"Caen", "Caen", "Brest"});
  Tirer(Variante::SansRepechage);
  auto placed = Places();
  std::sort(placed.begin(), placed.end());
  EXPECT_EQ(placed, (std::vector<std::string>{"Brest", "Caen", "Caen"}));
}

// ---------------------------------------------------------------------------
// The pace: pending messages run once per pick, then the pause, then the
// name is placed.

TEST_F(DrawTest, MessagesThenPauseThenPlacePerPick) {
  Charger(Equipes(4));
  const QDateTime start = clock.Now();
  // A message posted during pause k runs before pause k + 1, and by then the
  // name of pick k is in the grid.
  std::vector<std::pair<int, int>> seen;  // (pause, names placed) when a posted message ran
  int pause = 0;
  clock.onSleep = [&](int) {
    ++pause;
    const int mine = pause;
    AuProchainTirage([&, mine] { seen.emplace_back(mine, static_cast<int>(Places().size())); });
    // Nothing posted earlier is still waiting.
    EXPECT_EQ(seen.size(), static_cast<size_t>(mine - 1));
  };
  Tirer(Variante::AvecRepechages);
  EXPECT_EQ(clock.pauses, std::vector<int>(4, 1987));
  EXPECT_EQ(start.msecsTo(clock.Now()), 4 * 1987);
  EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{1, 1}, {2, 2}, {3, 3}}));
  // The message posted during the last pause waits for the main loop.
  QCoreApplication::processEvents();
  ASSERT_EQ(seen.size(), 4u);
  EXPECT_EQ(seen[3], (std::pair<int, int>{4, 4}));
}

// ---------------------------------------------------------------------------
// Fairness: with a fixed seed, every team lands in every slot about equally
// often (chi-square, 4 degrees of freedom, 0.1 % level).

TEST_F(DrawTest, EveryTeamInEverySlotEquallyOften) {
  const int kTeams = 5;
  const int kDraws = 2000;
  rtl::RandomGenerator().seed(20261214u);
  const auto teams = Equipes(kTeams);
  std::vector<std::vector<int>> counts(kTeams, std::vector<int>(kTeams, 0));  // [slot][team]
  for (int d = 0; d < kDraws; ++d) {
    Charger(teams);
    Tirer(Variante::SansRepechage);
    const auto placed = Places();
    ASSERT_EQ(placed.size(), static_cast<size_t>(kTeams));
    for (int slot = 0; slot < kTeams; ++slot) {
      const auto it = std::find(teams.begin(), teams.end(), placed[static_cast<size_t>(slot)]);
      ASSERT_NE(it, teams.end());
      ++counts[static_cast<size_t>(slot)][static_cast<size_t>(it - teams.begin())];
    }
  }
  ASSERT_TRUE(dialogs.messages.empty());
  const double expected = static_cast<double>(kDraws) / kTeams;
  for (int slot = 0; slot < kTeams; ++slot) {
    double chi2 = 0;
    for (int t = 0; t < kTeams; ++t) {
      const double d = counts[static_cast<size_t>(slot)][static_cast<size_t>(t)] - expected;
      chi2 += d * d / expected;
    }
    EXPECT_LT(chi2, 18.47) << "slot " << slot;
  }
}

// Which teams meet, not only where each lands: every pair of four teams meets
// about equally often (chi-square over the 6 pairs, 5 degrees of freedom,
// 0.1 % level). A draw that paired each home team with a list neighbour, say,
// would never pair the first team with the third.
TEST_F(DrawTest, EveryPairOfTeamsMeetsEquallyOften) {
  const int kDraws = 600;
  rtl::RandomGenerator().seed(20261214u);
  const auto teams = Equipes(4);
  std::map<std::pair<std::string, std::string>, int> pairs;
  for (int d = 0; d < kDraws; ++d) {
    Charger(teams);
    Tirer(Variante::SansRepechage);
    const RowList rows = Rows();
    ASSERT_EQ(rows.size(), 2u);
    for (const auto& row : rows) ++pairs[std::minmax(row[0], row[1])];
  }
  ASSERT_TRUE(dialogs.messages.empty());
  ASSERT_EQ(pairs.size(), 6u) << "some teams never meet";
  const double expected = 2.0 * kDraws / 6;
  double chi2 = 0;
  for (const auto& [pair, n] : pairs) chi2 += (n - expected) * (n - expected) / expected;
  EXPECT_LT(chi2, 20.52);
}

// A menu that a click opens at the messages step holds the draw until it is
// closed: no pause and no name meanwhile.
TEST_F(DrawTest, AMenuOpenedAtAPickHoldsTheDrawUntilItCloses) {
  Charger(Equipes(3));
  QMenu menu;
  menu.addAction(QStringLiteral("Aide"));
  size_t pausesWhileOpen = 0;
  std::vector<std::string> placedWhileOpen;
  clock.onSleep = [&](int) {
    if (clock.pauses.size() != 1) return;
    AuProchainTirage([&] {
      menu.popup(QPoint(10, 10));
      // Closed a little later, from the event loop that holds the draw.
      QTimer::singleShot(30, &menu, [&] {
        pausesWhileOpen = clock.pauses.size();
        placedWhileOpen = Places();
        EXPECT_TRUE(menu.isVisible());
        menu.close();
      });
    });
  };
  Tirer(Variante::SansRepechage);
  EXPECT_EQ(pausesWhileOpen, 1u);
  EXPECT_EQ(placedWhileOpen.size(), 1u);
  EXPECT_EQ(clock.pauses.size(), 3u);
  EXPECT_EQ(Places().size(), 3u);
}

// ---------------------------------------------------------------------------
// Commands refused while the draw runs, and given back afterwards.

TEST_F(DrawTest, LoadDrawAndPrintRefusedWhileDrawing) {
  Charger(Equipes(3));
  struct Etat {
    bool chargement, avec, sans, impression, orvane2, apropos, aidegen, aide, option, quitter;
    bool operator==(const Etat&) const = default;
  };
  auto etat = [&] {
    return Etat{window->Chargement1->isEnabled(),
                window->Matchsavecrepchages1->isEnabled(),
                window->Martchssansrepchage1->isEnabled(),
                window->orvane1->isEnabled(),
                window->Orvane2Enabled(),
                window->Apropos1->isEnabled(),
                window->Aidegnrale1->isEnabled(),
                window->Aide1->isEnabled(),
                window->Nepasvrifierlamisejour1->isEnabled(),
                window->Quitter1->isEnabled()};
  };
  std::vector<Etat> during;
  clock.onSleep = [&](int) {
    during.push_back(etat());
    // Clicks on the refused commands, handled at the next pick.
    if (during.size() < 3)
      AuProchainTirage([this] {
        window->Chargement1->trigger();
        window->Matchsavecrepchages1->trigger();
        window->Martchssansrepchage1->trigger();
        window->orvane1->trigger();
      });
  };
  Tirer(Variante::SansRepechage);

  const Etat refused{false, false, false, false, false, true, true, true, true, true};
  EXPECT_EQ(during, std::vector<Etat>(3, refused));
  // No second draw ran inside the first, no open dialog, no message.
  EXPECT_EQ(clock.pauses.size(), 3u);
  EXPECT_TRUE(dialogs.openRequests.empty());
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(Rows().size(), 2u);
  // Given back as they were, except the draw submenu: one draw per load.
  EXPECT_EQ(etat(), (Etat{true, true, true, true, false, true, true, true, true, true}));
}

TEST_F(DrawTest, CommandsComeBackAsTheyWere) {
  Charger(Equipes(2));
  window->orvane1->setEnabled(false);
  Tirer(Variante::AvecRepechages);
  EXPECT_FALSE(window->orvane1->isEnabled());
  EXPECT_TRUE(window->Chargement1->isEnabled());
  EXPECT_FALSE(window->Orvane2Enabled());
}

// ---------------------------------------------------------------------------
// A quit asked for during the draw: the draw ends, writes and reads back,
// and only then may the program end.

struct QuitCase {
  const char* name;
  std::function<void(TKorF_Pgr*)> ask;
};

class QuitDuringDraw : public DrawTest, public ::testing::WithParamInterface<QuitCase> {};

TEST_P(QuitDuringDraw, DrawGoesToItsEndWithoutAMessage) {
  Charger(Equipes(5));
  int terminatedAtPause = -1;
  clock.onSleep = [&](int) {
    const int pause = static_cast<int>(clock.pauses.size());
    if (terminatedAtPause < 0 && vcl::Application->Terminated()) terminatedAtPause = pause;
    if (pause == 2) AuProchainTirage([this] { GetParam().ask(window.get()); });
  };
  Tirer(Variante::SansRepechage);

  EXPECT_EQ(terminatedAtPause, 3);
  EXPECT_TRUE(vcl::Application->Terminated());
  EXPECT_EQ(clock.pauses, std::vector<int>(5, 1987));
  EXPECT_TRUE(dialogs.messages.empty());
  EXPECT_EQ(ListeEquipes->Count(), 0);
  EXPECT_EQ(Rows().size(), 3u);
  EXPECT_EQ(Grid()->Cells(1, 3), "0");  // read back
  const std::string file = dir.Read("korvane.QMX");
  EXPECT_EQ(std::count(file.begin(), file.end(), '\n'), 3);
  EXPECT_FALSE(window->Orvane2Enabled());
}

INSTANTIATE_TEST_SUITE_P(MenuAndCloseButton, QuitDuringDraw,
                         ::testing::Values(QuitCase{"Quitter", [](TKorF_Pgr* w) { w->Quitter1->trigger(); }},
                                           QuitCase{"CloseButton", [](TKorF_Pgr* w) { w->close(); }}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------
// Failures.

TEST_F(DrawTest, FailingWriteLeavesTheGridAsPlacedAndTheDrawOffered) {
  dir.Write("korvane.QMX", "Avant;Apres;001;\r\n");
  // The results file's folder is gone by the time the draw ends.
  const std::string folder = dir.Path() + "disparu/";
  RepProg = folder;
  const auto teams = Equipes(3);
  Charger(teams);
  const auto o = OrdreAttendu(teams);
  Tirer(Variante::SansRepechage);

  ASSERT_EQ(dialogs.messages.size(), 1u);
  EXPECT_EQ(dialogs.messages[0].title, "Korvane");
  EXPECT_EQ(dialogs.messages[0].icon, vcl::MsgIcon::Error);
  EXPECT_EQ(dialogs.messages[0].text,
            "Impossible de cr\xE9"
            "er le fichier " +
                folder + "korvane.QMX.");
  // As placed: no read-back, so the unpaired team's visitor stays empty.
  EXPECT_EQ(Rows(), (RowList{{o[0], o[1], "001"}, {o[2], "", "002"}}));
  EXPECT_EQ(ListeEquipes->Count(), 0);
  EXPECT_TRUE(window->Orvane2Enabled());
  EXPECT_TRUE(window->Chargement1->isEnabled());
  EXPECT_TRUE(window->Martchssansrepchage1->isEnabled());
  EXPECT_TRUE(window->orvane1->isEnabled());
  EXPECT_EQ(dir.Read("korvane.QMX"), "Avant;Apres;001;\r\n");
}

TEST_F(DrawTest, ResultsFileThatIsAFolderIsRefused) {
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("korvane.QMX"))));
  Charger(Equipes(2));
  Tirer(Variante::AvecRepechages);
  EXPECT_EQ(dialogs.ErrorTexts(), std::vector<std::string>{"Impossible de cr\xE9"
                                                           "er le fichier " +
                                                           dir.File("korvane.QMX") + "."});
  EXPECT_TRUE(window->Orvane2Enabled());
}

TEST_F(DrawTest, EmptyListFailsAtItsFirstPick) {
  dir.Write("korvane.QMX", "Avant;Apres;001;\r\n");
  Grid()->SetCell(0, 1, "x");
  Charger({});
  Tirer(Variante::SansRepechage);
  EXPECT_EQ(clock.pauses, std::vector<int>{1987});
  EXPECT_EQ(dialogs.ErrorTexts(), std::vector<std::string>{"Indice de liste hors limites (0)"});
  EXPECT_EQ(Grid()->RowCount(), 2);
  EXPECT_EQ(Grid()->Cells(0, 1), "");
  EXPECT_EQ(dir.Read("korvane.QMX"), "Avant;Apres;001;\r\n");
  EXPECT_TRUE(window->Orvane2Enabled());
}

}  // namespace
