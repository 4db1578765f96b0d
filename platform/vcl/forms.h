// The application object: title, main window, error box, message pumping,
// termination.
#pragma once

#include <QMargins>
#include <QPoint>
#include <QSize>
#include <functional>
#include <optional>
#include <string>

#include "platform/vcl/dialogs.h"

class QByteArray;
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

// Whether a window's native event is a change of one of its X11 properties:
// the desktop tells the size of the frame it drew around a window that way
// (_NET_FRAME_EXTENTS), and Qt reads it anew but sends no event for it.
bool IsPropertyChange(const QByteArray& eventType, const void* message);

// Whether a frame that Qt measured is one the desktop is still building (a
// side of it negative, or as wide or as high as the window's size `outer`):
// not the real one, which follows.
bool PassingFrame(const QMargins& frame, const QSize& outer);

// A window's declared outer size, frame included, and its place in the
// middle of the screen, which the desktop's frame around the window makes
// known only once it is drawn. Both are given when the window is first
// shown, and once more when the desktop has framed it, unless the user has
// resized it meanwhile; after that the user's size and place hold, framed or
// not. A window that the desktop maximises (or minimises) before its declared
// size has held gets both when it is first back to normal. The window passes
// its events on, each after its base class has handled it (NativeEvent
// before), and hears of every later change of the frame through
// `frameChanged`.
class TFormFrame {
 public:
  TFormFrame(QWidget* window, QSize outer, std::function<void()> frameChanged)
      : window_(window), outer_(outer), frameChanged_(std::move(frameChanged)) {}

  // From the window's showEvent.
  void Shown();
  // From the window's moveEvent and resizeEvent.
  void Adjust();
  // From the window's nativeEvent.
  void NativeEvent(const QByteArray& eventType, void* message);

  // The outer width, frame included, as the desktop has it now.
  int OuterWidth() const;

 private:
  void FollowFrame();
  void Ask(const QMargins& frame);

  QWidget* window_;
  QSize outer_;
  std::function<void()> frameChanged_;
  bool shownOnce_ = false;
  bool followPending_ = false;
  // The declared size (or the user's) holds: nothing more is asked.
  bool held_ = false;
  // The desktop took the window over (maximised, minimised or full screen)
  // before the declared size held; the frame that the window had then.
  bool overtaken_ = false;
  QMargins overtakenFrame_;
  // Inside Ask: the window's size is the one being asked for.
  bool asking_ = false;
  // The client size last asked for (invalid before the first show), and
  // the frame it was asked with, once the window is framed.
  QSize given_;
  std::optional<QMargins> askedFrame_;
  // Where the frame was asked to stand.
  QPoint askedAt_;
  // The window's size when it was last seen in the normal state.
  QSize normalSeen_;
};

// The information dialog: caption "Information", information icon, one OK.
void ShowInformation(const std::string& text);

}  // namespace vcl
