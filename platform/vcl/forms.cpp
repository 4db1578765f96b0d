#include "platform/vcl/forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/rtl/sysutils.h"

namespace vcl {
namespace {
TApplication g_application;
// The longest that one pass of the message pump goes on while messages keep
// coming.
constexpr int kDureeMaxMessagesMs = 250;
}

TApplication* Application = &g_application;

void TApplication::ShowException(const std::string& message) {
  ShowMessageBox(Title, rtl::ErrorBoxText(message), MsgIcon::Error);
}

void TApplication::Run(const std::function<void()>& handler) {
  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  };
  {
    Depth depth(depth_);
    RunGuarded(handler);
  }
  QuitIfAsked();
}

void TApplication::RunGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (...) {
    ShowCurrentException();
  }
}

void TApplication::ShowCurrentException() { ShowException(rtl::CurrentExceptionText()); }

void TApplication::ProcessMessages() {
  if (!QCoreApplication::instance()) return;
  // Input that came during a pause was set aside by the platform layer, which
  // looks at it again only when the event loop is woken (the GLib dispatcher
  // otherwise sees nothing new to do): wake it, so that every click, key and
  // close request that waits now is handled here.
  if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance()) dispatcher->wakeUp();
  // Pass after pass until nothing is left, what those messages post in turn
  // included; the time limit only guards against a source that never dries up.
  QCoreApplication::processEvents(QEventLoop::AllEvents, kDureeMaxMessagesMs);
  // A menu that one of them opened holds the caller until it is closed, and
  // answers the pointer meanwhile.
  if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
    while (QApplication::activePopupWidget())
      QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  }
}

void TApplication::Terminate() {
  terminated_ = true;
  QuitIfAsked();
}

// The loop is left only once no handler runs any more: a box shown by a
// handler after the request (the error box of a draw that could not save,
// say) still waits for the user.
void TApplication::QuitIfAsked() {
  if (terminated_ && depth_ == 0 && looping_ && QCoreApplication::instance()) QCoreApplication::exit(0);
}

int TApplication::Exec() {
  if (terminated_ || !QCoreApplication::instance()) return 0;
  looping_ = true;
  const int rc = QCoreApplication::exec();
  looping_ = false;
  return rc;
}

MsgResult TApplication::MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                                   MsgIcon icon) {
  return ShowMessageBox(title, text, icon, buttons);
}

namespace {

// Where a frame of the size `outer` stands in the middle of the screen's
// free area.
QPoint CentredFrame(const QScreen* s, const QSize& outer) {
  const QRect avail = s->availableGeometry();
  return QPoint(avail.x() + (avail.width() - outer.width()) / 2, avail.y() + (avail.height() - outer.height()) / 2);
}

}  // namespace

void CentreOnScreen(QWidget* window, const QSize& outer) {
  QScreen* s = window->screen();
  if (!s) return;
  const QPoint frame = CentredFrame(s, outer);
  // A widget's move places its frame with the frame's size of its last move
  // or resize, which lags behind the desktop's: the window itself asks the
  // desktop to put its frame there.
  if (QWindow* w = window->windowHandle()) {
    w->setFramePosition(frame);
  } else {
    window->move(frame);
  }
}

void TFormFrame::Shown() {
  if (shownOnce_) return;
  shownOnce_ = true;
  Adjust();
}

// The widget's own frame geometry keeps the frame's size of its last move or
// resize; the window's asks the platform.
int TFormFrame::OuterWidth() const {
  if (const QWindow* w = window_->windowHandle()) return w->frameGeometry().width();
  return window_->frameGeometry().width();
}

bool IsPropertyChange(const QByteArray& eventType, const void* message) {
  constexpr unsigned char kXcbPropertyNotify = 28;
  return message && eventType == "xcb_generic_event_t" &&
         (static_cast<const unsigned char*>(message)[0] & 0x7F) == kXcbPropertyNotify;
}

void TFormFrame::NativeEvent(const QByteArray& eventType, void* message) {
  // The frame changes with no event of Qt's, not even when a maximise or a
  // restore changes it after the new size has come: any property change of
  // the window is followed, once Qt has handled it, by a look at the outer
  // size.
  if (IsPropertyChange(eventType, message) && !followPending_) {
    followPending_ = true;
    QMetaObject::invokeMethod(window_, [this] { FollowFrame(); }, Qt::QueuedConnection);
  }
}

