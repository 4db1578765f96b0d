// The print command with the program's own template: the preparation of a
// report (the template's load, every record through the main window's value
// event, page breaks, page numbers), the opening of its preview and a jump
// to its last page. Goals: 10,000 records prepared in under 1 s; the preview
// of a 1,000,000-record report (43,479 pages) opens in a few milliseconds
// and holds well under a megabyte of its own; its last page is reached as
// fast as that of a 100-record report (ratio near 1).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include "Kor_Pgr.h"
#include "platform/fastreport/fr_preview.h"
#include "platform/vcl/dialogs.h"
#include "platform/vcl/forms.h"
#include "support/silent_dialogs.h"

namespace {

// The program's template: beside the build's executable, or in the sources.
QString FindTemplate() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../Korvane.frf");
  if (QFile::exists(beside)) return beside;
  const QString source = QString::fromLocal8Bit(qgetenv("KORVANE_SOURCE_DIR")) + QStringLiteral("/data/Korvane.frf");
  return QFile::exists(source) ? source : QString();
}

// A line of /proc/self/status ("VmHWM": the peak) in megabytes.
double MemoryMB(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const std::string key = std::string(field) + ":";
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::stod(line.substr(key.size())) / 1024.0;
  return 0;
}

// The heap in use, in megabytes.
double HeapMB() { return static_cast<double>(mallinfo2().uordblks + mallinfo2().hblkhd) / (1024.0 * 1024.0); }

// A main window started in a folder of its own, with the template and a
// results file of `records` matches.
struct Draw {
  QTemporaryDir dir;
  SilentDialogs silent;
  std::unique_ptr<TKorF_Pgr> window;
  std::string templatePath;

  explicit Draw(long records) {
    QFile::copy(FindTemplate(), dir.filePath(QStringLiteral("Korvane.frf")));
    {
      std::ofstream out(dir.filePath(QStringLiteral("korvane.QMX")).toStdString(), std::ios::binary);
      for (long i = 0; i < records; ++i)
        out << "Equipe num\xE9" "ro " << 2 * i + 1 << ";Equipe num\xE9" "ro " << 2 * i + 2 << ";" << i + 1 << ";\r\n";
    }
    vcl::Application->ExeName = dir.path().toStdString() + "/Korvane";
    window = std::make_unique<TKorF_Pgr>();
    templatePath = dir.path().toStdString() + "/Korvane.frf";
  }

  bool Prepare() {
    window->frUserDataset1.RangeEndCount = window->SG_korvane->RowCount() - 1;
    window->frReport1.LoadFromFile(templatePath);
    return window->frReport1.PrepareReport();
  }
  fr::TfrPreparedReport& Pages() { return window->frReport1.EMFPages(); }
};

// The last prepared draw, kept for the benchmarks that show it (one main
// window at a time).
Draw* Prepared(long records) {
  static std::unique_ptr<Draw> draw;
  static long count = -1;
  if (count != records) {
    draw.reset();
    count = records;
    draw = std::make_unique<Draw>(records);
    if (!draw->Prepare()) draw.reset();
  }
  return draw.get();
}

void BM_PrepareReport(benchmark::State& state) {
  if (FindTemplate().isEmpty()) {
    state.SkipWithError("Korvane.frf not found (set KORVANE_SOURCE_DIR)");
    return;
  }
  Draw draw(state.range(0));
  const double before = HeapMB();
  for (auto _ : state) {
    if (!draw.Prepare()) {
      state.SkipWithError("preparation failed");
      break;
    }
  }
  state.counters["pages"] = draw.Pages().PageCount();
  state.counters["records"] = draw.window->frUserDataset1.RangeEndCount;
  // What the prepared pages take, beyond the main window and its grid.
  state.counters["report_MB"] = HeapMB() - before;
  state.counters["peak_rss_MB"] = MemoryMB("VmHWM");
}

// The preview of a prepared report built, shown and painted once, then
// closed.
void BM_OpenPreview(benchmark::State& state) {
  Draw* draw = FindTemplate().isEmpty() ? nullptr : Prepared(state.range(0));
  if (!draw) {
    state.SkipWithError("no prepared report (Korvane.frf not found, or the preparation failed)");
    return;
  }
  double grown = 0;
  for (auto _ : state) {
    const double before = HeapMB();
    fr::TfrPreviewForm preview(draw->Pages(), fr::pbAll, fr::pzDefault);
    preview.resize(900, 700);
    preview.show();
    preview.PageArea()->viewport()->repaint();
    benchmark::DoNotOptimize(preview.CurrentPage());
    grown = std::max(grown, HeapMB() - before);
    preview.close();
  }
  state.counters["pages"] = draw->Pages().PageCount();
  // What an open preview holds on the heap, at most.
  state.counters["preview_MB"] = grown;
}

// From the first page to the last with the End key, painted, at the
// preview's opening zoom (page width).
void BM_PreviewLastPage(benchmark::State& state) {
  Draw* draw = FindTemplate().isEmpty() ? nullptr : Prepared(state.range(0));
  if (!draw) {
    state.SkipWithError("no prepared report (Korvane.frf not found, or the preparation failed)");
    return;
  }
  fr::TfrPreviewForm preview(draw->Pages(), fr::pbAll, fr::pzDefault);
  preview.resize(900, 700);
  preview.show();
  QApplication::processEvents();
  const int last = draw->Pages().PageCount() - 1;
  for (auto _ : state) {
    preview.ShowPage(0);
    QKeyEvent end(QEvent::KeyPress, Qt::Key_End, Qt::NoModifier);
    QApplication::sendEvent(preview.PageArea(), &end);
    preview.PageArea()->viewport()->repaint();
    if (preview.CurrentPage() != last) {
      state.SkipWithError("the last page was not reached");
      break;
    }
  }
  state.counters["pages"] = last + 1;
}

BENCHMARK(BM_PrepareReport)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
// 100 records: the reference of the same run.
BENCHMARK(BM_OpenPreview)->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLastPage)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
