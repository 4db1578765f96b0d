// The print command with the program's own template: the preparation of a
// report (the template's load, every record through the main window's value
// event, page breaks, page numbers), the opening of its preview and a jump
// to its last page. Goals: 10,000 records prepared in under 1 s; the preview
// of a 1,000,000-record report (43,479 pages) opens in a few milliseconds
// and holds well under a megabyte of its own; its last page is reached as
// fast as that of a 100-record report (ratio near 1).
//
// BM_PrepareInFreshProcess: the 1,000,000-record report prepared in a fresh
// process (bench_report_child) whose main window holds the rows. Reported:
// prepare_ms, window_MB (the process with the window shown), peak_MB (its
// peak during the preparation), peak_ratio (peak_MB / window_MB) and
// minor_faults (of the preparation), medians. Goals: prepare_ms <= 2,000,
// peak_ratio <= 2.
//
// BM_PrintPdf: the prepared pages printed to a PDF file as the preview
// prints them, in turns with the plain loop that draws the same texts at the
// same places with a QPdfWriter (the fonts made beforehand, no clip, no
// frame): ratio is the median of the two times' ratios, ms_per_page that of
// the print. Goal: ratio <= 1.15. With KORVANE_PDF_DIR set, the last PDF of
// each size is kept there (print_<records>.pdf), to compare its text.
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <QAbstractScrollArea>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QTemporaryDir>
#include <algorithm>
#include <fstream>
#include <memory>
#include <string>

#include <QPdfWriter>
#include <QPainter>
#include <chrono>
#include <vector>

#include "Kor_Pgr.h"
#include "platform/fastreport/fr_preview.h"
#include "platform/rtl/ansi.h"
#include "support/child_process.h"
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
    // The draw's date, printed on the pages, is the same at every run.
    QFile qmx(dir.filePath(QStringLiteral("korvane.QMX")));
    if (qmx.open(QIODevice::ReadWrite))
      qmx.setFileTime(QDateTime(QDate(2026, 6, 14), QTime(15, 30)), QFileDevice::FileModificationTime);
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

void BM_PrepareInFreshProcess(benchmark::State& state) {
  if (FindTemplate().isEmpty()) {
    state.SkipWithError("Korvane.frf not found (set KORVANE_SOURCE_DIR)");
    return;
  }
  QTemporaryDir dir;
  QFile::copy(FindTemplate(), dir.filePath(QStringLiteral("Korvane.frf")));
  {
    std::ofstream out(dir.filePath(QStringLiteral("korvane.QMX")).toStdString(), std::ios::binary);
    for (long i = 0; i < state.range(0); ++i)
      out << "Equipe num\xE9" "ro " << 2 * i + 1 << ";Equipe num\xE9" "ro " << 2 * i + 2 << ";" << i + 1 << ";\r\n";
  }
  static const std::string child = OwnFolder() + "bench_report_child";
  std::vector<double> ms, window, peak, ratio, faults;
  int pages = 0;
  for (auto _ : state) {
    const ChildRun run = RunChild({child, dir.path().toStdString()});
    long long ns = 0;
    long windowKiB = 0, peakKiB = 0, childFaults = 0;
    if (!run.ok || std::sscanf(run.output.c_str(), "%lld %d %ld %ld %ld", &ns, &pages, &windowKiB, &peakKiB,
                               &childFaults) != 5) {
      state.SkipWithError("the preparation failed");
      return;
    }
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
    ms.push_back(static_cast<double>(ns) / 1e6);
    window.push_back(static_cast<double>(windowKiB) / 1024);
    peak.push_back(static_cast<double>(peakKiB) / 1024);
    ratio.push_back(static_cast<double>(peakKiB) / static_cast<double>(windowKiB));
    faults.push_back(static_cast<double>(childFaults));
  }
  state.counters["pages"] = pages;
  state.counters["prepare_ms"] = Median(ms);
  state.counters["window_MB"] = Median(window);
  state.counters["peak_MB"] = Median(peak);
  state.counters["peak_ratio"] = Median(ratio);
  state.counters["minor_faults"] = Median(faults);
}

// The texts of the prepared pages as the plain loop draws them.
struct PlainText {
  QRectF rect;  // device pixels
  int flags = 0;
  size_t font = 0;
  QString text;
};

