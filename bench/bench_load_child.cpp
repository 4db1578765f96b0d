// One load of a team file or a saved team-list page, as the first load of a
// fresh process: bench_load_child csv|htm FILE. Writes the load's time in
// nanoseconds, the number of teams and the process's peak memory in KiB.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>

#include "Kor_Pgr.h"
#include "platform/vcl/classes.h"
#include "support/child_process.h"

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  ListeEquipes = new vcl::TStringList;
  const std::string file = argv[2];
  const auto start = std::chrono::steady_clock::now();
  if (std::strcmp(argv[1], "csv") == 0)
    ChargeCSV(file);
  else
    ChargeHTM(file);
  const auto end = std::chrono::steady_clock::now();
  std::printf("%lld %d %ld\n",
              static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(end - start).count()),
              ListeEquipes->Count(), PeakMemoryKiB());
  delete ListeEquipes;
  return 0;
}
