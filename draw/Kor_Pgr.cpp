#include "Kor_Pgr.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QResizeEvent>
#include <QScreen>
#include <QShowEvent>

#include "Kor_dec.h"
#include "platform/rtl/random.h"
#include "platform/vcl/ansi.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/sysutils.h"

using vcl::Application;

TKorF_Pgr* KorF_Pgr = nullptr;
vcl::TStringList* ListeEquipes = nullptr;

namespace {

const char kFichierQMX[] = "korvane.QMX";

// The folder part of a path, with its trailing separator.
std::string ExtractFilePath(const std::string& path) {
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

}  // namespace

TKorF_Pgr::TKorF_Pgr(QWidget* parent) : QMainWindow(parent) {
  KorF_Pgr = this;
  setupUi(this);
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
    setWindowTitle(vcl::FromAnsi("Korvane au sort int\xE9gral version " + NumVersion));
    RepProg = ExtractFilePath(Application->ExeName);
    ReglagesEtMiseAJour();
    SG_korvane->SetCell(0, 0, "Equipe recevante");
    SG_korvane->SetCell(1, 0, "Equipe visiteuse");
    ChargeQMX();
  } catch (const vcl::Exception& e) {
    Application->ShowException(e.Message());
  }
  ListeEquipes = new vcl::TStringList;
  rtl::Randomize();
}

void TKorF_Pgr::FormResize(QObject*) {
  const int w = frameGeometry().width();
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
  // The declared size is the outer size, frame included; centred on the screen.
  const QRect fg = frameGeometry();
  const QRect g = geometry();
  const QMargins frame(g.left() - fg.left(), g.top() - fg.top(), fg.right() - g.right(), fg.bottom() - g.bottom());
  if (!(windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen))) {
    resize(500 - frame.left() - frame.right(), 500 - frame.top() - frame.bottom());
    if (QScreen* s = screen()) {
      const QRect avail = s->availableGeometry();
      move(avail.center() - QPoint(250, 250));
    }
  }
}

// ---------------------------------------------------------------------------
// Results file

void SauveQMX() {
  vcl::TStringList lines;
  const vcl::TStringGrid* g = KorF_Pgr->SG_korvane;
  for (int r = 1; r < g->RowCount(); ++r) {
    if (g->Cells(0, r).empty()) continue;
    lines.Add(g->Cells(0, r) + ";" + g->Cells(1, r) + ";" + g->Cells(2, r) + ";");
  }
  lines.SaveToFile(RepProg + kFichierQMX);
}

void ChargeQMX() {
  vcl::TStringList lines;
  lines.LoadFromFile(RepProg + kFichierQMX);
  vcl::TStringGrid* g = KorF_Pgr->SG_korvane;
  const int n = lines.Count();
  g->setRowCount(n + 1);
  for (int c = 0; c <= 2; ++c)
    for (int r = 1; r <= n; ++r) g->SetCell(c, r, LireChamp(lines[r - 1], c));
}

rtl::TDateTime DateQMX() { return rtl::FileDateToDateTime(rtl::FileAge(RepProg + kFichierQMX)); }

// ---------------------------------------------------------------------------
// Settings file and new-version check

void TKorF_Pgr::ReglagesEtMiseAJour() {
  // The settings file and the new-version check come here.
}

void TKorF_Pgr::Nepasvrifierlamisejour1Click(QObject*) {}

// ---------------------------------------------------------------------------
// Loading the teams

void TKorF_Pgr::Chargement1Click(QObject*) {}

// ---------------------------------------------------------------------------
// The draw

void TKorF_Pgr::orvane2Click(QObject*) {}

// ---------------------------------------------------------------------------
// Printing

void TKorF_Pgr::orvane1Click(QObject*) {}

// ---------------------------------------------------------------------------
// Help documents and the about window

void TKorF_Pgr::Apropos1Click(QObject*) {}

void TKorF_Pgr::Aidegnrale1Click(QObject*) {}

void TKorF_Pgr::Aide1Click(QObject*) {}
