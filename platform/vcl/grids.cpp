#include "platform/vcl/grids.h"

#include <QApplication>
#include <QHeaderView>
#include <QPainter>
#include <QScrollBar>
#include <QStyledItemDelegate>

#include "platform/rtl/ansi.h"

namespace vcl {
namespace {
const std::string kEmpty;

// Cell texts start 2 pixels from the cell's left edge and are clipped at its
// right edge, never shortened with an ellipsis.
class CellDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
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
  cells_.resize(5, std::vector<std::string>(static_cast<size_t>(colCount_)));
}

int TStringGridModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : RowCount() - 1;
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
  if (n > old) {
    beginInsertRows(QModelIndex(), old - 1, n - 2);
    cells_.resize(static_cast<size_t>(n), std::vector<std::string>(static_cast<size_t>(colCount_)));
    endInsertRows();
  } else {
    beginRemoveRows(QModelIndex(), n - 1, old - 2);
    cells_.resize(static_cast<size_t>(n));
    endRemoveRows();
  }
}

void TStringGridModel::SetColCount(int n) {
  if (n < 1) n = 1;
  if (n == colCount_) return;
  beginResetModel();
  colCount_ = n;
  for (auto& row : cells_) row.resize(static_cast<size_t>(n));
  endResetModel();
}

const std::string& TStringGridModel::Cell(int col, int row) const {
  if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_) return kEmpty;
  return cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
}

void TStringGridModel::SetCell(int col, int row, std::string text) {
  if (row < 0 || row >= RowCount() || col < 0 || col >= colCount_) return;
  auto& cell = cells_[static_cast<size_t>(row)][static_cast<size_t>(col)];
  if (cell == text) return;
  cell = std::move(text);
  if (row == 0) {
    emit headerDataChanged(Qt::Horizontal, col, col);
  } else {
    const QModelIndex i = index(row - 1, col);
    emit dataChanged(i, i, {Qt::DisplayRole});
  }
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
  setDefaultRowHeight(defaultRowHeight_);
}

void TStringGrid::setRowCount(int n) {
  model_->SetRowCount(n);
  verticalHeader()->setDefaultSectionSize(defaultRowHeight_);
}

void TStringGrid::setColCount(int n) {
  model_->SetColCount(n);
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
  defaultRowHeight_ = h;
  verticalHeader()->setDefaultSectionSize(h);
  // Row 0 is the header; it takes the same height.
  horizontalHeader()->setFixedHeight(h);
}

int TStringGrid::RowHeights(int row) const {
  if (row == 0) return horizontalHeader()->height();
  return verticalHeader()->sectionSize(row - 1);
}

void TStringGrid::setRangeSelect(bool on) {
  rangeSelect_ = on;
  setSelectionMode(on ? QAbstractItemView::ContiguousSelection : QAbstractItemView::SingleSelection);
}

int TStringGrid::TopRow() const { return verticalScrollBar()->value() + 1; }

void TStringGrid::ScrollLineDown() {
  emit lineDownMessage();
  // The scroll range follows the rows only once the view has laid them out.
  updateGeometries();
  QScrollBar* bar = verticalScrollBar();
  if (bar->value() < bar->maximum()) bar->setValue(bar->value() + 1);
}

}  // namespace vcl
