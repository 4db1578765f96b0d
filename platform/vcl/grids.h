// The string grid: a table of single-byte text cells whose row 0 is the one
// fixed row (the headings) and stays visible while the rows below scroll.
#pragma once

#include <QAbstractTableModel>
#include <QTableView>
#include <string>
#include <vector>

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

  int RowCount() const { return static_cast<int>(cells_.size()); }
  int ColCount() const { return colCount_; }
  void SetRowCount(int n);
  void SetColCount(int n);
  const std::string& Cell(int col, int row) const;
  void SetCell(int col, int row, std::string text);

 private:
  int colCount_ = 5;
  std::vector<std::vector<std::string>> cells_;  // [row][col], row 0 the headings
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
  const std::string& Cells(int col, int row) const { return model_->Cell(col, row); }
  void SetCell(int col, int row, std::string text) { model_->SetCell(col, row, std::move(text)); }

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
