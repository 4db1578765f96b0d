// Printing: the report's components, the print command and the report's
// values.
#include <string>

#include "Kor_Pgr.h"
#include "Kor_dec.h"

// Ties the report to the user dataset, whose records run up to a count set before each print, and
// sends every value request to frReport1GetValue.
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
  // One record per grid row below the headings: a grid of 5 rows gives 4 records.
  frUserDataset1.RangeEndCount = SG_korvane->RowCount() - 1;
  frReport1.LoadFromFile(RepProg + "Korvane.frf");
  frReport1.ShowReport();
}

void TKorF_Pgr::frReport1GetValue(const std::string& ParName, fr::TfrValue& ParValue) {
  // Records count from 0 and grid rows from 1 past the headings, so record 0 reads row 1.
  const long long r = static_cast<long long>(frUserDataset1.RecNo) + 1;
  // A row outside the drawn rows (asked outside the data band) reads as nothing.
  static const std::string kVide;
  auto Cellule = [&](int c) -> std::string {
    return r >= 1 && r < SG_korvane->RowCount() ? SG_korvane->Cells(c, static_cast<int>(r)) : kVide;
  };
  if (ParName == "joueur1") ParValue = Cellule(kColRecevante);
  if (ParName == "joueur2") {
    // Reading the results file puts "0" in an empty or missing cell, so a "0" visiting team prints
    // blank.
    if (Cellule(kColVisiteuse) == "0")
      ParValue = "";
    else
      ParValue = Cellule(kColVisiteuse);
  }
  // The date and the time both come from the results file's last-write time.
  if (ParName == "Date1" || ParName == "Heure1") ParValue.SetDateTime(DateQMX());
  if (ParName == "Num") ParValue = Cellule(kColLibelle);
}