// The frame has changed: the first framing gives the window its declared
// outer size, and the window hears of it.
void TFormFrame::FollowFrame() {
  followPending_ = false;
  Adjust();
  if (frameChanged_) frameChanged_();
}

bool PassingFrame(const QMargins& m, const QSize& outer) {
  return m.left() < 0 || m.top() < 0 || m.right() < 0 || m.bottom() < 0 || m.left() + m.right() >= outer.width() ||
         m.top() + m.bottom() >= outer.height();
}

void TFormFrame::Adjust() {
  if (!shownOnce_ || !window_->isVisible()) return;
  const QMargins m = window_->windowHandle() ? window_->windowHandle()->frameMargins() : QMargins();
  const Qt::WindowStates state = window_->windowState();
  if (state & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    // The desktop gives the size now; a resize would only change the size
    // that the window comes back to. The desktop may have taken the window
    // over before its declared size held: it maximised it as it mapped it,
    // the size that it gave coming before the window knew, so that the
    // window, in the normal state, had the whole screen. The declared size
    // and place are then given when the window is back to normal.
    const QRect avail = window_->screen() ? window_->screen()->availableGeometry() : QRect();
    const bool hadTheScreen = normalSeen_ == window_->size() &&
                              normalSeen_.width() + m.left() + m.right() >= avail.width() &&
                              normalSeen_.height() + m.top() + m.bottom() >= avail.height();
    // Given back once already, and resized by the user since: that size
    // holds.
    const bool resizedSince = overtaken_ && askedFrame_ && normalSeen_.isValid() && normalSeen_ != given_;
    if (!held_ && resizedSince) {
      held_ = true;
    } else if (!held_ || ((state & (Qt::WindowMaximized | Qt::WindowFullScreen)) && hadTheScreen)) {
      held_ = false;
      overtaken_ = true;
      askedFrame_.reset();
      overtakenFrame_ = m;
    }
    return;
  }
  if (!asking_) normalSeen_ = window_->size();
  if (held_) return;
  if (askedFrame_ && *askedFrame_ == m) {
    // Asked with this frame: held once the desktop has answered. The
    // window's size follows a resize at once, its place only with the
    // desktop's answer.
    if (asking_) return;
    const QPoint at = window_->windowHandle() ? window_->windowHandle()->framePosition() : window_->pos();
    // (Back from the desktop's hold, the frame that the window had then is
    // the one that the platform still tells until the desktop's new frame
    // is known.)
    if (window_->size() == given_ && at == askedAt_ && !(overtaken_ && m == overtakenFrame_)) {
      held_ = true;
    }
    return;
  }
  if (askedFrame_ || overtaken_) {
    // The frame has changed before the desktop answered (the first frame
    // of a window being maximised or restored is a passing one), or the
    // window is back to normal after the desktop took it over: asked anew,
    // with the frame it has now.
    if (!m.isNull() && !PassingFrame(m, outer_)) Ask(m);
    return;
  }
  if (given_.isValid() && window_->size() != given_) {
    // Resized by the user (or the desktop) since the first show: that size
    // holds.
    held_ = true;
    return;
  }
  // Unframed so far and already placed: nothing new until a frame comes.
  if (m.isNull() && given_.isValid()) return;
  if (PassingFrame(m, outer_)) return;
  Ask(m);
}

// Asks for the declared outer size with the frame `m`, and for the middle of
// the screen.
void TFormFrame::Ask(const QMargins& m) {
  given_ = QSize(outer_.width() - m.left() - m.right(), outer_.height() - m.top() - m.bottom());
  if (!m.isNull()) askedFrame_ = m;
  if (const QScreen* s = window_->screen()) askedAt_ = CentredFrame(s, outer_);
  asking_ = true;
  if (window_->size() != given_) window_->resize(given_);
  QWindow* w = window_->windowHandle();
  if (w && !m.isNull()) {
    // The window's own place, from the frame that it has now: asked for
    // its frame's place, the platform uses the frame that it last knew,
    // which lags behind the desktop's while the desktop restores the window.
    w->setPosition(askedAt_ + QPoint(m.left(), m.top()));
  } else {
    CentreOnScreen(window_, outer_);
  }
  asking_ = false;
}

void ShowInformation(const std::string& text) {
  ShowMessageBox("Information", text, MsgIcon::Information);
}

}  // namespace vcl
