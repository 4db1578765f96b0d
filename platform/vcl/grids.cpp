/*
 * Shows a TGridRows store as a Qt table: the model answers the view from the compact records, with
 * grid row 0 kept apart in `headings_` and shown by the horizontal header, and TStringGrid sets up
 * a QTableView around it. A cell edit or a row drop leaves old records in the byte block and
 * counts their size in `garbage_`; once that outweighs the live data, Compact rebuilds the store.
 * Changing the row height hides every row through WithoutRows, then puts back the current cell,
 * the selection and the scroll position.
 */
#include "platform/vcl/grids.h"

#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/rtl/ansi.h"

namespace vcl {
namespace {

// Cell texts start 2 pixels from the cell's left edge and are clipped at its
// right edge, never shortened with an ellipsis.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    // The background, selection and focus are drawn by the style with the text cleared, so the
    // style can't elide it; the text is then drawn here, clipped to the cell and 2 pixels in, on
    // one line.
    QStyleOptionViewItem o(option);
    initStyleOption(&o, index);
    const QString text = o.text;
    o.text.clear();
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, painter, o.widget);
    painter->save();
    painter->setClipRect(o.rect);
    painter->setFont(o.font);
    painter->setPen(o.palette.color((o.state & QStyle::State_Selected) ? QPalette::HighlightedText : QPalette::Text));
    painter->drawText(o.rect.adjusted(2, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
    painter->restore();
  }
};
}  // namespace

// The model shows the data rows (grid rows 1 and on) as its rows; grid row 0
// is shown by the horizontal header, so that it stays in place while the data
// rows scroll.
TStringGridModel::TStringGridModel(QObject* parent) : QAbstractTableModel(parent) {
  headings_.resize(static_cast<size_t>(colCount_));
  // Four data rows without records, so a new grid has 5 rows counting the headings, and
  // `headings_` gives 5 columns.
  rows_.rows_.resize(4, TGridRows::kNoRecord);
}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
  // Model row r is grid row r + 1, so the count is one less than RowCount; inside WithoutRows it
  // is 0.
  return parent.isValid() || rowsHidden_ ? 0 : RowCount() - 1;
}

int TStringGridModel::columnCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : colCount_; }

QVariant TStringGridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole) return rtl::FromAnsi(Cell(index.column(), index.row() + 1));
  return {};
}

QVariant TStringGridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  if (orientation == Qt::Horizontal && role == Qt::DisplayRole) return rtl::FromAnsi(Cell(section, 0));
  if (orientation == Qt::Horizontal && role == Qt::TextAlignmentRole)
    return QVariant::fromValue(Qt::AlignLeft | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags TStringGridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void TStringGridModel::SetRowCount(int n) {
  if (n < 1) n = 1;
  const int old = RowCount();
  if (n == old) return;
  TGridRows::Rows& rows = rows_.rows_;
  if (n > old) {
    // Model rows run one below grid rows: from 5 grid rows to 7, model rows 4 to 5 are inserted as
    // rows without records.
    beginInsertRows(QModelIndex(), old - 1, n - 2);
    rows.resize(static_cast<size_t>(n - 1), TGridRows::kNoRecord);
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), n - 1, old - 2);
    size_t dropped = 0;
    for (size_t r = static_cast<size_t>(n - 1); r < rows.size(); ++r)
      if (r == 0 || rows[r] != rows[r - 1]) dropped += rows_.RecordSize(rows[r]);
    rows.resize(static_cast<size_t>(n - 1));
    if (rows.capacity() > 2 * rows.size() + 1024) rows.shrink_to_fit();
    // The record last appended may not belong to the row before the next one appended, so nothing
    // may share it.
    rows_.last_ = TGridRows::kNoRecord;
    AddGarbage(dropped);
    endRemoveRows();
  }
}

void TStringGridModel::SetColCount(int n) {
  if (n < 1) n = 1;
  if (n == colCount_) return;
  beginResetModel();
  colCount_ = n;
  headings_.resize(static_cast<size_t>(n));
  // Cells beyond the last column are gone, also if columns come back later.
  Compact(true);
  endResetModel();
}

