/*
 * Shows a prepared report's pages one below another in a scroll area, with a row of optional
 * buttons (zoom, open, save, print, find, help, close) and a status line under them. PageView
 * turns the form's zoom and pages into pixel positions and paints only the pages that meet the
 * area to repaint, through one PageRenderer per paint; the form reads those positions to know the
 * page in view and to scroll to a page or a search hit. ApplyZoom runs when the dialog is shown
 * and on resize (unless the zoom is fixed), and it relays the pages out and scrolls back to the
 * page that was in view. Opening a file replaces the report in place, and ReportChanged then drops
 * the hits and redoes title, layout and scroll.
 */
#include "platform/fastreport/fr_preview.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPaintEvent>
#include <QPainter>
#include <QPrinter>
#include <QScreen>
#include <QScrollBar>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>
#include <memory>

#include "platform/fastreport/fr_dialogs.h"
#include "platform/rtl/ansi.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"

namespace fr {
namespace {

// Used above the first page, between pages, below the last one and on both sides of the widest;
// ShowPage scrolls to a page's top less this gap.
constexpr int kGap = 16;  // pixels around and between the pages
const char kFilter[] = "Rapports pr\xE9par\xE9s (*.prp)";

// The marks are joined to the ANSI text before the single conversion; messages convert the result
// back with ToAnsi.
QString Guillemets(const std::string& ansi) { return rtl::FromAnsi("\xAB\xA0" + ansi + "\xA0\xBB"); }

}  // namespace

// The pages, one below the other, on a grey ground. The pages are laid out
// in 64-bit pixels; the vertical scroll bar counts in steps of `unit_`
// pixels, so that its range stays far within an int however long the
// report, and only the pages that meet the view are painted.
class PageView : public QAbstractScrollArea {
 public:
  explicit PageView(TfrPreviewForm* form) : QAbstractScrollArea(form), form_(form) {
    setObjectName(QStringLiteral("frPreviewPages"));
    // paintEvent fills the whole area to repaint itself, so Qt need not clear the viewport first.
    viewport()->setAutoFillBackground(false);
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
  }

  // Pixels per millimetre at the current zoom.
  double Scale() const { return form_->zoom_ * viewport()->logicalDpiX() / 25.4; }

  // Must run after any change of zoom or pages and before tops_ is read. Example at 96 dpi and
  // zoom 1 (3.7795 px/mm): an A4 page of 297 mm is ceil(1122.5) = 1123 px high, so tops are 16,
  // then 16 + 1123 + 16 = 1155. height_ keeps the gap below the last page.
  void Relayout() {
    const double s = Scale();
    const auto& pages = form_->report_.pages;
    tops_.resize(pages.size());
    double y = kGap;
    double maxW = 0;
    for (size_t i = 0; i < pages.size(); ++i) {
      tops_[i] = std::llround(y);
      y += std::ceil(pages[i].size.height() * s) + kGap;
      maxW = std::max(maxW, pages[i].size.width() * s);
    }
    height_ = static_cast<qint64>(std::ceil(y));
    width_ = static_cast<int>(std::ceil(maxW)) + 2 * kGap;
    UpdateBars();
    viewport()->update();
  }

  // The document's y at the top of the view.
  qint64 Top() const {
    // The bar's range is rounded up, so value × unit_ can pass the overflow. Example: overflow 100
    // 000 005 gives unit_ 6 and range 16 666 668; at the end 16 666 668 × 6 = 100 000 008, cut
    // back to 100 000 005.
    return std::min(static_cast<qint64>(verticalScrollBar()->value()) * unit_, Overflow());
  }
  void ScrollTo(qint64 y) {
    y = std::clamp<qint64>(y, 0, Overflow());
    // Rounds up to the next step, so the view's top never lands above y. Exact when unit_ is 1,
    // and at most unit_ − 1 pixels below y otherwise.
    verticalScrollBar()->setValue(static_cast<int>((y + unit_ - 1) / unit_));
  }
  // Whether the view shows the bottom of the last page.
  bool AtEnd() const { return Overflow() > 0 && Top() >= Overflow(); }

