#include "platform/vcl/forms.h"

#include <QCoreApplication>
#include <exception>

#include "platform/vcl/ansi.h"
#include "platform/vcl/sysutils.h"

namespace vcl {
namespace {
TApplication g_application;
}

TApplication* Application = &g_application;

void TApplication::ShowException(const std::string& message) {
  MessageRequest r;
  r.title = Title;
  r.text = ErrorBoxText(message);
  r.icon = MsgIcon::Error;
  r.buttons = MsgButtons::Ok;
  Dialogs().Message(r);
}

void TApplication::Run(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const Exception& e) {
    ShowException(e.Message());
  } catch (const std::bad_alloc&) {
    ShowException("M\xE9moire insuffisante");
  } catch (const std::exception& e) {
    ShowException(ToAnsi(QString::fromLocal8Bit(e.what())));
  }
}

void TApplication::ProcessMessages() {
  if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::Terminate() {
  terminated_ = true;
  if (QCoreApplication::instance()) QCoreApplication::exit(0);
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

void ShowInformation(const std::string& text) {
  MessageRequest r;
  r.title = "Information";
  r.text = text;
  r.icon = MsgIcon::Information;
  r.buttons = MsgButtons::Ok;
  Dialogs().Message(r);
}

}  // namespace vcl
