/*
 * Draws a framed panel and a paint box that shows a copied picture. Each TPanel setter stores its
 * value and calls UpdateFrame, which sets the contents margins to the frame width, refits the
 * children whose "alignClient" property is true, and schedules a repaint. paintEvent fills the
 * panel, then draws nested one-pixel rings from the outside in: the single border, the outer
 * bevel, then the inner bevel. TPaintBox keeps the last picture and counts copies.
 */
#include "platform/vcl/extctrls.h"

#include <QPainter>

namespace vcl {
namespace {

// One ring of a 3D frame: top and left lines in one colour, bottom and right
// lines in the other; the rectangle then shrinks by one pixel on each side.
void FrameRing(QPainter& p, QRect& r, const QColor& topLeft, const QColor& bottomRight) {
  // Once the rectangle is used up, later rings draw nothing, so a frame wider than the panel stops
  // at its centre.
  if (r.width() <= 0 || r.height() <= 0) return;
  p.setPen(topLeft);
  p.drawLine(r.left(), r.top(), r.right(), r.top());
  p.drawLine(r.left(), r.top(), r.left(), r.bottom());
  p.setPen(bottomRight);
  p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
  p.drawLine(r.right(), r.top(), r.right(), r.bottom());
  r.adjust(1, 1, -1, -1);
}

}  // namespace

TPanel::TPanel(QWidget* parent) : QWidget(parent) { UpdateFrame(); }

void TPanel::setBevelOuter(Bevel b) {
  outer_ = b;
  UpdateFrame();
}

void TPanel::setBevelInner(Bevel b) {
  inner_ = b;
  UpdateFrame();
}

void TPanel::setBevelWidth(int w) {
  // A negative width becomes 0, which draws no bevel rings.
  bevelWidth_ = std::max(0, w);
  UpdateFrame();
}

void TPanel::setBorderSingle(bool on) {
  single_ = on;
  UpdateFrame();
}

int TPanel::FrameWidth() const {
  // For example, a single border with a raised outer bevel, no inner bevel and width 2 gives 2 + 2
  // + 0 = 4.
  return (single_ ? 2 : 0) + (outer_ != bvNone ? bevelWidth_ : 0) + (inner_ != bvNone ? bevelWidth_ : 0);
}

void TPanel::UpdateFrame() {
  const int f = FrameWidth();
  // The margins make contentsRect() start inside the frame, and client-aligned children fill
  // exactly that area.
  setContentsMargins(f, f, f, f);
  AlignControls();
  update();
}

void TPanel::AlignToParentClient() {
  if (QWidget* p = parentWidget()) setGeometry(p->contentsRect());
  AlignControls();
}

void TPanel::AlignControls() {
  for (QObject* o : children()) {
    auto* w = qobject_cast<QWidget*>(o);
    if (w && !w->isWindow() && w->property("alignClient").toBool()) w->setGeometry(contentsRect());
  }
}

void TPanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  AlignControls();
}

void TPanel::paintEvent(QPaintEvent*) {
  QPainter p(this);
  const QPalette& pal = palette();
  p.fillRect(rect(), pal.color(QPalette::Button));
  QRect r = rect();
  if (single_) {
    FrameRing(p, r, pal.color(QPalette::Dark), pal.color(QPalette::Light));
    FrameRing(p, r, pal.color(QPalette::Shadow), pal.color(QPalette::Midlight));
  }
  // The outer bevel goes first, so it lies outside the inner one, and each bevel gives bevelWidth_
  // rings.
  for (Bevel b : {outer_, inner_}) {
    if (b == bvNone) continue;
    const QColor tl = pal.color(b == bvRaised ? QPalette::Light : QPalette::Dark);
    const QColor br = pal.color(b == bvRaised ? QPalette::Dark : QPalette::Light);
    for (int i = 0; i < bevelWidth_; ++i) FrameRing(p, r, tl, br);
  }
}

TPaintBox::TPaintBox(QWidget* parent) : QWidget(parent) {}

void TPaintBox::Draw(const QImage& picture) {
  picture_ = picture;
  ++copies_;
  // repaint() paints at once, so the copy is on screen before Draw returns; a hidden box only
  // keeps the picture.
  if (isVisible()) repaint();
}

void TPaintBox::Clear() {
  picture_ = QImage();
  update();
}

void TPaintBox::paintEvent(QPaintEvent*) {
  if (picture_.isNull()) return;
  QPainter p(this);
  p.drawImage(0, 0, picture_);
}

}  // namespace vcl
