// The results file "korvane.QMX": the last draw, written by the draw, read
// back into the grid at start-up and after each draw, dated for the report.
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/rtl/datetime.h"
#include "platform/vcl/classes.h"
#include "platform/vcl/filelist.h"
#include "platform/vcl/filewriter.h"
#include "platform/vcl/grids.h"
#include "platform/vcl/textfile.h"

namespace {

const char kFichierQMX[] = "korvane.QMX";

// From this size on, the results file is worth a thread of its own at
// start-up; a smaller one is read in less time than a thread takes to start.
constexpr uint64_t kPrelectureDes = uint64_t{1} << 20;

// The rows of the results file `chemin`: each line gives the three cells of
// its row, its fields 0, 1 and 2 as LireChamp gives them ("0" for an empty or
// missing one). Raises the file-open error when the file can't be read. Uses
// nothing but the file and what it builds: it may run on a thread of its own.
vcl::TGridRows LitQMX(const std::string& chemin) {
  vcl::TGridRows lignes(';', "0", 3);
  vcl::ReadLines(chemin, lignes, [&](std::string_view ligne) { lignes.AddLine(ligne); });
  return lignes;
}

// The results file being read ahead (PrelitQMX), for the next ChargeQMX.
struct Prelecture {
  std::string chemin;
  std::future<vcl::TGridRows> lignes;
};
std::optional<Prelecture> g_prelecture;

}  // namespace

void SauveQMX() {
  // A reading ahead would give the rows from before this write.
  OubliePrelectureQMX();
  vcl::TStringList lines;
  const vcl::TStringGrid* g = KorF_Pgr->SG_korvane;
  for (int r = 1; r < g->RowCount(); ++r) {
    if (g->CellView(kColRecevante, r).empty()) continue;
    std::string line;
    for (const int c : {kColRecevante, kColVisiteuse, kColLibelle}) {
      line += g->CellView(c, r);
      line += ';';
    }
    lines.Add(line);
  }
  lines.SaveToFile(RepProg + kFichierQMX);
}

void ChargeQMX() {
  // The rows are gathered apart and go into the grid in one step, once the
  // whole file has been read: a file that can't be read changes nothing.
  const std::string chemin = RepProg + kFichierQMX;
  vcl::TGridRows lignes;
  if (g_prelecture && g_prelecture->chemin == chemin) {
    // Read while the window was being built; its failure shows here.
    std::future<vcl::TGridRows> lecture = std::move(g_prelecture->lignes);
    g_prelecture.reset();
    lignes = lecture.get();
  } else {
    OubliePrelectureQMX();
    lignes = LitQMX(chemin);
  }
  KorF_Pgr->SG_korvane->SetRows(std::move(lignes));
}

void PrelitQMX(const std::string& dossier) {
  OubliePrelectureQMX();
  std::string chemin = dossier + kFichierQMX;
  // A draw whose saving was cut short (the program killed meanwhile) is
  // undone before the file is read.
  vcl::RecoverFile(chemin);
  if (vcl::FileSize(chemin) < kPrelectureDes) return;
  try {
    std::future<vcl::TGridRows> lecture = std::async(std::launch::async, LitQMX, chemin);
    g_prelecture = Prelecture{std::move(chemin), std::move(lecture)};
  } catch (const std::system_error&) {
    // No thread to read with: the file is read when its rows are wanted.
  }
}

void OubliePrelectureQMX() {
  if (!g_prelecture) return;
  // Waits for the reading, whose rows and failure are dropped.
  if (g_prelecture->lignes.valid()) g_prelecture->lignes.wait();
  g_prelecture.reset();
}

rtl::TDateTime DateQMX() { return rtl::FileDateToDateTime(rtl::FileAge(RepProg + kFichierQMX)); }