  // Valid only for pages counted by the last Relayout.
  qint64 PageTop(int i) const { return tops_[static_cast<size_t>(i)]; }
  QSize PageSize(int i) const {
    const PreparedPage& p = form_->report_.pages[static_cast<size_t>(i)];
    const double s = Scale();
    // Rounded to nearest while Relayout rounds heights up, so a page never reaches into the gap
    // below it.
    return QSize(static_cast<int>(std::lround(p.size.width() * s)), static_cast<int>(std::lround(p.size.height() * s)));
  }
  // The page's left edge in the document (the pages are centred).
  int PageLeft(int i) const { return (std::max(width_, viewport()->width()) - PageSize(i).width()) / 2; }

  // The page at the document's y: the last one whose top (less the gap
  // above it) is at or above y.
  int PageAt(qint64 y) const {
    // Finds the first page whose top less the gap is below y and steps back one. Example with tops
    // 16 and 1155: y = 1139 gives page 1 and y = 1138 gives page 0. A y above the first page gives
    // 0.
    const auto it = std::upper_bound(tops_.begin(), tops_.end(), y, [](qint64 v, qint64 top) { return v < top - kGap; });
    return std::max(0, static_cast<int>(it - tops_.begin()) - 1);
  }

  // Scrolls as little as needed for the document's point (x, y) to show
  // with the given margins around it.
  void EnsureVisible(int x, qint64 y, int xMargin, int yMargin) {
    QScrollBar* h = horizontalScrollBar();
    const int vw = viewport()->width();
    // setValue keeps the value within the bar's range, so margins near the edges simply stop
    // there.
    if (x - xMargin < h->value()) h->setValue(x - xMargin);
    else if (x + xMargin > h->value() + vw) h->setValue(x + xMargin - vw);
    const qint64 top = Top();
    const int vh = viewport()->height();
    // ScrollTo clamps, so a point near the document's ends scrolls only as far as it can.
    if (y - yMargin < top) ScrollTo(y - yMargin);
    else if (y + yMargin > top + vh) ScrollTo(y + yMargin - vh);
  }

 protected:
  void paintEvent(QPaintEvent* e) override {
    QPainter p(viewport());
    const QRect dirty = e->rect();
    // The whole dirty area goes grey first; the pages are then painted over it.
    p.fillRect(dirty, QColor(0x80, 0x80, 0x80));
    // Taking the smaller count keeps tops_ and pages in step if the report changed before a
    // Relayout.
    const int count = std::min(static_cast<int>(tops_.size()), form_->report_.PageCount());
    if (count == 0) return;
    const qint64 top = Top();
    const int left = horizontalScrollBar()->value();
    const auto hit = form_->CurrentHit();
    // Made once per paint, so each look's font is built once for all the pages in view.
    PageRenderer renderer(p, Scale());
    // From the page above the first one in view: its shadow may reach down.
    for (int i = std::max(0, PageAt(top + dirty.top()) - 1); i < count; ++i) {
      const qint64 y = tops_[static_cast<size_t>(i)] - top;
      // Tops only grow, so nothing further down can meet the dirty area.
      if (y > dirty.bottom()) break;
      const QRect r(QPoint(PageLeft(i) - left, static_cast<int>(y)), PageSize(i));
      // The test includes the 4-pixel shadow, which can meet the dirty area when the page itself
      // does not.
      if (!r.adjusted(0, 0, 4, 4).intersects(dirty)) continue;
      // The shadow is a copy of the page's rectangle moved 4 pixels; the page painted over it
      // leaves only a strip at its right and bottom.
      p.fillRect(r.translated(4, 4), QColor(0x40, 0x40, 0x40));
      // save/restore drop the translation and clip before the border is drawn in viewport
      // coordinates.
      p.save();
      p.translate(r.topLeft());
      p.setClipRect(QRect(QPoint(0, 0), r.size()));
      // Only the page that holds the current hit gets its item highlighted.
      renderer.Render(form_->report_.pages[static_cast<size_t>(i)], hit && hit->page == i ? hit->item : -1);
      p.restore();
      p.setPen(QColor(0x30, 0x30, 0x30));
      // Shrunk by one so the border falls on the page's own last row and column.
      p.drawRect(r.adjusted(0, 0, -1, -1));
    }
  }

