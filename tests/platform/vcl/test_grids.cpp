// The string grid's cells: kept compactly, read back as they were set.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>

#include "platform/vcl/grids.h"

namespace {

using Table = std::vector<std::vector<std::string>>;  // [row][col], row 0 the headings

Table Cells(const vcl::TStringGrid& g) {
  Table t(static_cast<size_t>(g.RowCount()));
  for (int r = 0; r < g.RowCount(); ++r)
    for (int c = 0; c < g.ColCount(); ++c) t[static_cast<size_t>(r)].push_back(g.Cells(c, r));
  return t;
}

// Cells set, rows added and dropped, rows replaced in one go, in any order:
// the grid reads back what a plain table of texts holds.
TEST(StringGrid, ReadsBackWhatWasSetWhateverTheOrder) {
  vcl::TStringGrid g;
  g.setColCount(3);
  Table want(5, std::vector<std::string>(3));
  const std::vector<std::string> texts{"", "0", "Rouen", "Caen", "Montpellier H\xE9rault Sport Club, \xE9quipe 2",
                                       std::string(300, 'L'), ";", std::string(1, '\0')};
  std::mt19937 gen(1987);
  for (int step = 0; step < 20000; ++step) {
    const unsigned what = gen() % 100;
    if (what < 80) {
      const int r = static_cast<int>(gen() % want.size()), c = static_cast<int>(gen() % 3);
      const std::string& t = texts[gen() % texts.size()];
      g.SetCell(c, r, t);
      want[static_cast<size_t>(r)][static_cast<size_t>(c)] = t;
    } else if (what < 95) {
      const int n = 1 + static_cast<int>(gen() % 40);
      g.setRowCount(n);
      want.resize(static_cast<size_t>(n), std::vector<std::string>(3));
    } else {
      // Rows in one go, given as cells or as lines of fields; runs of equal
      // rows among them.
      vcl::TGridRows rows(';', "0", 2);
      want.resize(1);
      for (int k = static_cast<int>(gen() % 30); k > 0; --k) {
        const std::string a = texts[gen() % 3], b = texts[gen() % 3], c = texts[gen() % texts.size()];
        const bool line = gen() % 2;
        for (int rep = static_cast<int>(gen() % 3); rep >= 0; --rep) {
          if (line) {
            // Two fields read, "0" for an empty or missing one.
            const std::string text = a + ";" + b + ";" + c;
            rows.AddLine(text);
            want.push_back({a.empty() ? "0" : a, b.empty() ? "0" : b, ""});
          } else {
            rows.Add({a, b, c});
            want.push_back({a, b, c});
          }
        }
      }
      g.SetRows(std::move(rows));
    }
    ASSERT_EQ(Cells(g), want) << "step " << step;
  }
  // Outside the grid: nothing, and setting there changes nothing.
  EXPECT_EQ(g.Cells(3, 0), "");
  EXPECT_EQ(g.Cells(0, g.RowCount()), "");
  g.SetCell(0, g.RowCount(), "x");
  g.SetCell(-1, 1, "x");
  EXPECT_EQ(Cells(g), want);
}

TEST(StringGrid, RowsInOneGoAreOneResetOfTheView) {
  vcl::TStringGrid g;
  g.setColCount(3);
  g.SetCell(0, 0, "Equipe recevante");
  int changed = 0, reset = 0;
  QObject::connect(g.Model(), &QAbstractItemModel::dataChanged, [&] { ++changed; });
  QObject::connect(g.Model(), &QAbstractItemModel::modelReset, [&] { ++reset; });
  vcl::TGridRows rows;
  for (int i = 0; i < 1000; ++i) rows.Add({"Rouen", std::to_string(i), "001"});
  g.SetRows(std::move(rows));
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(reset, 1);
  EXPECT_EQ(g.RowCount(), 1001);
  EXPECT_EQ(g.Model()->rowCount(), 1000);
  EXPECT_EQ(g.Cells(1, 1000), "999");
  EXPECT_EQ(g.Cells(0, 0), "Equipe recevante");
  // Cells set one by one are still told one by one.
  g.SetCell(1, 5, "Caen");
  EXPECT_EQ(changed, 1);
}

TEST(StringGrid, CellsReadFromLinesOfFields) {
  vcl::TStringGrid g;
  g.setColCount(3);
  vcl::TGridRows rows(';', "0", 3);
  for (const char* line : {"Rouen;Caen;001;", "Brest;;002;", "", "Lyon", "A;B;C;D;E", ";;;", "  ;x"}) rows.AddLine(line);
  g.SetRows(std::move(rows));
  EXPECT_EQ(Cells(g), (Table{{"", "", ""},
                             {"Rouen", "Caen", "001"},
                             {"Brest", "0", "002"},
                             {"0", "0", "0"},
                             {"Lyon", "0", "0"},
                             {"A", "B", "C"},
                             {"0", "0", "0"},
                             {"  ", "x", "0"}}));
  // A cell set in such a row keeps the others as they read.
  g.SetCell(0, 2, "Caen");
  EXPECT_EQ(Cells(g)[2], (std::vector<std::string>{"Caen", "0", "002"}));
}

TEST(StringGrid, ManyEqualRowsShareOneRecord) {
  // A million rows of "0": one record, shared; a cell set later changes its
  // own row only.
  vcl::TStringGrid g;
  g.setColCount(3);
  vcl::TGridRows rows;
  for (int i = 0; i < 1000000; ++i) rows.Add({"0", "0", "0"});
  g.SetRows(std::move(rows));
  ASSERT_EQ(g.RowCount(), 1000001);
  g.SetCell(1, 500000, "Caen");
  EXPECT_EQ(g.Cells(1, 500000), "Caen");
  EXPECT_EQ(g.Cells(1, 499999), "0");
  EXPECT_EQ(g.Cells(1, 500001), "0");
  EXPECT_EQ(g.Cells(2, 1000000), "0");
  g.setRowCount(3);
  g.setRowCount(5);
  EXPECT_EQ((std::vector<std::string>{g.Cells(0, 2), g.Cells(0, 3), g.Cells(0, 4)}),
            (std::vector<std::string>{"0", "", ""}));
}

}  // namespace

