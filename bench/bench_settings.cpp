// A settings write on a large settings file (line ends only), against a plain
// rewrite of a file of the same size: both must grow linearly with the file.
#include <benchmark/benchmark.h>

#include <QTemporaryDir>
#include <fstream>
#include <string>

#include "platform/vcl/filewriter.h"
#include "platform/vcl/inifiles.h"
#include "platform/vcl/textfile.h"

namespace {

std::string MakeFile(const QTemporaryDir& dir, size_t megabytes) {
  const std::string path = dir.path().toStdString() + "/Korvane.ini";
  std::ofstream f(path, std::ios::binary);
  f << "[MiseAjour]\r\nNoValide=1\r\n";
  const std::string lineEnds(size_t{1} << 20, '\n');
  for (size_t i = 0; i < megabytes; ++i) f << lineEnds;
  return path;
}

// Switches the option back and forth: each write changes one value.
void BM_SettingsWrite(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = MakeFile(dir, static_cast<size_t>(state.range(0)));
  vcl::TIniFile ini(path);
  bool on = false;
  for (auto _ : state) {
    ini.WriteBool("MiseAjour", "NoValide", on);
    on = !on;
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_SettingsWrite)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

// The reference: the same file read whole and written back.
void BM_PlainRewrite(benchmark::State& state) {
  QTemporaryDir dir;
  const std::string path = MakeFile(dir, static_cast<size_t>(state.range(0)));
  for (auto _ : state) vcl::WriteFileAtomic(path, vcl::ReadFileBytes(path));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * (state.range(0) << 20));
}
BENCHMARK(BM_PlainRewrite)->Arg(16)->Arg(64)->Arg(256)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