  // Only the bars depend on the viewport's size here; the form's own resizeEvent recomputes the
  // zoom.
  void resizeEvent(QResizeEvent*) override { UpdateBars(); }

  // Top() is read from the bar at paint time, so a full repaint replaces moving pixels.
  void scrollContentsBy(int, int) override { viewport()->update(); }

  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Home) {
      form_->ShowPage(0);
    } else if (e->key() == Qt::Key_End) {
      // On an empty report this asks for page −1, and ShowPage returns at once.
      form_->ShowPage(form_->report_.PageCount() - 1);
    } else {
      QAbstractScrollArea::keyPressEvent(e);
    }
  }

 private:
  // The steps of the scroll bar stay below this many.
  static constexpr qint64 kMaxSteps = qint64(1) << 24;

  // Zero when the whole document fits in the view.
  qint64 Overflow() const { return std::max<qint64>(0, height_ - viewport()->height()); }

  void UpdateBars() {
    const QSize vp = viewport()->size();
    const qint64 overflow = Overflow();
    // The smallest step that keeps the range at or below kMaxSteps; 1 for documents up to 16 777
    // 216 pixels beyond the view.
    unit_ = std::max<qint64>(1, (overflow + kMaxSteps - 1) / kMaxSteps);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, static_cast<int>((overflow + unit_ - 1) / unit_));
    // One page of the bar is a viewport height, in steps; the single step is 20 pixels, and at
    // least one step.
    v->setPageStep(static_cast<int>(std::max<qint64>(1, vp.height() / unit_)));
    v->setSingleStep(static_cast<int>(std::max<qint64>(1, 20 / unit_)));
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, width_ - vp.width()));
    h->setPageStep(std::max(1, vp.width()));
    h->setSingleStep(20);
  }

  TfrPreviewForm* form_;
  // Document y of each page's top, in whole pixels, set by Relayout.
  std::vector<qint64> tops_;
  qint64 height_ = 0;
  int width_ = 0;
  // Pixels per step of the vertical bar.
  qint64 unit_ = 1;
};

