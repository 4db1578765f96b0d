// The string grid: a table of single-byte text cells whose row 0 is the one
// fixed row (the headings) and stays visible while the rows below scroll.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/vcl/gridrows.h"

namespace vcl {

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
