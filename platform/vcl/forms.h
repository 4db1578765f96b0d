// The application object: title, main window, error box, message pumping,
// termination.
#pragma once

#include <functional>
#include <string>

#include "platform/vcl/dialogs.h"

class QSize;
class QWidget;

namespace vcl {

class TApplication {
 public:
  // Application title (Windows-1252): task-bar text and the error box's title.
  std::string Title = "Korvane";
  // Full path of the running program (native bytes). Set at start from the
  // executable's path; tests point it elsewhere.
  std::string ExeName;
  // The first window created.
  QWidget* MainForm = nullptr;

  // Shows the standard error box for an error that escaped a handler.
  void ShowException(const std::string& message);
  // Inside a catch block: shows the error being handled in the standard
  // error box, as an error escaping a handler would be shown.
  void ShowCurrentException();
  // Runs a handler; an error that escapes it ends it and shows in the
  // standard error box, and the program goes on. A terminate request made
  // while a handler runs takes effect once the outermost handler has returned.
  void Run(const std::function<void()>& handler);
  // Runs the message loop until a terminate request (at once when one was
  // already made); returns the exit code.
  int Exec();

  // Handles every window message that is waiting (input held back by a pause
  // included), then returns; it never waits for a message. A menu opened by
  // one of them is the exception: the call returns once it has closed.
  void ProcessMessages();
  // Asks the message loop to end; it ends when control next comes back to it.
  void Terminate();
  bool Terminated() const { return terminated_; }
  void ResetTerminated() { terminated_ = false; }
  // Number of handlers running (nested ones included).
  int HandlerDepth() const { return depth_; }

  // Application.MessageBox: a modal box with the given text, title and buttons.
  MsgResult MessageBox(const std::string& text, const std::string& title, MsgButtons buttons,
                       MsgIcon icon = MsgIcon::None);

 private:
  void QuitIfAsked();
  void RunGuarded(const std::function<void()>& handler);

  bool terminated_ = false;
  bool looping_ = false;
  int depth_ = 0;
};

extern TApplication* Application;

// Places a window, whose outer size (frame included) is `outer`, in the
// middle of its screen's free area.
void CentreOnScreen(QWidget* window, const QSize& outer);

// The information dialog: caption "Information", information icon, one OK.
void ShowInformation(const std::string& text);

}  // namespace vcl
