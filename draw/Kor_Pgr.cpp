#include "Kor_Pgr.h"

#include <unistd.h>

#include <QCloseEvent>
#include <QGuiApplication>
#include <QMoveEvent>
#include <QResizeEvent>
#include <QShowEvent>
#include <QTimer>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "Kor_dec.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/random.h"
#include "platform/vcl/ansi.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/inifiles.h"
#include "platform/vcl/sysutils.h"
#include "platform/winapi/winapi.h"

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
  // The desktop tells the frame's size only once it has framed the window.
  QTimer::singleShot(300, this, [this] { AjusteCadre(); });
}

void TKorF_Pgr::moveEvent(QMoveEvent* event) {
  QMainWindow::moveEvent(event);
  AjusteCadre();
}

// The declared size, 500 x 500, is the outer size, frame included, and the
// window stands centred on the screen. Done once, as soon as the frame is
// known (a desktop without frames gives none).
void TKorF_Pgr::AjusteCadre() {
  if (cadreAjuste_ || !shownOnce_ || !isVisible()) return;
  if (windowState() & (Qt::WindowMaximized | Qt::WindowMinimized | Qt::WindowFullScreen)) {
    cadreAjuste_ = true;
    return;
  }
  const QRect fg = frameGeometry();
  const QRect g = geometry();
  const int fw = fg.width() - g.width();
  const int fh = fg.height() - g.height();
  const bool cadreConnu = fw > 0 || fh > 0;
  if (cadreConnu) cadreAjuste_ = true;
  if (size() != QSize(500 - fw, 500 - fh)) resize(500 - fw, 500 - fh);
  vcl::CentreOnScreen(this, QSize(500, 500));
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

std::string SiteMaj = KORVANE_SITE_MAJ;

namespace {

const char kFichierIni[] = "Korvane.ini";
const char kSectionMaj[] = "MiseAjour";

// The message of a newer version; `index` is the update site's index page.
std::string MessageNouvelleVersion(const std::string& index) {
  return "Il \xE9xiste une nouvelle version d'Selvo_Dar\n\n    qui peut \xEAtre t\xE9l\xE9" "charg\xE9" "e sur :\n\n" +
         index + "\n\n  n'oubliez pas d'arr\xEAter Selvo_Dar \n\n            avant installation.";
}

}  // namespace

bool VerifPage(const std::string& adresse) {
  try {
    const std::string page = KorF_Pgr->IdHTTP1.Get(adresse);
    return KorF_Pgr->IdHTTP1.ResponseCode() == 200;
  } catch (...) {
    return false;
  }
}

void TKorF_Pgr::ReglagesEtMiseAJour() {
  {
    vcl::TIniFile ini(RepProg + kFichierIni);
    Nepasvrifierlamisejour1->setChecked(ini.ReadBool(kSectionMaj, "NoValide", false));
    DateMaj = ini.ReadDate(kSectionMaj, "Date", 0);
    // The option lapses after 30 days; a date after today keeps it.
    const double jours = std::round(rtl::DateToDateTime(rtl::Today()) - DateMaj);
    if (Nepasvrifierlamisejour1->isChecked() && jours > 30) {
      Nepasvrifierlamisejour1->setChecked(false);
      ini.WriteBool(kSectionMaj, "NoValide", Nepasvrifierlamisejour1->isChecked());
    }
  }

  if (Nepasvrifierlamisejour1->isChecked()) return;
  const std::string index = SiteMaj + "/arbitrage/index.html";
  if (!VerifPage(index)) return;
  if (VerifPage(SiteMaj + "/arbitrage/Korvane_" + NumVersion + ".html")) return;
  // A version page that got no answer at all (site gone meanwhile, time-out)
  // says nothing about the version.
  if (!IdHTTP1.ReplyReceived()) return;
  vcl::ShowInformation(MessageNouvelleVersion(index));
}

void TKorF_Pgr::Nepasvrifierlamisejour1Click(QObject*) {
  vcl::TIniFile ini(RepProg + kFichierIni);
  if (Nepasvrifierlamisejour1->isChecked()) {
    Nepasvrifierlamisejour1->setChecked(false);
  } else {
    ini.WriteDate(kSectionMaj, "Date", rtl::DateToDateTime(rtl::Today()));
    Nepasvrifierlamisejour1->setChecked(true);
  }
  ini.WriteBool(kSectionMaj, "NoValide", Nepasvrifierlamisejour1->isChecked());
}

// ---------------------------------------------------------------------------
// Loading the teams

namespace {

// The page heading "Liste des équipes du groupe" without its blanks, in UTF-8.
constexpr std::string_view kTitreListe = "Listedes\xC3\xA9quipesdugroupe";

// The two markup lines that open a team row on a saved team-list page.
#define KOR_BLANCS20 "                    "
#define KOR_LIGNE_EQUIPE                                                               \
  "<!----><tr ng-repeat=\"team in stadeTeamsCtrl.filteredGroupTeams track by $index\" " \
  "ng-init=\"team.selected = false\" checkable-model=\"team.selected\">"
constexpr std::string_view kPremiereLigne = KOR_BLANCS20 KOR_LIGNE_EQUIPE;
constexpr std::string_view kLigneSuivante = KOR_BLANCS20 "</tr>" KOR_LIGNE_EQUIPE;
#undef KOR_LIGNE_EQUIPE
#undef KOR_BLANCS20
static_assert(kTitreListe.size() == 24 && kPremiereLigne.size() == 165 && kLigneSuivante.size() == 170);

// The name of a team row stands this many lines below its markup line.
constexpr int kDecalageNom = 6;

bool EstDebutDeLigneEquipe(std::string_view ligne) {
  return ligne == kPremiereLigne || ligne == kLigneSuivante;
}

// The extension of a file name: from its last "." to its end, when no folder
// separator follows that "."; otherwise empty.
std::string_view ExtensionDe(std::string_view nom) {
  const size_t point = nom.rfind('.');
  if (point == std::string_view::npos || nom.find('/', point) != std::string_view::npos) return {};
  return nom.substr(point);
}

// How much of a file is read at a time.
constexpr size_t kTailleMorceau = size_t{1} << 17;

// Reads a file piece by piece and hands its text to `bloc` in blocks of
// whole lines, cut as every text file's (vcl::ForEachLine): no line and no
// CR LF is ever split between two blocks, and a NUL byte ends the text. Only
// one piece of the file is held at a time, however large the file. Raises
// EFOpenError when the file can't be opened or read.
template <class F>
void LireParBlocs(const std::string& FileName, F&& bloc) {
  const int fd = vcl::OpenForReading(FileName);
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(::fdopen(fd, "rb"), &std::fclose);
  if (!f) {
    ::close(fd);
    throw vcl::EFOpenError(FileName);
  }
  std::setvbuf(f.get(), nullptr, _IONBF, 0);
  std::vector<char> tampon(kTailleMorceau);
  std::string reste;     // the start of a line that the piece before ended in
  bool sauteLF = false;  // the piece before ended with a CR, whose LF may come now
  for (;;) {
    const size_t n = std::fread(tampon.data(), 1, tampon.size(), f.get());
    if (n == 0) {
      if (std::ferror(f.get())) throw vcl::EFOpenError(FileName);
      break;
    }
    std::string_view morceau(tampon.data(), n);
    bool fin = false;
    if (const void* nul = std::memchr(morceau.data(), '\0', morceau.size())) {
      morceau = morceau.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - morceau.data()));
      fin = true;
    }
    if (sauteLF && !morceau.empty()) {
      if (morceau.front() == '\n') morceau.remove_prefix(1);
      sauteLF = false;
    }
    const size_t dernier = morceau.find_last_of("\r\n");
    if (dernier == std::string_view::npos) {
      reste.append(morceau);
    } else {
      size_t debut = 0;
      if (!reste.empty()) {
        // The line begun before ends in this piece.
        size_t premier = morceau.find_first_of("\r\n");
        if (morceau[premier] == '\r' && premier + 1 < morceau.size() && morceau[premier + 1] == '\n') ++premier;
        reste.append(morceau.substr(0, premier + 1));
        bloc(std::string_view(reste));
        reste.clear();
        debut = premier + 1;
      }
      if (debut <= dernier) bloc(morceau.substr(debut, dernier + 1 - debut));
      reste.assign(morceau.substr(dernier + 1));
      sauteLF = morceau[dernier] == '\r' && dernier + 1 == morceau.size();
    }
    if (fin) break;
  }
  if (!reste.empty()) bloc(std::string_view(reste));
}