void BM_PrintPdf(benchmark::State& state) {
  Draw* draw = FindTemplate().isEmpty() ? nullptr : Prepared(state.range(0));
  if (!draw) {
    state.SkipWithError("no prepared report (Korvane.frf not found, or the preparation failed)");
    return;
  }
  const fr::TfrPreparedReport& report = draw->Pages();
  QTemporaryDir dir;
  const QString printed = dir.filePath(QStringLiteral("print.pdf")), plain = dir.filePath(QStringLiteral("plain.pdf"));
  // The plain loop's texts and fonts, made beforehand, at the resolution of
  // the PDF writer.
  const double dpi = QPdfWriter(plain).resolution();
  const double s = dpi / 25.4;
  std::vector<QFont> fonts;
  std::vector<fr::TextStyle> styles;
  std::vector<std::vector<PlainText>> texts(static_cast<size_t>(report.PageCount()));
  for (int pg = 0; pg < report.PageCount(); ++pg) {
    for (const fr::PreparedText& t : report.pages[static_cast<size_t>(pg)].Items()) {
      if (t.text.empty()) continue;
      const fr::TextStyle& st = t.style;
      size_t f = 0;
      while (f < styles.size() && !(styles[f] == st)) ++f;
      if (f == styles.size()) {
        styles.push_back(st);
        QFont font(st.fontFamily);
        font.setPointSizeF(st.fontSize * 25.4 * s / dpi);
        font.setBold(st.bold);
        font.setItalic(st.italic);
        font.setUnderline(st.underline);
        fonts.push_back(font);
      }
      int flags = st.wrap ? Qt::TextWordWrap : 0;
      flags |= st.align == fr::HAlign::Center ? Qt::AlignHCenter : st.align == fr::HAlign::Right ? Qt::AlignRight : Qt::AlignLeft;
      flags |= st.valign == fr::VAlign::Middle ? Qt::AlignVCenter : st.valign == fr::VAlign::Bottom ? Qt::AlignBottom : Qt::AlignTop;
      const QRectF r(t.rect.x() * s, t.rect.y() * s, t.rect.width() * s, t.rect.height() * s);
      texts[static_cast<size_t>(pg)].push_back({r.adjusted(1.2 * s, 0.3 * s, -1.2 * s, -0.3 * s), flags, f,
                                                rtl::FromAnsi(t.text)});
    }
  }
  std::vector<double> ratios, printMs;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    {
      QPdfWriter writer(printed);
      fr::PaintPages(writer, report, 1, report.PageCount());
    }
    const auto t1 = std::chrono::steady_clock::now();
    {
      QPdfWriter writer(plain);
      writer.setPageLayout(fr::PageLayoutOf(report.pages.front()));
      QPainter p(&writer);
      for (size_t pg = 0; pg < texts.size(); ++pg) {
        if (pg > 0) writer.newPage();
        size_t font = static_cast<size_t>(-1);
        for (const PlainText& t : texts[pg]) {
          if (t.font != font) p.setFont(fonts[font = t.font]);
          p.drawText(t.rect, t.flags, t.text);
        }
      }
    }
    const auto t2 = std::chrono::steady_clock::now();
    const double a = std::chrono::duration<double, std::milli>(t1 - t0).count();
    const double b = std::chrono::duration<double, std::milli>(t2 - t1).count();
    state.SetIterationTime(a / 1e3);
    printMs.push_back(a);
    ratios.push_back(a / b);
  }
  if (const QByteArray keep = qgetenv("KORVANE_PDF_DIR"); !keep.isEmpty()) {
    const QString to = QString::fromLocal8Bit(keep) + QStringLiteral("/print_%1.pdf").arg(state.range(0));
    QFile::remove(to);
    QFile::copy(printed, to);
  }
  state.counters["pages"] = report.PageCount();
  state.counters["ms_per_page"] = Median(printMs) / report.PageCount();
  state.counters["ratio"] = Median(ratios);
  state.counters["pdf_kB"] = static_cast<double>(QFile(printed).size()) / 1024;
  state.counters["plain_pdf_kB"] = static_cast<double>(QFile(plain).size()) / 1024;
}

BENCHMARK(BM_PrepareReport)->Arg(10000)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrepareInFreshProcess)->Arg(1000000)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PrintPdf)->Arg(100)->Arg(3000)->Iterations(9)->UseManualTime()->Unit(benchmark::kMillisecond);
// 100 records: the reference of the same run.
BENCHMARK(BM_OpenPreview)->Arg(100)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PreviewLastPage)->Arg(100)->Arg(1000000)->Unit(benchmark::kMicrosecond);

}  // namespace
