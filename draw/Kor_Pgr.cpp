// The main window: its construction, start-up, sizing and shut-down, and
// the help and about commands.
#include "Kor_Pgr.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QWindow>

#include "Kor_dec.h"
#include "aprop.h"
#include "platform/rtl/ansi.h"
#include "platform/rtl/random.h"
#include "platform/rtl/sysutils.h"
#include "platform/shell/shell.h"
#include "platform/vcl/forms.h"

using vcl::Application;

TKorF_Pgr* KorF_Pgr = nullptr;
vcl::TStringList* ListeEquipes = nullptr;

namespace {

// The folder part of a path, with its trailing separator.
std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

TKorF_Pgr::TKorF_Pgr(QWidget* parent) : QMainWindow(parent) {
  KorF_Pgr = this;
  // The results file is read while the window is being built; FormCreate
  // puts its rows in the grid in its turn.
  PrelitQMX(ExtractFilePath(Application->ExeName));
  setupUi(this);
  RegleComposantsImpression();
  for (QAction* a : NouveauKorvane1->actions()) {
    if (a->isSeparator()) {
      a->setObjectName(QStringLiteral("N1"));
      N1 = a;
    }
  }
  SetOrvane2Enabled(false);

  Connect(Chargement1, &TKorF_Pgr::Chargement1Click);
  Connect(Matchsavecrepchages1, &TKorF_Pgr::orvane2Click);
  Connect(Martchssansrepchage1, &TKorF_Pgr::orvane2Click);
  Connect(Aide1, &TKorF_Pgr::Aide1Click);
  Connect(orvane1, &TKorF_Pgr::orvane1Click);
  Connect(Apropos1, &TKorF_Pgr::Apropos1Click);
  Connect(Aidegnrale1, &TKorF_Pgr::Aidegnrale1Click);
  Connect(Quitter1, &TKorF_Pgr::Quitter1Click);
  // The option's check mark changes only through its command.
  connect(Nepasvrifierlamisejour1, &QAction::triggered, this, [this](bool checked) {
    Nepasvrifierlamisejour1->setChecked(!checked);
    Application->Run([this] { Nepasvrifierlamisejour1Click(Nepasvrifierlamisejour1); });
  });

  if (!Application->MainForm) Application->MainForm = this;
  FormCreate(this);
  Application->Run([this] { FormResize(this); });
}

TKorF_Pgr::~TKorF_Pgr() {
  FormDestroy(this);
  if (Application->MainForm == this) Application->MainForm = nullptr;
  if (KorF_Pgr == this) KorF_Pgr = nullptr;
}

void TKorF_Pgr::Connect(QAction* action, void (TKorF_Pgr::*handler)(QObject*)) {
  connect(action, &QAction::triggered, this, [this, action, handler] {
    Application->Run([this, action, handler] { (this->*handler)(action); });
  });
}

bool TKorF_Pgr::Orvane2Enabled() const { return orvane2->menuAction()->isEnabled(); }

void TKorF_Pgr::SetOrvane2Enabled(bool on) {
  orvane2->setEnabled(on);
  orvane2->menuAction()->setEnabled(on);
}

void TKorF_Pgr::Quitter1Click(QObject*) { Application->Terminate(); }

void TKorF_Pgr::FormCreate(QObject*) {
  try {
    setWindowTitle(rtl::FromAnsi("Korvane au sort int\xE9gral version " + NumVersion));
    RepProg = ExtractFilePath(Application->ExeName);
    ReglagesEtMiseAJour();
    SG_korvane->SetCell(kColRecevante, 0, "Equipe recevante");
    SG_korvane->SetCell(kColVisiteuse, 0, "Equipe visiteuse");
    ChargeQMX();
  } catch (...) {
    // Whatever the failing step raised, out of memory included, shows in
    // the standard error box, and the start-up goes on.
    Application->ShowCurrentException();
  }
  OubliePrelectureQMX();
  ListeEquipes = new vcl::TStringList;
  rtl::Randomize();
}

// The outer width, frame included, as the desktop has it now. The widget's
// own frame geometry keeps the frame's size of its last move or resize; the
// window's asks the platform.
int TKorF_Pgr::LargeurExterieure() const {
  if (const QWindow* w = windowHandle()) return w->frameGeometry().width();
  return frameGeometry().width();
}

void TKorF_Pgr::FormResize(QObject*) {
  const int w = LargeurExterieure();
  largeurVue_ = w;
  SG_korvane->setDefaultColWidth((w - 80) / 2);
  SG_korvane->SetColWidth(2, 40);
  SG_korvane->setDefaultRowHeight(30);
}

void TKorF_Pgr::FormDestroy(QObject*) {
  delete ListeEquipes;
  ListeEquipes = nullptr;
}

void TKorF_Pgr::resizeEvent(QResizeEvent* event) {
  QMainWindow::resizeEvent(event);
  AjusteCadre();
  Application->Run([this] { FormResize(this); });
}

void TKorF_Pgr::closeEvent(QCloseEvent* event) {
  // Closing the main window ends the program, once the running command (if
  // any) has returned to the message loop.
  event->ignore();
  Application->Terminate();
}

void TKorF_Pgr::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  if (shownOnce_) return;
  shownOnce_ = true;
  AjusteCadre();
}