// The names found by the load in progress. Kept from one load to the next,
// emptied, so that reading a long list again needs no fresh memory.
std::vector<std::string>& NomsLus() {
  static std::vector<std::string> noms;
  return noms;
}

// The names found become the team list, once the whole file has been read.
void RemplaceListeEquipes(std::vector<std::string>& noms) {
  ListeEquipes->Lines().swap(noms);
  noms.clear();
}

}  // namespace

void TKorF_Pgr::Chargement1Click(QObject*) {
  OD_Charge.Filter = " Fichiers Charges |*.CSV;*.HTM;";
  OD_Charge.InitialDir = RepProg;
  if (!OD_Charge.Execute()) return;
  if (ExtensionDe(OD_Charge.FileName) == ".csv")
    ChargeCSV(OD_Charge.FileName);
  else
    ChargeHTM(OD_Charge.FileName);
  if (ListeEquipes->Count() > 0) {
    SetOrvane2Enabled(true);
    Application->MessageBox(
        "Les donn\xE9" "es ont bien \xE9t\xE9 charg\xE9s\n\n   Vous pouvez faire le korvane\n\n"
        "   Par le menu \"Nouveau Korvane\"\n",
        "", vcl::MsgButtons::OkCancel);
  } else {
    SetOrvane2Enabled(false);
  }
}