std::string_view TStringGridModel::Cell(int col, int row) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_) return {};
  if (row == 0) return headings_[static_cast<size_t>(col)];
  return rows_.Cell(rows_.rows_[static_cast<size_t>(row - 1)], col);
}

void TStringGridModel::SetCell(int col, int row, std::string_view text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_) return;
  if (Cell(col, row) == text) return;
  if (row == 0) {
    headings_[static_cast<size_t>(col)] = std::string(text);
    emit headerDataChanged(Qt::Horizontal, col, col);
    return;
  }
  // The row gets a new record; its cells are copied first, as appending may
  // move the records.
  uint64_t& at = rows_.rows_[static_cast<size_t>(row - 1)];
  std::vector<std::string> cells(static_cast<size_t>(colCount_));
  for (int c = 0; c < colCount_; ++c) cells[static_cast<size_t>(c)] = std::string(rows_.Cell(at, c));
  cells[static_cast<size_t>(col)] = std::string(text);
  std::vector<std::string_view> views(cells.begin(), cells.end());
  const size_t old = rows_.RecordSize(at);
  // Cleared before so the new record is not merged with a record of another row, and after so the
  // next appended row doesn't share this one.
  rows_.last_ = TGridRows::kNoRecord;
  at = rows_.AddRecord(views.data(), views.size());
  rows_.last_ = TGridRows::kNoRecord;
  // The old record is counted even if a neighbouring row still uses it; Compact drops only what no
  // row uses.
  AddGarbage(old);
  const QModelIndex i = index(row - 1, col);
  emit dataChanged(i, i, {Qt::DisplayRole});
}

void TStringGridModel::SetRows(TGridRows rows) {
  rows.ShrinkToFit();
  beginResetModel();
  rows_ = std::move(rows);
  // The new store's `last_` may point at any record, not at the one the next appended row follows.
  rows_.last_ = TGridRows::kNoRecord;
  garbage_ = 0;
  endResetModel();
}

void TStringGridModel::AddGarbage(size_t bytes) {
  garbage_ += bytes;
  // Rebuilding costs about the rows and their live records; it is done once
  // the records left behind outweigh them.
  if (garbage_ > 4096 && garbage_ > rows_.bytes_.size() / 2 + 8 * rows_.rows_.size()) Compact();
}

void TStringGridModel::Compact(bool cellsOnly) {
  TGridRows fresh(rows_.separator_, rows_.empty_, rows_.fields_);
  fresh.rows_.reserve(rows_.rows_.size());
  // `before` is the source record last copied and `after` its copy, so a run of rows sharing a
  // record still shares one copy.
  uint64_t before = TGridRows::kNoRecord, after = TGridRows::kNoRecord;
  std::vector<std::string_view> cells(static_cast<size_t>(colCount_));
  for (const uint64_t at : rows_.rows_) {
    if (at == TGridRows::kNoRecord || at != before) {
      before = at;
      // Lines are copied byte for byte; AddRecord would turn them into cells and lose the line's
      // own text.
      if (!cellsOnly && rows_.IsLine(at)) {
        after = fresh.CopyRecord(rows_, at);
      } else {
        for (int c = 0; c < colCount_; ++c) cells[static_cast<size_t>(c)] = rows_.Cell(at, c);
        // Shared may merge this record with the copy made just before it when the bytes match.
        after = fresh.AddRecord(cells.data(), cells.size());
      }
    }
    fresh.rows_.push_back(after);
  }
  fresh.bytes_.shrink_to_fit();
  fresh.last_ = TGridRows::kNoRecord;
  rows_ = std::move(fresh);
  garbage_ = 0;
}