void TKorF_Pgr::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  AjusteCadre();
}

bool TKorF_Pgr::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  // On X11 the desktop tells the size of the frame it drew around the window
  // by a property of the window (_NET_FRAME_EXTENTS); Qt reads it anew but
  // sends no event, not even when a maximise or a restore changes the frame
  // after the new size has come. Any property change of the window is
  // followed, once Qt has handled it, by a look at the outer size.
  constexpr unsigned char kXcbPropertyNotify = 28;
  if (message && eventType == "xcb_generic_event_t" &&
      (static_cast<const unsigned char*>(message)[0] & 0x7F) == kXcbPropertyNotify && !cadreAVoir_) {
    cadreAVoir_ = true;
    QMetaObject::invokeMethod(this, &TKorF_Pgr::SuitCadre, Qt::QueuedConnection);
  }
  return QMainWindow::nativeEvent(eventType, message, result);
}

// The frame has changed: the first framing gives the window its declared
// outer size, and the columns follow the outer width that the window has now.
void TKorF_Pgr::SuitCadre() {
  cadreAVoir_ = false;
  AjusteCadre();
  if (LargeurExterieure() != largeurVue_) Application->Run([this] { FormResize(this); });
}

// The declared size, 500 x 500, is the outer size, frame included, and the
// window stands centred on the screen. Both are given when the window is
// first shown, and once more when the desktop has framed it (the frame's
// size is known only then), unless the user has resized it meanwhile. After
// that the user's size and place hold, framed or not.
void TKorF_Pgr::AjusteCadre() {
  if (cadreAjuste_ || !shownOnce_ || !isVisible()) return;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    cadreAjuste_ = true;
    return;
  }
  if (tailleDonnee_.isValid() && size() != tailleDonnee_) {
    // Resized by the user (or the desktop) since: that size holds.
    cadreAjuste_ = true;
    return;
  }
  const QMargins m = windowHandle() ? windowHandle()->frameMargins() : QMargins();
  const int fw = m.left() + m.right();
  const int fh = m.top() + m.bottom();
  const bool cadreConnu = fw > 0 || fh > 0;
  // Unframed so far and already placed: nothing new until a frame comes.
  if (!cadreConnu && tailleDonnee_.isValid()) return;
  tailleDonnee_ = QSize(500 - fw, 500 - fh);
  if (cadreConnu) cadreAjuste_ = true;
  if (size() != tailleDonnee_) resize(tailleDonnee_);
  vcl::CentreOnScreen(this, QSize(500, 500));
}

// ---------------------------------------------------------------------------
// Help documents and the about window

namespace {

// Opens a help document of the program's folder with the desktop's viewer.
// The path goes whole, blanks and all; nothing is shown when that fails.
void OuvreAide(const char* nom) {
  const std::string chemin = RepProg + nom;
  shell::ShellExecuteA(nullptr, "open", chemin, nullptr, nullptr, shell::SW_SHOW);
}

}  // namespace

void TKorF_Pgr::Apropos1Click(QObject*) {
  if (Apropos) Apropos->Show();
}

void TKorF_Pgr::Aidegnrale1Click(QObject*) { OuvreAide("Korvane.pdf"); }

void TKorF_Pgr::Aide1Click(QObject*) { OuvreAide("Chargement.pdf"); }