TfrPreviewForm::TfrPreviewForm(TfrPreparedReport& report, TfrPreviewButtons buttons, TfrPreviewZoom zoom,
                               QWidget* parent)
    : QDialog(parent), report_(report), shown_(buttons) {
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                 Qt::WindowCloseButtonHint);
  // The dialog is modal and works on the caller's report by reference.
  setModal(true);
  setObjectName(QStringLiteral("frPreviewForm"));

  // The buttons stand in a row of their own (no tool bar, whose overflow
  // would add a button of its own on a narrow window).
  auto* bar = new QWidget(this);
  auto* row = new QHBoxLayout(bar);
  row->setContentsMargins(6, 4, 6, 4);
  row->setSpacing(4);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(bar);

  // Each choice sets a zoom mode and re-applies it.
  zoomMenu_ = new QMenu(this);
  zoomMenu_->addAction(QStringLiteral("Largeur de page"), this, [this] { SetZoomPageWidth(); });
  zoomMenu_->addAction(rtl::FromAnsi("Page enti\xE8re"), this, [this] { SetZoomWholePage(); });
  zoomMenu_->addSeparator();
  for (int pc : {50, 75, 100, 150, 200})
    zoomMenu_->addAction(QString::number(pc) + QStringLiteral("\u00A0%"), this, [this, pc] { SetZoomPercent(pc); });

  // No command: the zoom button opens its menu on a click, set below.
  AddButton(pbZoom, "Zoom", "Taille d'affichage des pages", QKeySequence(), nullptr);
  AddButton(pbLoad, "Ouvrir", "Ouvrir un rapport pr\xE9par\xE9 enregistr\xE9 (Ctrl+O)", QKeySequence::Open,
            &TfrPreviewForm::LoadClick);
  AddButton(pbSave, "Enregistrer", "Enregistrer le rapport pr\xE9par\xE9 (Ctrl+S)", QKeySequence::Save,
            &TfrPreviewForm::SaveClick);
  AddButton(pbPrint, "Imprimer", "Imprimer le rapport (Ctrl+P)", QKeySequence::Print, &TfrPreviewForm::PrintClick);
  AddButton(pbFind, "Rechercher", "Rechercher un texte dans les pages (Ctrl+F)", QKeySequence::Find,
            &TfrPreviewForm::FindClick);
  AddButton(pbHelp, "Aide", "Aide sur l'aper\xE7u (F1)", QKeySequence::HelpContents, &TfrPreviewForm::HelpClick);
  AddButton(pbExit, "Fermer", "Fermer l'aper\xE7u (\xC9" "chap)", QKeySequence(), nullptr);
  // buttons_ holds only the shown buttons, in the order added, which is the order of the row.
  for (auto& [which, b] : buttons_) {
    row->addWidget(b);
    if (which == pbZoom) {
      b->setMenu(zoomMenu_);
      b->setPopupMode(QToolButton::InstantPopup);
    } else if (which == pbExit) {
      // Closing is a plain reject, not a command run through AddButton.
      connect(b, &QToolButton::clicked, this, &QDialog::reject);
    }
  }
  row->addStretch();

  view_ = new PageView(this);
  layout->addWidget(view_, 1);
  // The pages have the keyboard from the start: the paging keys act at once.
  view_->setFocus();
  status_ = new QLabel(this);
  status_->setContentsMargins(8, 3, 8, 3);
  layout->addWidget(status_);
  // The page number in the status line follows the scrolling.
  connect(view_->verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { UpdateStatus(); });

  // Only pzOnePage starts with the whole page; any other value starts at page width.
  zoomMode_ = zoom == pzOnePage ? ZoomMode::WholePage : ZoomMode::PageWidth;
  if (QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect avail = screen->availableGeometry();
    resize(std::min(900, avail.width() * 9 / 10), avail.height() * 9 / 10);
  } else {
    resize(900, 700);
  }
  // ApplyZoom needs view_ and status_, so it comes after they are made.
  UpdateTitle();
  ApplyZoom();
}

TfrPreviewForm::~TfrPreviewForm() = default;

QToolButton* TfrPreviewForm::AddButton(TfrPreviewButton which, const char* text, const char* tip,
                                       const QKeySequence& key, void (TfrPreviewForm::*command)()) {
  // A hidden button is never made, so Button returns nullptr for it.
  if (!(shown_ & which)) return nullptr;
  auto* b = new QToolButton(this);
  b->setText(rtl::FromAnsi(text));
  b->setToolButtonStyle(Qt::ToolButtonTextOnly);
  b->setMinimumHeight(26);
  b->setToolTip(rtl::FromAnsi(tip));
  b->setAutoRaise(false);
  b->setFocusPolicy(Qt::TabFocus);
  if (!key.isEmpty()) b->setShortcut(key);
  if (command)
    connect(b, &QToolButton::clicked, this, [this, command] { vcl::Application->Run([this, command] { (this->*command)(); }); });
  buttons_.emplace_back(which, b);
  return b;
}

QList<QToolButton*> TfrPreviewForm::Buttons() const {
  QList<QToolButton*> out;
  for (const auto& [which, b] : buttons_) out << b;
  return out;
}

// Linear search over the shown buttons; nullptr when hidden.
QToolButton* TfrPreviewForm::Button(TfrPreviewButton which) const {
  for (const auto& [w, b] : buttons_)
    if (w == which) return b;
  return nullptr;
}

void TfrPreviewForm::UpdateTitle() {
  QString t = rtl::FromAnsi("Aper\xE7u");
  // The report's title is added only when it isn't empty.
  if (!report_.title.empty()) t += QStringLiteral(" - ") + rtl::FromAnsi(report_.title);
  setWindowTitle(t);
}

