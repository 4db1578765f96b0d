// Loading the teams: team files of 1,000,000 lines (a federation's export of
// seven fields a line, and a shorter one of four fields) and a saved
// team-list page of 50 MB with 100,000 rows. `wc -l` on the same files runs
// beside them as the yardstick (the loads should stay within three times its
// time).
//
// Peak memory of one load: run one benchmark alone under /usr/bin/time -v,
// e.g. bench_loading --benchmark_filter='BM_ChargeCSV/0', and compare the
// "Maximum resident set size" with the file sizes printed at start.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "Kor_Pgr.h"
#include "platform/vcl/classes.h"

extern char** environ;

namespace {

std::string g_folder;
std::string g_teamFiles[2];  // seven fields a line, four fields a line
std::string g_page;

// Writes a file piece by piece, never holding it whole.
class Writer {
 public:
  explicit Writer(const std::string& path) : out_(path, std::ios::binary) {}
  ~Writer() { Flush(); }
  void operator<<(const std::string& s) {
    buf_ += s;
    if (buf_.size() > (1 << 20)) Flush();
  }
  void Flush() {
    out_.write(buf_.data(), static_cast<std::streamsize>(buf_.size()));
    buf_.clear();
  }

 private:
  std::ofstream out_;
  std::string buf_;
};

// One line per team: name, number, club, town, and with `contact` the
// captain's name, telephone and e-mail address.
void WriteTeamFile(const std::string& path, int lines, bool contact) {
  Writer w(path);
  char line[200];
  for (int i = 0; i < lines; ++i) {
    if (contact)
      std::snprintf(line, sizeof line,
                    "Equipe %07d;%d;Club sportif de la ville %d;Ville %d;Capitaine %d;06 %02d %02d %02d %02d;"
                    "capitaine%d@club%d.fr\r\n",
                    i, i % 97, i % 5000, i % 300, i, i % 100, i / 100 % 100, i / 7 % 100, i / 13 % 100, i, i % 5000);
    else
      std::snprintf(line, sizeof line, "Equipe %07d;%d;Club sportif de la ville %d;Ville %d;\r\n", i, i % 97,
                    i % 5000, i % 300);
    w << line;
  }
}

// A saved team-list page of about `bytes` bytes with `rows` team rows.
void WritePage(const std::string& path, int rows, long long bytes) {
  const std::string row =
      "<!----><tr ng-repeat=\"team in stadeTeamsCtrl.filteredGroupTeams track by $index\" "
      "ng-init=\"team.selected = false\" checkable-model=\"team.selected\">";
  const std::string blanks(20, ' ');
  Writer w(path);
  w << "<!DOCTYPE html>\r\n<html lang=\"fr\">\r\n<head><meta charset=\"utf-8\"><title>ZELM</title></head>\r\n<body>\r\n";
  w << "        <h2 class=\"page-title\">Liste des \xC3\xA9quipes du groupe <span>Poule A</span></h2>\r\n";
  w << "        <table class=\"table\">\r\n            <tbody>\r\n";
  // Each row: its marker, five lines, the name line, then the rest of the
  // row (club and town cells, padded with markup up to the row's share).
  const long long perRow = bytes / rows;
  for (int i = 0; i < rows; ++i) {
    std::string r = blanks + (i == 0 ? "" : "</tr>") + row + "\r\n";
    r += "      <td class=\"check\">\r\n";
    r += "        <input type=\"checkbox\" ng-model=\"team.selected\">\r\n";
    r += "      </td>\r\n";
    r += "      <td class=\"team-name\">\r\n";
    r += "        <a ng-href=\"#/equipe/" + std::to_string(i) + "\">\r\n";
    r += "          Mont\xC3\xA9limar " + std::to_string(i) + " FC&nbsp;\r\n";
    r += "        </a>\r\n      </td>\r\n";
    r += "      <td class=\"club\">Besan\xC3\xA7on</td>\r\n";
    const std::string cell = "      <td ng-if=\"team.info\"></td>\r\n";
    while (static_cast<long long>(r.size() + cell.size()) <= perRow) r += cell;
    r.append(static_cast<size_t>(std::max(0LL, perRow - static_cast<long long>(r.size()) - 2)), ' ');
    r += "\r\n";
    w << r;
  }
  w << "                    </tr><!---->\r\n            </tbody>\r\n        </table>\r\n</body>\r\n</html>\r\n";
}

// `wc -l` on a file, started without a shell, its output discarded.
void RunWcL(const std::string& path) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  char* argv[] = {const_cast<char*>("wc"), const_cast<char*>("-l"), const_cast<char*>(path.c_str()), nullptr};
  pid_t pid = 0;
  if (posix_spawnp(&pid, "wc", &actions, nullptr, argv, environ) == 0) {
    int status = 0;
    waitpid(pid, &status, 0);
  }
  posix_spawn_file_actions_destroy(&actions);
}

void BM_ChargeCSV(benchmark::State& state) {
  ListeEquipes = new vcl::TStringList;
  for (auto _ : state) ChargeCSV(g_teamFiles[state.range(0)]);
  state.counters["teams"] = ListeEquipes->Count();
  delete ListeEquipes;
  ListeEquipes = nullptr;
}
BENCHMARK(BM_ChargeCSV)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WcL_TeamFile(benchmark::State& state) {
  for (auto _ : state) RunWcL(g_teamFiles[state.range(0)]);
}
BENCHMARK(BM_WcL_TeamFile)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ChargeHTM(benchmark::State& state) {
  ListeEquipes = new vcl::TStringList;
  for (auto _ : state) ChargeHTM(g_page);
  state.counters["teams"] = ListeEquipes->Count();
  delete ListeEquipes;
  ListeEquipes = nullptr;
}
BENCHMARK(BM_ChargeHTM)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_WcL_Page(benchmark::State& state) {
  for (auto _ : state) RunWcL(g_page);
}
BENCHMARK(BM_WcL_Page)->Unit(benchmark::kMillisecond)->UseRealTime();

long long FileSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return static_cast<long long>(f.tellg());
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/korvane-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_folder = tmpl;
  g_teamFiles[0] = g_folder + "/equipes.csv";
  g_teamFiles[1] = g_folder + "/equipes_courtes.csv";
  g_page = g_folder + "/groupe.htm";
  WriteTeamFile(g_teamFiles[0], 1000000, true);
  WriteTeamFile(g_teamFiles[1], 1000000, false);
  WritePage(g_page, 100000, 50LL * 1000 * 1000);
  std::fprintf(stderr, "team files: %lld and %lld bytes; page: %lld bytes\n", FileSize(g_teamFiles[0]),
               FileSize(g_teamFiles[1]), FileSize(g_page));

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  for (const auto& f : g_teamFiles) std::remove(f.c_str());
  std::remove(g_page.c_str());
  rmdir(tmpl);
  return 0;
}
