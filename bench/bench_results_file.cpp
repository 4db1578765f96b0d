// Reading a results file of 10,000 lines into the grid.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <fstream>
#include <memory>

#include "Kor_Pgr.h"
#include "Kor_dec.h"
#include "platform/vcl/dialogs.h"
#include "support/silent_dialogs.h"
#include "platform/vcl/forms.h"

namespace {

void BM_ChargeQMX(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string folder = dir.path().toStdString() + "/";
  {
    std::ofstream f(folder + "korvane.QMX", std::ios::binary);
    for (int i = 0; i < state.range(0); ++i)
      f << "Equipe recevante " << i << ";Equipe visiteuse " << i << ";" << (i + 1) << ";\r\n";
  }
  SilentDialogs silent;
  vcl::Application->ExeName = folder + "Korvane";
  auto window = std::make_unique<TKorF_Pgr>();
  window->show();
  for (auto _ : state) {
    window->SG_korvane->setRowCount(50);
    ChargeQMX();
    QApplication::processEvents();
  }
  window.reset();
}
BENCHMARK(BM_ChargeQMX)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
