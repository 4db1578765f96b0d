// Benchmarks that time a fresh process: a child started without a shell,
// its standard output read back, its wall time measured from the start to
// its end, its page faults counted by the system; and, in the child, its own
// peak memory.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

extern char** environ;

struct ChildRun {
  double ms = 0;       // from the start to the end of the child
  std::string output;  // what it wrote to its standard output
  bool ok = false;     // it ran and ended with 0
  long minorFaults = 0;  // pages the child was given without a read from disk
  long majorFaults = 0;  // pages it waited on a read for
};

// Runs argv[0] (looked up in PATH when it holds no "/") with these
// arguments; its standard error goes to /dev/null.
inline ChildRun RunChild(const std::vector<std::string>& args) {
  ChildRun run;
  int out[2];
  if (pipe(out) != 0) return run;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const auto start = std::chrono::steady_clock::now();
  const int err = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  close(out[1]);
  if (err == 0) {
    char buf[4096];
    for (ssize_t n; (n = read(out[0], buf, sizeof buf)) > 0;) run.output.append(buf, static_cast<size_t>(n));
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.minorFaults = usage.ru_minflt;
    run.majorFaults = usage.ru_majflt;
    run.ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  close(out[0]);
  return run;
}

// A figure of the calling process's /proc/self/status in KiB ("VmRSS",
// "VmHWM"); 0 when it isn't there.
inline long StatusKiB(const char* key) {
  std::ifstream status("/proc/self/status");
  const std::string k = std::string(key) + ":";
  for (std::string line; std::getline(status, line);)
    if (line.rfind(k, 0) == 0) return std::stol(line.substr(k.size()));
  return 0;
}

// The peak resident memory of the calling process, in KiB ("VmHWM"): only
// what this program has used since it started, unlike the rusage of a child,
// which starts from its parent's peak.
inline long PeakMemoryKiB() { return StatusKiB("VmHWM"); }

inline double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// Page faults of the calling process so far (minor ones: no read from
// disk), for a benchmark that runs in-process.
inline long OwnMinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

// The folder of the running benchmark, where its helper programs are built.
inline std::string OwnFolder() {
  char path[4096];
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  if (n <= 0) return "./";
  std::string p(path, static_cast<size_t>(n));
  return p.substr(0, p.rfind('/') + 1);
}