// A new row height, with few rows or with many: every row takes it, and the
// rows, their texts, the current cell, the selection and the scroll position
// stay as they were.
TEST(StringGrid, NewRowHeightKeepsRowsCurrentCellSelectionAndScroll) {
  for (const int count : {40, 3000}) {
    SCOPED_TRACE(count);
    vcl::TStringGrid g;
    g.setColCount(3);
    g.setRangeSelect(true);
    g.resize(300, 200);
    g.show();
    vcl::TGridRows rows(';', "0", 3);
    for (int i = 0; i < count; ++i) rows.AddLine("Rouen " + std::to_string(i) + ";Caen;" + std::to_string(i + 1) + ";");
    g.SetRows(std::move(rows));
    g.SetCell(0, 0, "Equipe recevante");
    g.SetColWidth(2, 40);
    const QModelIndex current = g.Model()->index(count - 3, 1);
    g.selectionModel()->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    g.selectionModel()->select(QItemSelection(g.Model()->index(count - 5, 0), g.Model()->index(count - 3, 1)),
                               QItemSelectionModel::ClearAndSelect);
    g.verticalScrollBar()->setValue(0);
    for (int i = 0; i < 12; ++i) g.ScrollLineDown();
    const Table before = Cells(g);
    const QModelIndexList selectedBefore = g.selectionModel()->selectedIndexes();

    g.setDefaultRowHeight(30);
    EXPECT_EQ(g.DefaultRowHeight(), 30);
    for (const int r : {0, 1, count / 2, count}) EXPECT_EQ(g.RowHeights(r), 30) << r;
    EXPECT_EQ(g.verticalHeader()->length(), 30 * count);
    EXPECT_EQ(g.Model()->rowCount(), count);
    EXPECT_EQ(g.ColWidths(2), 40);
    EXPECT_EQ(Cells(g), before);
    EXPECT_EQ(g.TopRow(), 13);
    EXPECT_EQ(g.currentIndex(), current);
    EXPECT_EQ(g.selectionModel()->selectedIndexes(), selectedBefore);
    EXPECT_EQ(selectedBefore.size(), 6);
    // Scrolling goes on from where it was.
    g.ScrollLineDown();
    EXPECT_EQ(g.TopRow(), 14);
  }
}
