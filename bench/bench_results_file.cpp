// The results file in the grid.
//
// BM_ChargeQMX: reading a results file of 10,000 to 1,000,000 lines into the
// grid of a shown window (the view's own work included); the time should
// grow in step with the lines.
//
// BM_StartWithResultsFile: the whole start of a fresh process
// (bench_start_child) with a results file of 100,000 matches, or of 20 MB of
// line ends (10,000,000 empty rows), interleaved with starts whose results
// file is empty, the reference. Reported: start_ms and empty_ms (medians of
// the whole child), ratio, window_ms (start to the window shown and
// painted), peak_MB and empty_peak_MB (the child's own peak memory), and
// extra_per_file: the memory beyond the empty start over the file's size.
// Goals: ratio <= 1.3 for 100,000 matches; for the line ends, window_ms
// under 2,000 and extra_per_file <= 10.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "support/child_process.h"
#include "support/silent_dialogs.h"

namespace {

void WriteMatches(const std::string& path, long long lines) {
  std::ofstream f(path, std::ios::binary);
  std::string buf;
  for (long long i = 0; i < lines; ++i) {
    buf += "Equipe recevante " + std::to_string(i) + ";Equipe visiteuse " + std::to_string(i) + ";" +
           std::to_string(i + 1) + ";\r\n";
    if (buf.size() > (1 << 20)) {
      f << buf;
      buf.clear();
    }
  }
  f << buf;
}

void BM_ChargeQMX(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  WriteMatches(folder + "korvane.QMX", state.range(0));
  SilentDialogs silent;
  vcl::Application->ExeName = folder + "Korvane";
  auto window = std::make_unique<TKorF_Pgr>();
  window->show();
  for (auto _ : state) {
    window->SG_korvane->setRowCount(50);
    ChargeQMX();
    QApplication::processEvents();
  }
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
  window.reset();
}
BENCHMARK(BM_ChargeQMX)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMillisecond);

struct Start {
  double ms = 0, windowMs = 0;
  long peakKiB = 0;
  int rows = 0;
  bool ok = false;
};

Start StartIn(const std::string& folder) {
  static const std::string child = OwnFolder() + "bench_start_child";
  const ChildRun run = RunChild({child, folder});
  Start s;
  long long ns = 0;
  s.ok = run.ok && std::sscanf(run.output.c_str(), "%lld %d %ld", &ns, &s.rows, &s.peakKiB) == 3;
  s.ms = run.ms;
  s.windowMs = static_cast<double>(ns) / 1e6;
  return s;
}

void BM_StartWithResultsFile(benchmark::State& state) {
  QTemporaryDir full, empty;
  const std::string fullPath = full.path().toStdString() + "/korvane.QMX";
  if (state.range(0) == 0) {
    WriteMatches(fullPath, 100000);
  } else {
    std::ofstream f(fullPath, std::ios::binary);
    std::string crlf;
    for (int i = 0; i < (1 << 19); ++i) crlf += "\r\n";
    for (int i = 0; i < 20; ++i) f << crlf;
  }
  std::ofstream(empty.path().toStdString() + "/korvane.QMX", std::ios::binary).flush();
  const double fileMB = static_cast<double>(std::ifstream(fullPath, std::ios::binary | std::ios::ate).tellg()) / 1e6;

  std::vector<double> ms, emptyMs, windowMs;
  long peak = 0, emptyPeak = 0;
  int rows = 0;
  for (auto _ : state) {
    const Start a = StartIn(full.path().toStdString());
    const Start b = StartIn(empty.path().toStdString());
    if (!a.ok || !b.ok || b.rows != 1) {
      state.SkipWithError("a start failed");
      return;
    }
    state.SetIterationTime(a.ms / 1e3);
    ms.push_back(a.ms);
    emptyMs.push_back(b.ms);
    windowMs.push_back(a.windowMs);
    peak = std::max(peak, a.peakKiB);
    emptyPeak = std::max(emptyPeak, b.peakKiB);
    rows = a.rows;
  }
  state.SetLabel(state.range(0) == 0 ? "100,000 matches" : "20 MB of line ends");
  state.counters["rows"] = rows;
  state.counters["start_ms"] = Median(ms);
  state.counters["empty_ms"] = Median(emptyMs);
  state.counters["ratio"] = Median(ms) / Median(emptyMs);
  state.counters["window_ms"] = Median(windowMs);
  state.counters["file_MB"] = fileMB;
  state.counters["peak_MB"] = static_cast<double>(peak) * 1024 / 1e6;
  state.counters["empty_peak_MB"] = static_cast<double>(emptyPeak) * 1024 / 1e6;
  state.counters["extra_per_file"] = static_cast<double>(peak - emptyPeak) * 1024 / 1e6 / fileMB;
}
BENCHMARK(BM_StartWithResultsFile)->Arg(0)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWithResultsFile)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