void ChargeCSV(const std::string& FileName) {
  std::vector<std::string>& noms = NomsLus();
  noms.clear();
  try {
    LireParBlocs(FileName, [&noms](std::string_view bloc) {
      vcl::ForEachLine(bloc, [&noms](std::string_view ligne) {
        // Field 0 as LireChamp gives it; an empty field and "0" give no team.
        const std::string_view nom = ChampBrut(ligne, 0);
        if (!nom.empty() && nom != "0") noms.emplace_back(nom);
      });
    });
  } catch (...) {
    noms.clear();
    throw;
  }
  RemplaceListeEquipes(noms);
}

void ChargeHTM(const std::string& FileName) {
  std::vector<std::string>& noms = NomsLus();
  noms.clear();
  bool reconnue = false;
  // Bit b of `lignesEquipe` tells whether the line b lines above the current
  // one opens a team row; the line whose bit 5 is set before the shift is
  // that row's name line.
  unsigned lignesEquipe = 0;
  long long numero = 0;  // lines read
  try {
    LireParBlocs(FileName, [&](std::string_view bloc) {
      // The heading counts wherever it stands, below the rows too; a block
      // holds whole lines, so looking block by block is looking line by line.
      if (!reconnue) reconnue = TrouveTitre(bloc, kTitreListe);
      vcl::ForEachLine(bloc, [&](std::string_view ligne) {
        if (lignesEquipe & (1u << (kDecalageNom - 1))) noms.push_back(DecodeNom(ligne));
        lignesEquipe = ((lignesEquipe << 1) | (EstDebutDeLigneEquipe(ligne) ? 1u : 0u)) & ((1u << kDecalageNom) - 1);
        ++numero;
      });
    });
    if (!reconnue) {
      // Not a team-list page: no teams, and no row is looked at.
      noms.clear();
    } else if (lignesEquipe != 0) {
      // A row opens less than six lines before the end: its name line is
      // missing. The error names the first such line. The team list keeps
      // what it held: a list without the last teams would be drawn as if it
      // were whole.
      int b = kDecalageNom - 1;
      while (!(lignesEquipe & (1u << b))) --b;
      throw vcl::EStringListError(numero - 1 - b + kDecalageNom);
    }
  } catch (...) {
    noms.clear();
    throw;
  }
  RemplaceListeEquipes(noms);
}

