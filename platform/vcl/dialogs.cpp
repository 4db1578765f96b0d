#include "platform/vcl/dialogs.h"

#include <dlfcn.h>

#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include "platform/rtl/ansi.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/forms.h"

namespace vcl {
namespace {

IDialogs* g_dialogs = nullptr;

QtDialogs& DefaultDialogs() {
  static QtDialogs d;
  return d;
}

// Every case of a text's letters, in "[xX]" form for a glob pattern.
std::string AnyCase(const std::string& s) {
  std::string out;
  for (char c : s) {
    const char lo = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const char up = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (lo != up) {
      out += '[';
      out += lo;
      out += up;
      out += ']';
    } else {
      out += c;
    }
  }
  return out;
}

// The window that owns a box: the active window, else the main window once
// it is on screen.
QWidget* Owner() {
  if (QWidget* w = QApplication::activeWindow()) return w;
  if (Application && Application->MainForm && Application->MainForm->isVisible()) return Application->MainForm;
  return nullptr;
}

// Qt never leaves a window's title empty: on X11 an empty title becomes the
// application's name. A box whose title is empty gets its name properties
// emptied directly, just before it is mapped, so that its title bar shows
// nothing. libxcb is the one the platform plugin has already loaded.
class TitreVide : public QObject {
 public:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Show && watched->isWidgetType()) Vide(static_cast<QWidget*>(watched));
    return false;
  }

 private:
  static void Vide(QWidget* w) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection()) return;
    static void* const lib = dlopen("libxcb.so.1", RTLD_LAZY | RTLD_NOLOAD);
    if (!lib) return;
    static const auto internAtom = reinterpret_cast<decltype(&xcb_intern_atom)>(dlsym(lib, "xcb_intern_atom"));
    static const auto internAtomReply =
        reinterpret_cast<decltype(&xcb_intern_atom_reply)>(dlsym(lib, "xcb_intern_atom_reply"));
    static const auto changeProperty =
        reinterpret_cast<decltype(&xcb_change_property)>(dlsym(lib, "xcb_change_property"));
    static const auto flush = reinterpret_cast<decltype(&xcb_flush)>(dlsym(lib, "xcb_flush"));
    if (!internAtom || !internAtomReply || !changeProperty || !flush) return;
    xcb_connection_t* c = x11->connection();
    auto atom = [&](const char* name) -> xcb_atom_t {
      xcb_intern_atom_reply_t* r =
          internAtomReply(c, internAtom(c, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr);
      const xcb_atom_t a = r ? r->atom : XCB_ATOM_NONE;
      std::free(r);
      return a;
    };
    const auto window = static_cast<xcb_window_t>(w->winId());
    const xcb_atom_t netWmName = atom("_NET_WM_NAME");
    const xcb_atom_t utf8 = atom("UTF8_STRING");
    if (netWmName != XCB_ATOM_NONE && utf8 != XCB_ATOM_NONE)
      changeProperty(c, XCB_PROP_MODE_REPLACE, window, netWmName, utf8, 8, 0, "");
    changeProperty(c, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8, 0, "");
    flush(c);
  }
};

}  // namespace

IDialogs& Dialogs() { return g_dialogs ? *g_dialogs : DefaultDialogs(); }

MsgResult ShowMessageBox(std::string title, std::string text, MsgIcon icon, MsgButtons buttons) {
  return Dialogs().Message(MessageRequest{std::move(title), std::move(text), icon, buttons});
}

void SetDialogs(IDialogs* dialogs) { g_dialogs = dialogs; }

std::vector<std::string> FilterPatterns(const std::string& patterns) {
  std::vector<std::string> out;
  size_t start = 0;
  while (start <= patterns.size()) {
    size_t end = patterns.find(';', start);
    if (end == std::string::npos) end = patterns.size();
    std::string p = patterns.substr(start, end - start);
    if (!p.empty()) {
      if (p.rfind("*.", 0) == 0) {
        const std::string ext = p.substr(2);
        out.push_back("*." + AnyCase(ext));
        if (rtl::SameText(ext, "htm")) out.push_back("*." + AnyCase("html"));
      } else {
        out.push_back(p);
      }
    }
    start = end + 1;
  }
  return out;
}

