// The results file in the grid.
//
// BM_ChargeQMX: reading a results file of 10,000 to 1,000,000 lines into the
// grid of a shown window (the view's own work included); the time should
// grow in step with the lines. Reported beside the time: minor_faults, the
// page faults of one reading.
//
// BM_ChargeQMXGrowth: the readings of 100,000 and of 1,000,000 lines in
// turns, in the same window; growth is the median time of the long one over
// that of the short one (goal: <= 12, the lines being 10 times more), with
// the page faults of each.
//
// BM_StartWithResultsFile: the whole start of a fresh process
// (bench_start_child) with a results file of 100,000 matches, or of 20 MB of
// line ends (10,000,000 empty rows), interleaved with starts whose results
// file is empty, the reference. Reported: start_ms and empty_ms (medians of
// the whole child), ratio, window_ms (start to the window shown and
// painted), peak_MB and empty_peak_MB (the child's own peak memory), and
// extra_per_file: the memory beyond the empty start over the file's size.
// Goals: ratio <= 1.3 for 100,000 matches; for the line ends, window_ms
// under 2,000 and extra_per_file <= 10. minor_faults and empty_faults: the
// page faults of both starts (medians).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <chrono>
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

// One reading of the results file of `folder` into the shown window's grid:
// its time in milliseconds and its page faults.
struct Reading {
  double ms = 0;
  long faults = 0;
};
Reading ReadInto(TKorF_Pgr& window, const std::string& folder) {
  window.SG_korvane->setRowCount(50);
  QApplication::processEvents();
  vcl::Application->ExeName = folder + "Korvane";
  RepProg = folder;
  const long faults = OwnMinorFaults();
  const auto start = std::chrono::steady_clock::now();
  ChargeQMX();
  QApplication::processEvents();
  Reading r;
  r.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  r.faults = OwnMinorFaults() - faults;
  return r;
}

void BM_ChargeQMX(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  WriteMatches(folder + "korvane.QMX", state.range(0));
  SilentDialogs silent;
  vcl::Application->ExeName = folder + "Korvane";
  auto window = std::make_unique<TKorF_Pgr>();
  window->show();
  std::vector<double> faults;
  for (auto _ : state) {
    const Reading r = ReadInto(*window, folder);
    state.SetIterationTime(r.ms / 1e3);
    faults.push_back(static_cast<double>(r.faults));
  }
  state.counters["ns_per_line"] =
      benchmark::Counter(static_cast<double>(state.range(0)), benchmark::Counter::kIsIterationInvariantRate |
                                                                   benchmark::Counter::kInvert);
  state.counters["minor_faults"] = Median(faults);
  window.reset();
}
BENCHMARK(BM_ChargeQMX)->Arg(10000)->Arg(100000)->Arg(1000000)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_ChargeQMXGrowth(benchmark::State& state) {
  QTemporaryDir shortDir, longDir;
  const std::string shortFolder = shortDir.path().toStdString() + "/", longFolder = longDir.path().toStdString() + "/";
  WriteMatches(shortFolder + "korvane.QMX", 100000);
  WriteMatches(longFolder + "korvane.QMX", 1000000);
  SilentDialogs silent;
  vcl::Application->ExeName = shortFolder + "Korvane";
  auto window = std::make_unique<TKorF_Pgr>();
  window->show();
  std::vector<double> shortMs, longMs, ratios, shortFaults, longFaults;
  for (auto _ : state) {
    const Reading a = ReadInto(*window, shortFolder);
    const Reading b = ReadInto(*window, longFolder);
    state.SetIterationTime((a.ms + b.ms) / 1e3);
    shortMs.push_back(a.ms);
    longMs.push_back(b.ms);
    ratios.push_back(b.ms / a.ms);
    shortFaults.push_back(static_cast<double>(a.faults));
    longFaults.push_back(static_cast<double>(b.faults));
  }
  state.counters["ms_100k"] = Median(shortMs);
  state.counters["ms_1M"] = Median(longMs);
  state.counters["growth"] = Median(ratios);
  state.counters["faults_100k"] = Median(shortFaults);
  state.counters["faults_1M"] = Median(longFaults);
  window.reset();
}
BENCHMARK(BM_ChargeQMXGrowth)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

struct Start {
  double ms = 0, windowMs = 0;
  long peakKiB = 0, faults = 0;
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
  s.faults = run.minorFaults;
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

  std::vector<double> ms, emptyMs, windowMs, faults, emptyFaults;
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
    faults.push_back(static_cast<double>(a.faults));
    emptyFaults.push_back(static_cast<double>(b.faults));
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
  state.counters["minor_faults"] = Median(faults);
  state.counters["empty_faults"] = Median(emptyFaults);
  state.counters["file_MB"] = fileMB;
  state.counters["peak_MB"] = static_cast<double>(peak) * 1024 / 1e6;
  state.counters["empty_peak_MB"] = static_cast<double>(emptyPeak) * 1024 / 1e6;
  state.counters["extra_per_file"] = static_cast<double>(peak - emptyPeak) * 1024 / 1e6 / fileMB;
}
BENCHMARK(BM_StartWithResultsFile)->Arg(0)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StartWithResultsFile)->Arg(1)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
