// A whole draw of 10,000 teams, pauses set to zero: every pick with its
// message pumping, the grid, the scroll messages, the write and the read-back
// of the results file. Goal: under 100 ms, so that the pauses alone set the
// pace a user sees.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <memory>
#include <string>

#include "Kor_Pgr.h"
#include "platform/rtl/clock.h"
#include "platform/vcl/dialogs.h"
#include "support/silent_dialogs.h"
#include "platform/vcl/forms.h"

namespace {

// The real time, with pauses that return at once.
class NoPause : public rtl::IClock {
 public:
  QDateTime Now() override { return QDateTime::currentDateTime(); }
  void Sleep(int) override {}
};

void BM_Tirage(benchmark::State& state) {
  QTemporaryDir dir;
  SilentDialogs silent;
  NoPause clock;
  rtl::SetClock(&clock);
  vcl::Application->ExeName = dir.path().toStdString() + "/Korvane";
  auto window = std::make_unique<TKorF_Pgr>();
  // The window stays hidden: what is measured is the draw's own work. Shown,
  // each pick also repaints what changed (a few cells, or the grid after a
  // scroll, under half a millisecond), which at the real pace happens inside
  // the pause; with no pause the 1,000 scrolls of this draw would be
  // repainted back to back, which no user ever sees.

  std::vector<std::string> teams;
  for (int i = 0; i < state.range(0); ++i) teams.push_back("Equipe num\xE9" "ro " + std::to_string(i + 1));

  for (auto _ : state) {
    state.PauseTiming();
    ListeEquipes->Clear();
    for (const auto& t : teams) ListeEquipes->Add(t);
    window->SetOrvane2Enabled(true);
    state.ResumeTiming();
    window->Martchssansrepchage1->trigger();
  }
  if (ListeEquipes->Count() != 0 || window->SG_korvane->RowCount() != state.range(0) / 2 + 1)
    state.SkipWithError("the draw did not end as expected");

  window.reset();
  rtl::SetClock(nullptr);
}
BENCHMARK(BM_Tirage)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
