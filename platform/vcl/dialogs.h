// Every modal thing the program shows goes through this seam: message boxes,
// the standard error box and the open-file dialog. The default shows real Qt
// dialogs; tests install a scripted one and check the exact texts.
#pragma once

#include <string>
#include <vector>

class QWidget;

namespace vcl {

enum class MsgIcon { None, Information, Warning, Error };
enum class MsgButtons { Ok, OkCancel, Yes };
enum class MsgResult { Ok, Cancel, Yes };

// One modal message box. Texts are Windows-1252.
struct MessageRequest {
  std::string title;
  std::string text;
  MsgIcon icon = MsgIcon::None;
  MsgButtons buttons = MsgButtons::Ok;
};

// One open-file dialog. Paths are native (UTF-8); the filter is
// Windows-1252, in the platform's "description|pattern;pattern" form.
struct OpenFileRequest {
  std::string filter;
  std::string initialDir;
};

class IDialogs {
 public:
  virtual ~IDialogs() = default;
  virtual MsgResult Message(const MessageRequest& request) = 0;
  // True with the chosen path in `fileName`; false when cancelled.
  virtual bool OpenFile(const OpenFileRequest& request, std::string& fileName) = 0;
};

// The seam in use; never null.
IDialogs& Dialogs();
// Shows one message box through the seam.
MsgResult ShowMessageBox(std::string title, std::string text, MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);
// Installs a seam (not owned); nullptr restores the Qt dialogs.
void SetDialogs(IDialogs* dialogs);

// The real dialogs, on Qt.
class QtDialogs : public IDialogs {
 public:
  MsgResult Message(const MessageRequest& request) override;
  bool OpenFile(const OpenFileRequest& request, std::string& fileName) override;
};

// Name patterns that a dialog filter's pattern list stands for on a
// case-sensitive file system: each "*.EXT" gives every case of EXT, and
// "*.HTM" also gives "*.html".
std::vector<std::string> FilterPatterns(const std::string& patterns);

}  // namespace vcl

namespace vcl {

// The open-file dialog component: the caller sets Filter and InitialDir,
// Execute shows it modally (through the seam) and FileName then holds the
// chosen file's full path.
class TOpenDialog {
 public:
  std::string Filter;      // Windows-1252, "description|patterns"
  std::string InitialDir;  // native path
  std::string FileName;    // native path
  bool Execute() { return Dialogs().OpenFile(OpenFileRequest{Filter, InitialDir}, FileName); }
};

}  // namespace vcl
