// The main window: its construction, start-up, sizing and shut-down, and
// the help and about commands.
#include "Kor_Pgr.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>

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

void TKorF_Pgr::FormResize(QObject*) {
  const int w = cadre_.OuterWidth();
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
  cadre_.Adjust();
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
  cadre_.Shown();
}

void TKorF_Pgr::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  cadre_.Adjust();
}

bool TKorF_Pgr::nativeEvent(const QByteArray& eventType, void* message, qintptr* result) {
  cadre_.NativeEvent(eventType, message);
  return QMainWindow::nativeEvent(eventType, message, result);
}

// The desktop's frame has changed: the columns follow the outer width that
// the window has now.
void TKorF_Pgr::SuitCadre() {
  if (cadre_.OuterWidth() != largeurVue_) Application->Run([this] { FormResize(this); });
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

