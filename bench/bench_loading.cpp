// Loading the teams, as a user's first load: each run starts a fresh
// process (bench_load_child) that loads the file once, and `wc -l` on the
// same file runs beside it, interleaved, as the yardstick; the goal is a load
// within three times `wc -l` and a peak memory under three times the file.
// Files of 1,000,000 lines: four short fields, seven fields (a federation's
// export), 41-character names; and a saved team-list page of 50 MB with
// 100,000 rows.
//
// Reported per file: load_ms (the load itself, median), process_ms (the
// whole child, program start included), wc_ms, ratio = load_ms / wc_ms,
// process_ratio, peak_MB (the child's own peak resident memory) and
// peak_per_file (peak_MB over the file's size); minor_faults (the child's
// page faults, median), one_line_faults (those of the same child loading a
// file of one line of the same kind) and extra_faults, the difference: the
// faults the load of the file costs, a count that noise can't move. Goals:
// ratio <= 3 quiet and with every core busy, extra_faults <= 1,000.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "support/child_process.h"

namespace {

std::string g_folder;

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

// One line per team: name, number, club, town; with Contact also the
// captain's name, telephone and e-mail address; with NomLong a name of 41
// characters, its number and town.
enum class Forme { Courte, Contact, NomLong };
void WriteTeamFile(const std::string& path, int lines, Forme forme) {
  Writer w(path);
  char line[200];
  for (int i = 0; i < lines; ++i) {
    if (forme == Forme::NomLong)
      std::snprintf(line, sizeof line, "Association sportive municipale n %07d;%d;Ville %d;\r\n", i, i % 97, i % 300);
    else if (forme == Forme::Contact)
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

struct Fichier {
  const char* name;
  const char* mode;  // "csv" or "htm"
  std::string path;
  std::string oneLine;  // a file of the same kind with one team
};
Fichier g_files[] = {{"4 short fields", "csv", {}, {}},
                     {"7 fields", "csv", {}, {}},
                     {"41-character names", "csv", {}, {}},
                     {"saved page", "htm", {}, {}}};
std::string g_child;

long long FileSize(const std::string& path);

void BM_FirstLoad(benchmark::State& state) {
  const Fichier& f = g_files[state.range(0)];
  std::vector<double> load, process, wc, faults, oneLineFaults;
  long peak = 0;
  long long teams = 0;
  for (auto _ : state) {
    const ChildRun child = RunChild({g_child, f.mode, f.path});
    const ChildRun ref = RunChild({"wc", "-l", f.path});
    const ChildRun small = RunChild({g_child, f.mode, f.oneLine});
    long long ns = 0;
    long kib = 0;
    if (!child.ok || !ref.ok || !small.ok || std::sscanf(child.output.c_str(), "%lld %lld %ld", &ns, &teams, &kib) != 3) {
      state.SkipWithError("the loader or wc failed");
      return;
    }
    state.SetIterationTime(static_cast<double>(ns) / 1e9);
    load.push_back(static_cast<double>(ns) / 1e6);
    process.push_back(child.ms);
    wc.push_back(ref.ms);
    faults.push_back(static_cast<double>(child.minorFaults));
    oneLineFaults.push_back(static_cast<double>(small.minorFaults));
    peak = std::max(peak, kib);
  }
  state.SetLabel(f.name);
  const double fileMB = static_cast<double>(FileSize(f.path)) / 1e6;
  state.counters["teams"] = static_cast<double>(teams);
  state.counters["load_ms"] = Median(load);
  state.counters["process_ms"] = Median(process);
  state.counters["wc_ms"] = Median(wc);
  state.counters["ratio"] = Median(load) / Median(wc);
  state.counters["process_ratio"] = Median(process) / Median(wc);
  state.counters["minor_faults"] = Median(faults);
  state.counters["one_line_faults"] = Median(oneLineFaults);
  state.counters["extra_faults"] = Median(faults) - Median(oneLineFaults);
  state.counters["file_MB"] = fileMB;
  state.counters["peak_MB"] = static_cast<double>(peak) * 1024 / 1e6;
  state.counters["peak_per_file"] = static_cast<double>(peak) * 1024 / 1e6 / fileMB;
}
BENCHMARK(BM_FirstLoad)->DenseRange(0, 3)->Iterations(15)->UseManualTime()->Unit(benchmark::kMillisecond);

long long FileSize(const std::string& path) {
  std::ifstream f(path, std::ios::binary | std::ios::ate);
  return static_cast<long long>(f.tellg());
}

}  // namespace

int main(int argc, char** argv) {
  char tmpl[] = "/tmp/korvane-bench-XXXXXX";
  if (!mkdtemp(tmpl)) return 1;
  g_folder = tmpl;
  g_child = OwnFolder() + "bench_load_child";
  g_files[0].path = g_folder + "/equipes_courtes.csv";
  g_files[1].path = g_folder + "/equipes.csv";
  g_files[2].path = g_folder + "/equipes_longues.csv";
  g_files[3].path = g_folder + "/groupe.htm";
  WriteTeamFile(g_files[0].path, 1000000, Forme::Courte);
  WriteTeamFile(g_files[1].path, 1000000, Forme::Contact);
  WriteTeamFile(g_files[2].path, 1000000, Forme::NomLong);
  WritePage(g_files[3].path, 100000, 50LL * 1000 * 1000);
  for (int k = 0; k < 4; ++k) g_files[k].oneLine = g_files[k].path + ".1";
  WriteTeamFile(g_files[0].oneLine, 1, Forme::Courte);
  WriteTeamFile(g_files[1].oneLine, 1, Forme::Contact);
  WriteTeamFile(g_files[2].oneLine, 1, Forme::NomLong);
  WritePage(g_files[3].oneLine, 1, 500);

  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();

  for (const auto& f : g_files) {
    std::remove(f.path.c_str());
    std::remove(f.oneLine.c_str());
  }
  rmdir(tmpl);
  return 0;
}