MsgResult QtDialogs::Message(const MessageRequest& r) {
  QMessageBox box(Owner());
  box.setWindowTitle(rtl::FromAnsi(r.title));
  TitreVide titreVide;
  if (r.title.empty()) box.installEventFilter(&titreVide);
  // A carriage return breaks the line, as a CR LF pair does.
  QString text = rtl::FromAnsi(r.text);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
  box.setText(text);
  box.setTextFormat(Qt::PlainText);
  switch (r.icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Error: box.setIcon(QMessageBox::Critical); break;
  }
  QPushButton* ok = nullptr;
  QPushButton* cancel = nullptr;
  QPushButton* yes = nullptr;
  switch (r.buttons) {
    case MsgButtons::Ok:
      ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
      box.setDefaultButton(ok);
      box.setEscapeButton(ok);
      break;
    case MsgButtons::OkCancel:
      ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
      cancel = box.addButton(QStringLiteral("Annuler"), QMessageBox::RejectRole);
      box.setDefaultButton(ok);
      box.setEscapeButton(cancel);
      break;
    case MsgButtons::Yes:
      yes = box.addButton(QStringLiteral("&Oui"), QMessageBox::YesRole);
      box.setDefaultButton(yes);
      box.setEscapeButton(yes);
      break;
  }
  box.exec();
  QAbstractButton* clicked = box.clickedButton();
  if (clicked && clicked == cancel) return MsgResult::Cancel;
  if (yes) return MsgResult::Yes;
  return cancel && !clicked ? MsgResult::Cancel : MsgResult::Ok;
}

bool QtDialogs::OpenFile(const OpenFileRequest& r, std::string& fileName) {
  // "Description|pattern;pattern|Description|..." as one Qt filter per pair.
  QStringList filters;
  QStringList descriptions;
  const std::string& f = r.filter;
  size_t pos = 0;
  while (pos < f.size()) {
    size_t bar = f.find('|', pos);
    if (bar == std::string::npos) break;
    size_t next = f.find('|', bar + 1);
    if (next == std::string::npos) next = f.size();
    const std::string desc = f.substr(pos, bar - pos);
    const std::string pats = f.substr(bar + 1, next - bar - 1);
    QStringList qp;
    for (const auto& p : FilterPatterns(pats)) qp << rtl::FromAnsi(p);
    filters << rtl::FromAnsi(desc) + QStringLiteral("(") + qp.join(' ') + QStringLiteral(")");
    descriptions << rtl::FromAnsi(desc);
    pos = next + 1;
  }
  QFileDialog dlg(Owner(), QString(), QString::fromUtf8(r.initialDir.c_str()));
  dlg.setFileMode(QFileDialog::AnyFile);
  dlg.setAcceptMode(QFileDialog::AcceptOpen);
  dlg.setOption(QFileDialog::DontUseNativeDialog, false);
  // The list of file types shows each entry's description only, not the
  // every-case patterns that stand for it.
  dlg.setOption(QFileDialog::HideNameFilterDetails);
  dlg.setNameFilters(filters);
  // Qt's own dialog squeezes the blanks out of a description; its list of
  // types shows each description as written, blanks around it included.
  if (auto* types = dlg.findChild<QComboBox*>(QStringLiteral("fileTypeCombo"))) {
    for (int i = 0; i < types->count() && i < descriptions.size(); ++i) types->setItemText(i, descriptions[i]);
  }
  if (dlg.exec() != QDialog::Accepted) return false;
  const QStringList files = dlg.selectedFiles();
  if (files.isEmpty()) return false;
  fileName = files.first().toUtf8().toStdString();
  return true;
}

}  // namespace vcl