void TfrPreviewForm::ApplyZoom() {
  // With no pages nothing is fitted and zoom_ keeps its value.
  if (report_.pages.empty()) {
    view_->Relayout();
    UpdateStatus();
    return;
  }
  double maxW = 0, maxH = 0;
  for (const PreparedPage& p : report_.pages) {
    maxW = std::max(maxW, p.size.width());
    maxH = std::max(maxH, p.size.height());
  }
  const double realScale = view_->viewport()->logicalDpiX() / 25.4;  // pixels per mm at 100 %
  const QSize vp = view_->viewport()->size();
  // While the vertical bar is hidden its width is still taken off, since the zoom may bring it
  // back.
  const int sb = view_->verticalScrollBar()->sizeHint().width();
  // Example: viewport 800 px wide, hidden bar 17 px, A4 of 210 mm at 96 dpi: (800 − 32 − 17) /
  // 793.7 ≈ 0.946, so 95 %. The free room is never taken below 60 px.
  const double fitW = std::max(60.0, vp.width() - 2.0 * kGap - (view_->verticalScrollBar()->isVisible() ? 0 : sb)) /
                      (maxW * realScale);
  const double fitH = std::max(60.0, vp.height() - 2.0 * kGap) / (maxH * realScale);
  // Read before the relayout so the view returns to the same page afterwards.
  const int page = CurrentPage();
  switch (zoomMode_) {
    case ZoomMode::PageWidth: zoom_ = fitW; break;
    case ZoomMode::WholePage: zoom_ = std::min(fitW, fitH); break;
    case ZoomMode::Fixed: break;
  }
  // Kept between 10 % and 800 %, a fixed percentage included.
  zoom_ = std::clamp(zoom_, 0.1, 8.0);
  view_->Relayout();
  ShowPage(page);
  UpdateStatus();
}

void TfrPreviewForm::SetZoomPageWidth() {
  zoomMode_ = ZoomMode::PageWidth;
  ApplyZoom();
}

void TfrPreviewForm::SetZoomWholePage() {
  zoomMode_ = ZoomMode::WholePage;
  ApplyZoom();
}

void TfrPreviewForm::SetZoomPercent(int percent) {
  zoomMode_ = ZoomMode::Fixed;
  zoom_ = percent / 100.0;
  ApplyZoom();
}

int TfrPreviewForm::CurrentPage() const {
  // view_ is null while the constructor is still adding buttons.
  if (report_.pages.empty() || !view_) return 0;
  // At the end of the scroll range the last page is in view, however small
  // the pages.
  if (view_->AtEnd()) return report_.PageCount() - 1;
  // The page that meets the middle of the view.
  return view_->PageAt(view_->Top() + view_->viewport()->height() / 2);
}

void TfrPreviewForm::ShowPage(int page) {
  if (report_.pages.empty()) return;
  page = std::clamp(page, 0, report_.PageCount() - 1);
  // The gap above the page shows at the top; for the first page that is y = 0.
  view_->ScrollTo(view_->PageTop(page) - kGap);
}

QAbstractScrollArea* TfrPreviewForm::PageArea() const { return view_; }

std::optional<Hit> TfrPreviewForm::CurrentHit() const {
  // Index −1 means no hit.
  if (hitIndex_ < 0 || hitIndex_ >= static_cast<int>(hits_.size())) return std::nullopt;
  return hits_[static_cast<size_t>(hitIndex_)];
}

QString TfrPreviewForm::StatusText() const { return status_->text(); }

// Page and occurrence are counted from 1, the zoom shown as a rounded percentage.
void TfrPreviewForm::UpdateStatus() {
  QString s;
  if (report_.pages.empty()) {
    s = QStringLiteral("Aucune page");
  } else {
    s = QStringLiteral("Page %1 sur %2").arg(CurrentPage() + 1).arg(report_.PageCount());
  }
  s += QStringLiteral("    Zoom %1\u00A0%").arg(std::lround(zoom_ * 100));
  if (const auto hit = CurrentHit())
    s += rtl::FromAnsi("    Occurrence ") + QString::number(hitIndex_ + 1) + QStringLiteral(" sur ") +
         QString::number(hits_.size()) + QStringLiteral(" de ") + Guillemets(findText_);
  status_->setText(s);
}

