// The settings file "Korvane.ini" (the option "Ne pas vérifier la mise à
// jour" and its lapse) and the new-version check at start-up.
#include <cmath>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "Kor_config.h"
#include "platform/rtl/clock.h"
#include "platform/rtl/datetime.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/filewriter.h"
#include "platform/vcl/forms.h"
#include "platform/vcl/inifiles.h"

std::string SiteMaj = korvane::kSiteMaj;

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
    // A write of the file that was cut short is undone before it is read.
    vcl::RecoverFile(RepProg + kFichierIni);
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
  // A build without an update site asks nothing, and prepares nothing for
  // it: the HTTP library is not even opened.
  if (SiteMaj.empty()) return;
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
