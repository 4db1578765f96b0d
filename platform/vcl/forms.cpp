#include "platform/vcl/forms.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QCoreApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <exception>

#include "platform/rtl/ansi.h"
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
  MessageRequest r;
  r.title = Title;
  r.text = rtl::ErrorBoxText(message);
  r.icon = MsgIcon::Error;
  r.buttons = MsgButtons::Ok;
  Dialogs().Message(r);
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

void TApplication::ShowCurrentException() {
  try {
    throw;
  } catch (const rtl::Exception& e) {
    ShowException(e.Message());
  } catch (const std::bad_alloc&) {
    ShowException("M\xE9moire insuffisante");
  } catch (const std::exception& e) {
    ShowException(rtl::ToAnsi(QString::fromLocal8Bit(e.what())));
  } catch (...) {
    ShowException("Erreur inattendue");
  }
}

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
  MessageRequest r;
  r.title = title;
  r.text = text;
  r.icon = icon;
  r.buttons = buttons;
  return Dialogs().Message(r);
}

void CentreOnScreen(QWidget* window, const QSize& outer) {
  QScreen* s = window->screen();
  if (!s) return;
  const QRect avail = s->availableGeometry();
  const QPoint frame(avail.x() + (avail.width() - outer.width()) / 2,
                     avail.y() + (avail.height() - outer.height()) / 2);
  // A widget's move places its frame with the frame's size of its last move
  // or resize, which lags behind the desktop's: the window itself asks the
  // desktop to put its frame there.
  if (QWindow* w = window->windowHandle()) {
    w->setFramePosition(frame);
  } else {
    window->move(frame);
  }
}

void ShowInformation(const std::string& text) {
  MessageRequest r;
  r.title = "Information";
  r.text = text;
  r.icon = MsgIcon::Information;
  r.buttons = MsgButtons::Ok;
  Dialogs().Message(r);
}

}  // namespace vcl