bool TrouveTitre(std::string_view Page, std::string_view Marker) {
  // A NUL byte ends the text.
  if (const void* nul = std::memchr(Page.data(), '\0', Page.size()))
    Page = Page.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - Page.data()));
  // Every line holds the empty text; an empty text has no lines.
  if (Marker.empty()) return !Page.empty();
  // A line without its blanks never holds a blank or a line end.
  if (Marker.find_first_of(std::string_view(" \r\n\0", 4)) != std::string_view::npos) return false;
  // The marker's bytes, with only blanks between them, can't run over a
  // line end: searching the whole text at once is searching line by line.
  const char* p = Page.data();
  const char* const fin = p + Page.size();
  while (p < fin) {
    const void* trouve = std::memchr(p, Marker[0], static_cast<size_t>(fin - p));
    if (!trouve) break;
    p = static_cast<const char*>(trouve);
    const char* q = p + 1;
    size_t k = 1;
    while (k < Marker.size() && q < fin) {
      if (*q == ' ') {
        ++q;
      } else if (*q == Marker[k]) {
        ++q;
        ++k;
      } else {
        break;
      }
    }
    if (k == Marker.size()) return true;
    ++p;
  }
  return false;
}

std::string DecodeNom(std::string_view Line) {
  // A state machine over the bytes of the line. For each byte c, in this
  // order: a pending pair becomes its second byte; the first byte that is
  // not a blank starts the copy; "&" starts a skip; C3 opens a pair; while
  // copying, c is appended; the second byte of a pair gives its letter (or
  // nothing) and the copy goes on. Runs of bytes that change no state are
  // taken whole.
  enum class Etat { Copie, Saute, Paire };
  const auto estSpecial = [](char c) { return c == '&' || c == '\xC3'; };
  size_t i = Line.find_first_not_of(' ');  // leading blanks are dropped
  if (i == std::string_view::npos) return {};
  std::string nom;
  nom.reserve(Line.size() - i);
  Etat etat = Etat::Copie;
  while (i < Line.size()) {
    switch (etat) {
      case Etat::Copie: {
        size_t j = i;
        while (j < Line.size() && !estSpecial(Line[j])) ++j;
        nom.append(Line.substr(i, j - i));
        if (j < Line.size()) etat = Line[j] == '&' ? Etat::Saute : Etat::Paire;
        i = j + 1;
        break;
      }
      case Etat::Saute: {
        const size_t j = Line.find('\xC3', i);
        if (j == std::string_view::npos) return nom;
        etat = Etat::Paire;
        i = j + 1;
        break;
      }
      case Etat::Paire: {
        const char c = Line[i++];
        if (c == '&') {
          etat = Etat::Saute;
        } else if (c == '\xC3') {
          // The first C3 is dropped; this one opens a new pair.
        } else {
          etat = Etat::Copie;
          switch (static_cast<unsigned char>(c)) {
            case 0xA9: nom += '\xE9'; break;  // é
            case 0xA8: nom += '\xE8'; break;  // è
            case 0xA7: nom += '\xE7'; break;  // ç
            case 0xAE: nom += '\xEE'; break;  // î
            case 0x89: nom += '\xC9'; break;  // É
            default: break;
          }
        }
        break;
      }
    }
  }
  return nom;
}

// ---------------------------------------------------------------------------
// The draw

namespace {

// The pause before each name is placed.
constexpr int kPauseTirage = 1987;

// While a draw runs, the commands that would change the team list or the grid
// under its feet (loading, another draw, printing the half-filled grid) are
// refused; they come back as they were when the draw ends, whether it
// finished or failed.
class CommandesSuspendues {
 public:
  explicit CommandesSuspendues(TKorF_Pgr& f)
      : f_(f),
        actions_{f.Chargement1, f.Matchsavecrepchages1, f.Martchssansrepchage1, f.orvane1},
        orvane2_(f.Orvane2Enabled()) {
    for (size_t i = 0; i < actions_.size(); ++i) {
      etats_[i] = actions_[i]->isEnabled();
      actions_[i]->setEnabled(false);
    }
    f_.SetOrvane2Enabled(false);
  }
  ~CommandesSuspendues() {
    for (size_t i = 0; i < actions_.size(); ++i) actions_[i]->setEnabled(etats_[i]);
    f_.SetOrvane2Enabled(orvane2_);
  }
  CommandesSuspendues(const CommandesSuspendues&) = delete;
  CommandesSuspendues& operator=(const CommandesSuspendues&) = delete;

