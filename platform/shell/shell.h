// Opening a document or an address ("mailto:...") with the program that the
// desktop associates with it. Every such request goes through a seam that
// tests replace, so that no test starts a real program.
#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>
#include <string>

class QWidget;

namespace shell {

// Show command handed on to the program that opens the file: activate its
// window and show it at its current size and place.
constexpr int SW_SHOW = 5;

// Results. A result greater than 32 means that the file was opened; 32 or
// less is a failure.
constexpr int kOpened = 42;
constexpr int SE_ERR_FNF = 2;       // the file doesn't exist
constexpr int SE_ERR_NOASSOC = 31;  // no program opens it, or the opener failed

// What to do when a request that counted as opened fails after all: the
// opener was still running when the shell returned, and later ended in
// failure. The handler runs on the GUI thread, from the message loop, with
// the failure's result (32 or less); it never runs once `receiver` is gone,
// nor when no receiver was given.
struct LateFailure {
  QPointer<QObject> receiver;
  std::function<void(int result)> handler;
  bool Armed() const { return handler && receiver; }
};

struct ShellRequest {
  // The window that owns whatever the shell itself shows; nullptr stands for
  // the desktop.
  QWidget* owner = nullptr;
  // The verb; "open" in any letter case is the one that the desktop knows.
  std::string operation;
  // A native path (UTF-8 bytes), passed whole, blanks and all; or an address
  // with its scheme ("mailto:..."), a Windows-1252 text like every text of
  // the program.
  std::string file;
  // Parameters and working folder; absent when the caller passes none.
  std::optional<std::string> parameters;
  std::optional<std::string> directory;
  int showCmd = SW_SHOW;
  LateFailure late;
};

class IShell {
 public:
  virtual ~IShell() = default;
  // Opens the request's file; returns a number greater than 32 on success.
  virtual int Execute(const ShellRequest& request) = 0;
};

// The seam in use; never null.
IShell& Shell();
// Installs a seam (not owned); nullptr restores the desktop's shell.
void SetShell(IShell* shell);

// The desktop's shell. With an opener program (xdg-open by default) the file
// goes to it as the one argument of an argument list, never through a
// command interpreter. The call waits at most `checkMs` for the opener's
// verdict (its exit status), handling no message meanwhile, so that input
// is held that long at most and none is set aside. An opener still running
// then counts as a success; it is watched from the message loop, reaped when
// it ends, and a failure then goes to the request's late-failure handler.
// An opener that never ends holds nothing, and is left running when the
// program ends. With no opener installed, Qt's desktop services are asked
// instead.
class DesktopShell : public IShell {
 public:
  // An empty `opener` looks "xdg-open" up in PATH.
  explicit DesktopShell(std::string opener = {}, int checkMs = 80);
  int Execute(const ShellRequest& request) override;

 private:
  std::string opener_;
  int checkMs_;
};

// The number of openers that are still running and watched.
int WatchedOpeners();

// True when `file` starts with an address scheme ("mailto:", "http:"...)
// rather than being a path.
bool IsAddress(const std::string& file);

// Asks the shell in use to open `file`. `parameters` and `directory` may be
// null. Returns what the shell returns: greater than 32 on success; `late`
// learns of a failure that comes only after that.
int ShellExecuteA(QWidget* owner, const char* operation, const std::string& file, const char* parameters,
                  const char* directory, int showCmd, LateFailure late = {});

}  // namespace shell
