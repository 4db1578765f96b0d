// The results file "korvane.QMX": the last draw, written by the draw, read
// back into the grid at start-up and after each draw, dated for the report.
#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/rtl/datetime.h"
#include "platform/vcl/classes.h"

namespace {

const char kFichierQMX[] = "korvane.QMX";

}  // namespace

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