TStringGrid::TStringGrid(QWidget* parent) : QTableView(parent), model_(new TStringGridModel(this)) {
  setModel(model_);
  setItemDelegate(new CellDelegate(this));
  setTextElideMode(Qt::ElideNone);
  verticalHeader()->hide();
  verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
  horizontalHeader()->setSectionsClickable(false);
  horizontalHeader()->setHighlightSections(false);
  horizontalHeader()->setStretchLastSection(false);
  horizontalHeader()->setMinimumSectionSize(0);
  verticalHeader()->setMinimumSectionSize(0);
  setEditTriggers(QAbstractItemView::NoEditTriggers);
  setShowGrid(true);
  setWordWrap(false);
  setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
  setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  setSelectionBehavior(QAbstractItemView::SelectItems);
  setSelectionMode(QAbstractItemView::SingleSelection);
  setDefaultColWidth(defaultColWidth_);
  verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
  // Grid row 0 is the header, so it is given the height of a data row.
  horizontalHeader()->setFixedHeight(defaultRowHeight_);
}

void TStringGrid::setRowCount(int n) { model_->SetRowCount(n); }

void TStringGrid::setColCount(int n) {
  model_->SetColCount(n);
  // New columns get the default width, and every column loses any width set on its own.
  setDefaultColWidth(defaultColWidth_);
}

void TStringGrid::setDefaultColWidth(int w) {
  defaultColWidth_ = w;
  horizontalHeader()->setDefaultSectionSize(w);
  for (int c = 0; c < ColCount(); ++c) horizontalHeader()->resizeSection(c, w);
}

int TStringGrid::ColWidths(int col) const { return horizontalHeader()->sectionSize(col); }

void TStringGrid::SetColWidth(int col, int w) { horizontalHeader()->resizeSection(col, w); }

void TStringGrid::setDefaultRowHeight(int h) {
  QHeaderView* rows = verticalHeader();
  if (h != defaultRowHeight_ || rows->defaultSectionSize() != h) {
    // The view would walk every row to give it the new height, telling
    // itself row by row: it is shown no row while the height changes, and
    // lays them all out again at the new height at one go. The current cell,
    // the selection and the scroll position are kept.
    const QModelIndex current = currentIndex();
    // Model rows and columns are taken out now, as the reset inside WithoutRows clears the current
    // index and the selection.
    const int currentRow = current.isValid() ? current.row() : -1, currentCol = current.column();
    std::vector<QRect> selected;
    for (const QItemSelectionRange& r : selectionModel()->selection())
      selected.emplace_back(QPoint(r.left(), r.top()), QPoint(r.right(), r.bottom()));
    const int top = verticalScrollBar()->value(), left = horizontalScrollBar()->value();
    // Rows hidden, setting the default size walks no rows; the later reset lays them all out at
    // the new height.
    model_->WithoutRows([&] { rows->setDefaultSectionSize(h); });
    updateGeometries();
    if (currentRow >= 0)
      selectionModel()->setCurrentIndex(model_->index(currentRow, currentCol), QItemSelectionModel::NoUpdate);
    QItemSelection selection;
    for (const QRect& r : selected)
      selection.select(model_->index(r.top(), r.left()), model_->index(r.bottom(), r.right()));
    if (!selection.isEmpty()) selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    // With ScrollPerItem the vertical value counts whole rows, so the old value shows the same top
    // row again.
    verticalScrollBar()->setValue(top);
    horizontalScrollBar()->setValue(left);
    viewport()->update();
  }
  defaultRowHeight_ = h;
  // Row 0 is the header; it takes the same height.
  horizontalHeader()->setFixedHeight(h);
}

int TStringGrid::RowHeights(int row) const {
  // Row 0 is the header, whose fixed height is set with the default row height; data rows are
  // vertical sections from 0.
  if (row == 0) return horizontalHeader()->height();
  return verticalHeader()->sectionSize(row - 1);
}

void TStringGrid::setRangeSelect(bool on) {
  rangeSelect_ = on;
  setSelectionMode(on ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

// The bar's value is the number of data rows scrolled past, so 0 gives row 1.
int TStringGrid::TopRow() const { return verticalScrollBar()->value() + 1; }

void TStringGrid::ScrollLineDown() {
  emit lineDownMessage();
  // The scroll range follows the rows only once the view has laid them out.
  updateGeometries();
  QScrollBar* bar = verticalScrollBar();
  if (bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
}

}  // namespace vcl
