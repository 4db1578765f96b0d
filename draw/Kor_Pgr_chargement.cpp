// Loading the teams: the load command, the team file (";"-separated) and
// the saved team-list page.
#include <cstring>
#include <deque>
#include <string>
#include <string_view>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/rtl/sysutils.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/filelist.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/linewalker.h"
#include "platform/vcl/textfile.h"

using vcl::Application;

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
constexpr long long kDecalageNom = 6;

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

// From this size on, a team file's names have their memory readied ahead of
// them, this far ahead.
constexpr size_t kFichierLong = size_t{8} << 20;
constexpr size_t kPreparationAvance = size_t{8} << 20;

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
  // The names are gathered apart, so that the team list changes only once
  // the whole file has been read.
  vcl::TStringList noms;
  // Each line names its team in field 0; an empty field 0, or "0", gives no
  // team.
  vcl::ReadFirstFields(
      FileName, ';', noms, [](std::string_view nom) { return !nom.empty() && nom != "0"; },
      vcl::ReadAhead{kFichierLong, kPreparationAvance});
  noms.ShrinkToFit();
  *ListeEquipes = std::move(noms);
}

void ChargeHTM(const std::string& FileName) {
  vcl::TStringList noms;
  bool reconnue = false;
  // The marker lines whose name line is still to come, the oldest first.
  std::deque<long long> marqueurs;
  long long numero = 0;  // of the line being read, from 0
  vcl::ReadLineBlocks(FileName, [&](std::string_view bloc) {
    // The heading counts wherever it stands, below the rows too; a block
    // holds whole lines, so looking block by block is looking line by line.
    if (!reconnue) reconnue = TrouveTitre(bloc, kTitreListe);
    vcl::ForEachLine(bloc, [&](std::string_view ligne) {
      // The name stands six lines below its row's marker line.
      if (!marqueurs.empty() && marqueurs.front() + kDecalageNom == numero) {
        marqueurs.pop_front();
        noms.Add(DecodeNom(ligne));
      }
      if (EstDebutDeLigneEquipe(ligne)) marqueurs.push_back(numero);
      ++numero;
    });
  });
  if (!reconnue) {
    // Not a team-list page: no teams.
    noms.Clear();
  } else if (!marqueurs.empty()) {
    // A row opens less than six lines before the end of the page: its name
    // line is missing. The team list keeps what it held: a list without the
    // last teams would be drawn as if it were whole.
    throw rtl::EStringListError(marqueurs.front() + kDecalageNom);
  }
  *ListeEquipes = std::move(noms);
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