void TfrPreviewForm::ReportChanged() {
  // Hits index the old pages, so they go first.
  hits_.clear();
  hitIndex_ = -1;
  UpdateTitle();
  // Runs before ApplyZoom so tops_ matches the new pages before ShowPage indexes it.
  view_->Relayout();
  ApplyZoom();
  ShowPage(0);
  UpdateStatus();
}

void TfrPreviewForm::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  // A fixed percentage keeps its scale when the window is resized.
  if (zoomMode_ != ZoomMode::Fixed) ApplyZoom();
}

// The viewport has its final size only once shown; the preview then opens at its first page.
void TfrPreviewForm::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  ApplyZoom();
  ShowPage(0);
}

void TfrPreviewForm::LoadClick() {
  FileRequest r{"Ouvrir un rapport pr\xE9par\xE9", kFilter, "prp", lastDir_};
  std::string path;
  if (!ReportDialogs().OpenFile(r, path, this)) return;
  // Keeps the path up to its last '/'; with no '/' rfind gives npos, npos + 1 is 0, and the
  // directory is empty.
  lastDir_ = path.substr(0, path.rfind('/') + 1);
  TfrPreparedReport loaded;
  try {
    loaded = TfrPreparedReport::LoadFromFile(path);
    // An empty report is treated like a file in the wrong form, so the preview never shows a
    // loaded report with no pages.
    if (loaded.pages.empty()) throw EPreparedFormatError("le rapport n'a aucune page");
  } catch (const EPreparedFormatError& e) {
    vcl::ShowMessageBox("Erreur",
                        "Le fichier " + rtl::ToAnsi(Guillemets(rtl::PathToAnsi(path))) +
                            " ne peut pas \xEAtre affich\xE9 :\n" + e.Message(),
                        vcl::MsgIcon::Error);
    return;
  }
  // report_ refers to the caller's report, so the caller's object is replaced.
  report_ = std::move(loaded);
  ReportChanged();
}

void TfrPreviewForm::SaveClick() {
  FileRequest r{"Enregistrer le rapport pr\xE9par\xE9", kFilter, "prp", lastDir_};
  std::string path;
  if (!ReportDialogs().SaveFile(r, path, this)) return;
  lastDir_ = path.substr(0, path.rfind('/') + 1);
  // Errors of the save leave this method.
  report_.SaveToFile(path);
}

void TfrPreviewForm::PrintClick() {
  if (report_.pages.empty()) return;
  QPrinter printer(QPrinter::HighResolution);
  printer.setDocName(report_.title.empty() ? QStringLiteral("Rapport") : rtl::FromAnsi(report_.title));
  printer.setFullPage(true);
  // Only a starting paper for the dialog; PaintPages sets each page's own paper.
  printer.setPageLayout(PageLayoutOf(report_.pages.front()));
  if (!ReportDialogs().PrintDialog(printer, report_.PageCount(), this)) return;
  PrintOptions o;
  // A "to" of 0 keeps the maximum, and PaintPages cuts the range to the report's pages.
  if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
    o.from = printer.fromPage();
    if (printer.toPage() > 0) o.to = printer.toPage();
  }
  o.reverse = printer.pageOrder() == QPrinter::LastPageFirst;
  // A printer that makes the copies itself collates them as asked; for the
  // others (a PDF file) every copy is printed here.
  if (!printer.supportsMultipleCopies()) {
    // When the printer makes the copies itself, o.copies stays 1 so they aren't made twice.
    o.copies = std::max(1, printer.copyCount());
    o.collate = printer.collateCopies();
  }
  // Set again after the dialog, so the print uses the whole paper.
  printer.setFullPage(true);
  // A long print shows how far it is and can be cancelled; a cancelled one
  // leaves nothing behind and says nothing more.
  const std::unique_ptr<IPrintProgress> progress = ReportDialogs().BeginPrintProgress(this);
  // A false from Update stops PaintPages, whose result is not needed here.
  PaintPages(printer, report_, o, [&](int sheet, int sheetCount) { return progress->Update(sheet, sheetCount); });
}

