// One preparation of the report, in a fresh process, as the print command
// runs it: bench_report_child FOLDER, where FOLDER holds the template and a
// results file. The main window is started there and shown with its rows;
// its memory then is the window's. Writes the preparation's time in
// nanoseconds, the number of pages, the window's resident memory and the
// process's peak memory during the preparation (both in KiB), and the page
// faults of the preparation.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/vcl/forms.h"
#include "support/child_process.h"
#include "support/shown_window.h"
#include "support/silent_dialogs.h"

int main(int argc, char** argv) {
  if (argc != 2) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SilentDialogs silent;
  const auto window = ShowMainWindow(argv[1]);
  const long windowKiB = StatusKiB("VmRSS");
  // The peak from here on: writing 5 to clear_refs sets it to the memory now.
  std::ofstream("/proc/self/clear_refs") << "5";
  const long faults = OwnMinorFaults();
  const auto start = std::chrono::steady_clock::now();
  window->frUserDataset1.RangeEndCount = window->SG_korvane->RowCount() - 1;
  window->frReport1.LoadFromFile(RepProg + "Korvane.frf");
  if (!window->frReport1.PrepareReport()) return 1;
  const auto end = std::chrono::steady_clock::now();
  std::printf("%lld %d %ld %ld %ld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()),
              window->frReport1.EMFPages().PageCount(), windowKiB, PeakMemoryKiB(), OwnMinorFaults() - faults);
  return 0;
}