 private:
  TKorF_Pgr& f_;
  std::array<QAction*, 4> actions_;
  std::array<bool, 4> etats_{};
  bool orvane2_;
};

}  // namespace

void TKorF_Pgr::orvane2Click(QObject* Sender) {
  {
    CommandesSuspendues suspendues(*this);

    const std::string Lettres = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    int NumMatch = 1;
    int PosLettre = 1;
    SG_korvane->setRowCount(ListeEquipes->Count() / 2 + 2);
    const bool AvecRepechage = Sender == Matchsavecrepchages1;
    for (int r = 1; r < SG_korvane->RowCount(); ++r)
      for (int c = 0; c <= 2; ++c) SG_korvane->SetCell(c, r, std::string());

    int Restant = ListeEquipes->Count();
    int Ligne = 1;
    int Colonne = 0;
    std::string Libelle;
    do {
      // What the user did since the last name runs now, and the name just
      // placed gets painted.
      Application->ProcessMessages();
      Restant = Restant - 1;
      const int Choix = rtl::Random(Restant + 1);
      winapi::Sleep(kPauseTirage);

      Libelle = std::to_string(NumMatch);
      if (AvecRepechage) Libelle += Lettres[static_cast<size_t>(PosLettre - 1)];
      while (Libelle.size() < 3) Libelle.insert(0, "0");

      SG_korvane->SetCell(Colonne, Ligne, LireChamp(ListeEquipes->Strings(Choix), 0));
      ListeEquipes->Delete(Choix);
      Colonne = Colonne + 1;
      if (Colonne == 1) SG_korvane->SetCell(2, Ligne, Libelle);
      if (Colonne == 2) {
        Ligne = Ligne + 1;
        Colonne = 0;
        if (!AvecRepechage) {
          NumMatch = NumMatch + 1;
        } else if (Ligne % 2 == 1) {
          NumMatch = NumMatch + 1;
          PosLettre = 1;
        } else {
          PosLettre = PosLettre + 1;
        }
        if (Ligne % 10 == 0) SG_korvane->ScrollLineDown();
      }
    } while (Restant != 0);

    SauveQMX();
    ChargeQMX();
  }
  // One draw per load.
  SetOrvane2Enabled(false);
}

// ---------------------------------------------------------------------------
// Printing

void TKorF_Pgr::RegleComposantsImpression() {
  frUserDataset1.RangeEnd = fr::reCount;
  frReport1.Dataset = &frUserDataset1;
  frReport1.InitialZoom = fr::pzDefault;
  frReport1.PreviewButtons = fr::pbZoom | fr::pbLoad | fr::pbSave | fr::pbPrint | fr::pbFind | fr::pbHelp | fr::pbExit;
  frReport1.OnGetValue = [this](const std::string& ParName, fr::TfrValue& ParValue) {
    frReport1GetValue(ParName, ParValue);
  };
  frReport1.PreviewParent = this;
}

void TKorF_Pgr::orvane1Click(QObject*) {
  frUserDataset1.RangeEndCount = SG_korvane->RowCount() - 1;
  frReport1.LoadFromFile(RepProg + "Korvane.frf");
  frReport1.ShowReport();
}

void TKorF_Pgr::frReport1GetValue(const std::string& ParName, fr::TfrValue& ParValue) {
  const long long r = static_cast<long long>(frUserDataset1.RecNo) + 1;
  // A row outside the drawn rows (asked outside the data band) reads as nothing.
  static const std::string kVide;
  auto Cellule = [&](int c) -> const std::string& {
    return r >= 1 && r < SG_korvane->RowCount() ? SG_korvane->Cells(c, static_cast<int>(r)) : kVide;
  };
  if (ParName == "joueur1") ParValue = Cellule(0);
  if (ParName == "joueur2") {
    if (Cellule(1) == "0")
      ParValue = "";
    else
      ParValue = Cellule(1);
  }
  if (ParName == "Date1" || ParName == "Heure1") ParValue.SetDateTime(DateQMX());
  if (ParName == "Num") ParValue = Cellule(2);
}

// ---------------------------------------------------------------------------
// Help documents and the about window

#include "aprop.h"
#include "platform/shell/shell.h"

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