void TfrPreviewForm::FindClick() {
  std::string text = findText_;
  if (!ReportDialogs().AskFindText(text, this) || text.empty()) return;
  // The same text with a current hit moves on to the next one; hits are recounted every time.
  const bool again = text == findText_ && hitIndex_ >= 0;
  findText_ = text;
  hits_ = FindAll(report_, rtl::FromAnsi(text));
  if (hits_.empty()) {
    hitIndex_ = -1;
    // Repaints to remove the highlight of the previous hit.
    view_->viewport()->update();
    UpdateStatus();
    vcl::ShowMessageBox("Rechercher", "Le texte " + rtl::ToAnsi(Guillemets(text)) + " ne figure pas dans le rapport.",
                        vcl::MsgIcon::Information);
    return;
  }
  // Wraps round: with 3 hits, index 2 goes back to 0.
  hitIndex_ = again ? (hitIndex_ + 1) % static_cast<int>(hits_.size()) : 0;
  ShowHit();
}

void TfrPreviewForm::ShowHit() {
  const auto hit = CurrentHit();
  if (!hit) return;
  // The hit's centre is in pixels from the page's top-left corner.
  const PreparedText t = report_.pages[static_cast<size_t>(hit->page)].Item(hit->item);
  const double s = view_->Scale();
  const QPointF centre = t.rect.center() * s;
  // The hit comes to the middle of the view.
  const QSize vp = view_->viewport()->size();
  // Margins of nearly half the view bring the hit to its middle. Example: a view 600 px high gives
  // a margin of 299, leaving the top between y − 301 and y − 299.
  view_->EnsureVisible(view_->PageLeft(hit->page) + static_cast<int>(centre.x()),
                       view_->PageTop(hit->page) + static_cast<qint64>(centre.y()),
                       std::max(kGap, std::min(static_cast<int>(t.rect.width() * s / 2) + kGap, vp.width() / 2 - 1)),
                       std::max(kGap, vp.height() / 2 - 1));
  view_->viewport()->update();
  UpdateStatus();
}

// Lists only the buttons that are shown, in the order of the row.
std::string TfrPreviewForm::HelpText() const {
  std::string s = "Les boutons de l'aper\xE7u :\n";
  if (shown_ & pbZoom)
    s += "\nZoom : choisit la taille d'affichage des pages (largeur de page, page enti\xE8re, de 50 \xE0 200 %).";
  if (shown_ & pbLoad) s += "\nOuvrir : affiche un rapport pr\xE9par\xE9 enregistr\xE9 auparavant (Ctrl+O).";
  if (shown_ & pbSave)
    s += "\nEnregistrer : enregistre les pages affich\xE9" "es dans un fichier, pour les rouvrir plus tard (Ctrl+S).";
  if (shown_ & pbPrint)
    s += "\nImprimer : imprime les pages sur une imprimante, ou dans un fichier PDF (Ctrl+P).";
  if (shown_ & pbFind)
    s += "\nRechercher : trouve un texte dans les pages et le surligne ; rechercher \xE0 nouveau le m\xEAme texte "
         "passe \xE0 l'occurrence suivante (Ctrl+F).";
  if (shown_ & pbHelp) s += "\nAide : affiche ce texte (F1).";
  if (shown_ & pbExit) s += "\nFermer : ferme l'aper\xE7u (\xC9" "chap).";
  s += "\n\nLa molette de la souris et les barres de d\xE9" "filement font d\xE9" "filer les pages ; les touches "
       "D\xE9" "but et Fin m\xE8nent \xE0 la premi\xE8re et \xE0 la derni\xE8re page.";
  return s;
}

void TfrPreviewForm::HelpClick() {
  vcl::ShowMessageBox("Aide de l'aper\xE7u", HelpText(), vcl::MsgIcon::Information);
}

}  // namespace fr
