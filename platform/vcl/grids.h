// The string grid: a table of single-byte text cells whose row 0 is the one
// fixed row (the headings) and stays visible while the rows below scroll.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

namespace vcl {

// The data rows of a grid (grid rows 1 and on), kept compactly: each row is
// one record in one block of bytes, a row without text has no record, and a
// row like the one before it shares its record. A record holds either the
// row's cells, or a line of fields from which the cells are read (see
// AddLine). Built apart, the rows go into a grid in one step
// (TStringGrid::SetRows).
class TGridRows {
 public:
  TGridRows() = default;
  // For rows given as lines (AddLine): each line gives `fields` cells, its
  // fields from the first, separated by `separator`; a field that is empty,
  // or missing from a shorter line, reads as `empty`.
  TGridRows(char separator, std::string empty, int fields)
      : separator_(separator), empty_(std::move(empty)), fields_(fields) {}

  size_t Count() const { return rows_.size(); }
  // Room for `rows` more rows holding `bytes` more bytes of records; a hint,
  // capped, that asks for no memory that isn't there.
  void Reserve(size_t rows, size_t bytes);
  // Gives back the room reserved beyond what the rows use.
  void ShrinkToFit();
  // Appends a row whose cells, from column 0, hold these texts.
  void Add(std::initializer_list<std::string_view> cells) { Add(cells.begin(), cells.size()); }
  void Add(const std::string_view* cells, size_t count);
  // Appends a row whose cells are read from the fields of `line`, as told
  // to the constructor; the line is kept as it is.
  void AddLine(std::string_view line);

 private:
  friend class TStringGridModel;
  static constexpr uint64_t kNoRecord = ~uint64_t{0};
  // Cell `col` of the record that starts at `at`.
  std::string_view Cell(uint64_t at, int col) const;
  // The size in bytes of the record that starts at `at`.
  size_t RecordSize(uint64_t at) const;
  bool IsLine(uint64_t at) const;
  // Appends the record of these cells (`count` of them, the last ones
  // empty ones dropped), or gives kNoRecord for a row without text.
  uint64_t AddRecord(const std::string_view* cells, size_t count);
  // Appends a copy of record `at` of `from`.
  uint64_t CopyRecord(const TGridRows& from, uint64_t at);
  // The record just appended from `at` on, or the one before it if it is the
  // same.
  uint64_t Shared(size_t at);
  void CheckRoom() const;

  std::string bytes_;            // the records
  std::vector<uint64_t> rows_;   // per row, where its record starts, or kNoRecord
  uint64_t last_ = kNoRecord;    // the record last appended, that the next row may share
  char separator_ = ';';
  std::string empty_;
  int fields_ = 0;
};

class TStringGridModel : public QAbstractTableModel {
  Q_OBJECT
 public:
  explicit TStringGridModel(QObject* parent = nullptr);

  int rowCount(const QModelIndex& parent = QModelIndex()) const override;
  int columnCount(const QModelIndex& parent = QModelIndex()) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  int RowCount() const { return static_cast<int>(rows_.Count()) + 1; }
  int ColCount() const { return colCount_; }
  void SetRowCount(int n);
  void SetColCount(int n);
  // The text of a cell, valid until the grid next changes.
  std::string_view Cell(int col, int row) const;
  void SetCell(int col, int row, std::string_view text);
  // Every data row replaced at once, with one reset of the views.
  void SetRows(TGridRows rows);
  // Runs `change` while the views see no data row, then shows the rows
  // again: the views lay the rows out anew, at one go.
  template <typename F>
  void WithoutRows(F&& change) {
    beginResetModel();
    rowsHidden_ = true;
    endResetModel();
    change();
    beginResetModel();
    rowsHidden_ = false;
    endResetModel();
  }

 private:
  // Rebuilds the records, leaving out those that no row uses any more; with
  // `cellsOnly`, lines become the cells read from them.
  void Compact(bool cellsOnly = false);
  void AddGarbage(size_t bytes);

  int colCount_ = 5;
  std::vector<std::string> headings_;  // row 0
  TGridRows rows_;                     // rows 1 and on
  size_t garbage_ = 0;                 // bytes of records that rows may have stopped using
  bool rowsHidden_ = false;            // the views are shown no data row (WithoutRows)
};

class TStringGrid : public QTableView {
  Q_OBJECT
  Q_PROPERTY(int colCount READ ColCount WRITE setColCount)
  Q_PROPERTY(int rowCount READ RowCount WRITE setRowCount)
  Q_PROPERTY(int fixedRows READ FixedRows WRITE setFixedRows)
  Q_PROPERTY(int fixedCols READ FixedCols WRITE setFixedCols)
  Q_PROPERTY(int defaultColWidth READ DefaultColWidth WRITE setDefaultColWidth)
  Q_PROPERTY(int defaultRowHeight READ DefaultRowHeight WRITE setDefaultRowHeight)
  Q_PROPERTY(bool rangeSelect READ RangeSelect WRITE setRangeSelect)

 public:
  explicit TStringGrid(QWidget* parent = nullptr);

  // Row count, heading row included. Setting a value of 1 or more keeps row 0
  // and its texts, adds empty rows or drops the rows beyond the new count.
  int RowCount() const { return model_->RowCount(); }
  void setRowCount(int n);
  int ColCount() const { return model_->ColCount(); }
  void setColCount(int n);
  // Only one fixed row (the headings) and no fixed column are supported.
  int FixedRows() const { return 1; }
  void setFixedRows(int) {}
  int FixedCols() const { return 0; }
  void setFixedCols(int) {}

  // Cell text (Windows-1252); a cell never set reads as the empty text.
  std::string Cells(int col, int row) const { return std::string(model_->Cell(col, row)); }
  // The same without a copy, valid until the grid next changes.
  std::string_view CellView(int col, int row) const { return model_->Cell(col, row); }
  void SetCell(int col, int row, std::string_view text) { model_->SetCell(col, row, text); }
  // Replaces every data row at once: the row count becomes rows.Count() + 1,
  // row 0 and its texts stay. The views are told once, not cell by cell.
  void SetRows(TGridRows rows) { model_->SetRows(std::move(rows)); }

  // Every column takes this width; widths set before for single columns go.
  int DefaultColWidth() const { return defaultColWidth_; }
  void setDefaultColWidth(int w);
  int ColWidths(int col) const;
  void SetColWidth(int col, int w);
  // Every row, the headings row included, takes this height.
  int DefaultRowHeight() const { return defaultRowHeight_; }
  void setDefaultRowHeight(int h);
  int RowHeights(int row) const;

  bool RangeSelect() const { return rangeSelect_; }
  void setRangeSelect(bool on);

  // First data row shown at the top of the scrolling area (1 = no scroll).
  int TopRow() const;
  // One line down, as a vertical scroll message with "line down" does: moves
  // the first visible data row down by one when rows lie below the visible
  // area, else does nothing.
  void ScrollLineDown();

  TStringGridModel* Model() const { return model_; }

 signals:
  // Emitted by every ScrollLineDown, whether the view moved or not.
  void lineDownMessage();

 private:
  TStringGridModel* model_;
  int defaultColWidth_ = 64;
  int defaultRowHeight_ = 24;
  bool rangeSelect_ = false;
};

}  // namespace vcl
