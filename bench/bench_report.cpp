// The print command's preparation of a report of 10,000 records with the
// program's own template: the template's load, then every record through the
// main window's value event, page breaks, page numbers. Goal: under 1 s.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "Kor_Pgr.h"
#include "platform/vcl/dialogs.h"
#include "support/silent_dialogs.h"
#include "platform/vcl/forms.h"

namespace {

// The program's template: beside the build's executable, or in the sources.
QString FindTemplate() {
  const QString beside = QCoreApplication::applicationDirPath() + QStringLiteral("/../Korvane.frf");
  if (QFile::exists(beside)) return beside;
  const QString source = QString::fromLocal8Bit(qgetenv("KORVANE_SOURCE_DIR")) + QStringLiteral("/data/Korvane.frf");
  return QFile::exists(source) ? source : QString();
}

void BM_PrepareReport(benchmark::State& state) {
  const QString tmpl = FindTemplate();
  if (tmpl.isEmpty()) {
    state.SkipWithError("Korvane.frf not found (set KORVANE_SOURCE_DIR)");
    return;
  }
  QTemporaryDir dir;
  QFile::copy(tmpl, dir.filePath(QStringLiteral("Korvane.frf")));
  // A results file of as many matches as records.
  std::string results;
  for (int i = 0; i < state.range(0); ++i)
    results += "Equipe num\xE9" "ro " + std::to_string(2 * i + 1) + ";Equipe num\xE9" "ro " + std::to_string(2 * i + 2) +
               ";" + std::to_string(i + 1) + ";\r\n";
  {
    QFile f(dir.filePath(QStringLiteral("korvane.QMX")));
    f.open(QIODevice::WriteOnly);
    f.write(results.data(), static_cast<qint64>(results.size()));
  }
  SilentDialogs silent;
  vcl::Application->ExeName = dir.path().toStdString() + "/Korvane";
  auto window = std::make_unique<TKorF_Pgr>();
  const std::string templatePath = dir.path().toStdString() + "/Korvane.frf";

  for (auto _ : state) {
    window->frUserDataset1.RangeEndCount = window->SG_korvane->RowCount() - 1;
    window->frReport1.LoadFromFile(templatePath);
    if (!window->frReport1.PrepareReport()) {
      state.SkipWithError("preparation failed");
      break;
    }
  }
  state.counters["pages"] = window->frReport1.EMFPages().PageCount();
  state.counters["records"] = window->frUserDataset1.RangeEndCount;
  window.reset();
}

BENCHMARK(BM_PrepareReport)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
