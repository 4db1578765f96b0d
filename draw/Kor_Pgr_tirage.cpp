// The draw: every team of the list placed in the grid at random, one pick
// about every two seconds, then the results file written and read back.
#include <QAction>
#include <array>
#include <string>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/rtl/random.h"
#include "platform/vcl/forms.h"
#include "platform/winapi/winapi.h"

using vcl::Application;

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
      for (int c = kColRecevante; c <= kColLibelle; ++c) SG_korvane->SetCell(c, r, std::string());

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
      if (Colonne == 1) SG_korvane->SetCell(kColLibelle, Ligne, Libelle);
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
