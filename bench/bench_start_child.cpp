// One start of the main window in a folder, as the program's start-up runs
// it, results file included: bench_start_child FOLDER. Writes the time from
// the program's start to the window shown and painted once, in nanoseconds,
// the grid's row count and the process's peak memory in KiB.
#include <QApplication>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "Kor_Pgr.h"
#include "platform/vcl/forms.h"
#include "support/child_process.h"
#include "support/shown_window.h"
#include "support/silent_dialogs.h"

int main(int argc, char** argv) {
  const auto start = std::chrono::steady_clock::now();
  if (argc != 2) return 2;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  SilentDialogs silent;
  const auto window = ShowMainWindow(argv[1]);
  const auto shown = std::chrono::steady_clock::now();
  std::printf("%lld %d %ld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(shown - start).count()),
              window->SG_korvane->RowCount(), PeakMemoryKiB());
  return 0;
}
