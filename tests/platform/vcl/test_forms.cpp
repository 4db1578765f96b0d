// A window's frame: the declared outer size and the place in the middle of
// the screen at the first show, and the desktop's frame changes told to the
// window. (The real desktop's frames are seen by the real-display tests.)
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/vcl/forms.h"

namespace {

// A window that passes its events on as a form does.
class FramedWindow : public QWidget {
 public:
  FramedWindow() : frame(this, QSize(300, 200), [this] { ++changes; }) {}
  vcl::TFormFrame frame;
  int changes = 0;

 protected:
  void showEvent(QShowEvent* e) override {
    QWidget::showEvent(e);
    frame.Shown();
  }
  void moveEvent(QMoveEvent* e) override {
    QWidget::moveEvent(e);
    frame.Adjust();
  }
  void resizeEvent(QResizeEvent* e) override {
    QWidget::resizeEvent(e);
    frame.Adjust();
  }
};

// What the X11 platform hands a window for an event: the raw event, whose
// first byte is its type (the top bit marks a sent event).
void Native(FramedWindow& w, unsigned char type, const char* kind = "xcb_generic_event_t") {
  unsigned char event[32] = {type};
  w.frame.NativeEvent(kind, event);
}

QPoint Centred(const QSize& outer) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  return QPoint(avail.x() + (avail.width() - outer.width()) / 2, avail.y() + (avail.height() - outer.height()) / 2);
}

TEST(FormFrame, FirstShowGivesTheDeclaredSizeInTheMiddleOfTheScreen) {
  FramedWindow w;
  w.resize(120, 80);
  w.show();
  // The frame of the offscreen platform is known at once.
  const QMargins m = w.windowHandle()->frameMargins();
  EXPECT_EQ(w.size(), QSize(300 - m.left() - m.right(), 200 - m.top() - m.bottom()));
  EXPECT_EQ(w.frame.OuterWidth(), 300);
  EXPECT_EQ(w.windowHandle()->framePosition(), Centred(QSize(300, 200)));

  // Without a frame, the outer size is the window's own.
  FramedWindow bare;
  bare.setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
  bare.show();
  EXPECT_EQ(bare.size(), QSize(300, 200));
  EXPECT_EQ(bare.pos(), Centred(QSize(300, 200)));
}

TEST(FormFrame, TheUsersSizeAndPlaceHoldAfterwards) {
  FramedWindow w;
  w.show();
  const QMargins m = w.windowHandle()->frameMargins();
  w.resize(250, 150);
  w.move(10, 20);
  Native(w, 28);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.size(), QSize(250, 150));
  EXPECT_EQ(w.windowHandle()->framePosition(), QPoint(10, 20));
  EXPECT_EQ(w.frame.OuterWidth(), 250 + m.left() + m.right());
}

// Maximised by the desktop at its first show, before its declared size
// held: restored, it comes back at the declared outer size, centred. A
// window that the user has resized and then maximises comes back at the
// user's size.
TEST(FormFrame, MaximisedAtTheFirstShowComesBackAtTheDeclaredSize) {
  const QRect avail = QGuiApplication::primaryScreen()->availableGeometry();
  FramedWindow w;
  w.resize(120, 80);
  w.showMaximized();
  QCoreApplication::processEvents();
  const QMargins m = w.windowHandle()->frameMargins();
  ASSERT_TRUE(w.isMaximized());
  EXPECT_EQ(w.frame.OuterWidth(), avail.width()) << "a maximised window was resized";
  w.showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.size(), QSize(300 - m.left() - m.right(), 200 - m.top() - m.bottom()));
  EXPECT_EQ(w.windowHandle()->framePosition(), Centred(QSize(300, 200)));
  // Once held, the declared size is not asked again.
  w.resize(250, 150);
  w.move(10, 20);
  w.showMaximized();
  QCoreApplication::processEvents();
  ASSERT_TRUE(w.isMaximized());
  w.showNormal();
  QCoreApplication::processEvents();
  EXPECT_EQ(w.size(), QSize(250, 150));
  EXPECT_EQ(w.windowHandle()->framePosition(), QPoint(10, 20));
}

TEST(FormFrame, PropertyChangesAreToldOnceQtHasHandledThem) {
  FramedWindow w;
  w.show();
  Native(w, 28);
  Native(w, 28 | 0x80);  // a sent one counts too
  EXPECT_EQ(w.changes, 0) << "told later, not from inside the event";
  QCoreApplication::processEvents();
  EXPECT_EQ(w.changes, 1) << "changes that come together are told once";
  // Other events, and events of another kind of platform, tell nothing.
  Native(w, 12);
  Native(w, 22);
  Native(w, 28, "windows_generic_MSG");
  w.frame.NativeEvent("xcb_generic_event_t", nullptr);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.changes, 1);
  Native(w, 28);
  QCoreApplication::processEvents();
  EXPECT_EQ(w.changes, 2);
}

}  // namespace
