// Start-up of the real program, against the least Qt program of the same
// shape (startup_reference: a main window with a menu bar and a table).
//
// The benchmark starts its own virtual display (Xvfb) and runs both
// programs on it through the xcb platform, one after the other, the order
// swapped at every pair. It takes the time from the start of the process to
// the mapping of its main window (the MapNotify that the X server sends for
// a top-level window carrying the process's _NET_WM_PID), then lets the
// process idle for a while and reads its peak and current resident memory
// (VmHWM, VmRSS) before ending it.
//
// It reports the medians of both programs and their ratios:
//   time_ratio = median start-up time of Korvane / that of the reference,
//   hwm_ratio  = median idle peak memory of Korvane / that of the reference.
//
// Korvane is copied into a folder of its own with an empty results file, so
// that it starts with no message box, as after a first draw. The variable
// KORVANE_STARTUP_PROGRAM names another build of it to measure instead (an
// earlier version, for a before/after comparison on the same machine).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// How long a started program is left alone before its memory is read: its
// start-up is over by then (the main window's last start-up timer is 300 ms).
constexpr auto kIdle = std::chrono::milliseconds(700);
// A program that shows no window within this time counts as failed.
constexpr auto kMapTimeout = std::chrono::seconds(30);

// Starts a program with its standard streams on /dev/null; descriptors
// without close-on-exec are inherited.
pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& env) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  for (const auto& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
  return pid;
}

void Stop(pid_t pid) {
  if (pid <= 0) return;
  ::kill(pid, SIGTERM);
  int status = 0;
  ::waitpid(pid, &status, 0);
}

// The virtual display, started once for the whole run.
class VirtualDisplay {
 public:
  VirtualDisplay() {
    int fds[2];
    if (::pipe(fds) != 0) throw std::runtime_error("pipe");
    ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) env.emplace_back(*e);
    pid_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten",
                  "tcp", "-noreset"},
                 env);
    ::close(fds[1]);
    // Xvfb writes the number of the display it took once it is ready.
    std::string number;
    char c;
    pollfd p{fds[0], POLLIN, 0};
    while (::poll(&p, 1, 20000) > 0 && ::read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    ::close(fds[0]);
    if (number.empty()) {
      Stop(pid_);
      throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number;
    conn_ = xcb_connect(name_.c_str(), nullptr);
    if (xcb_connection_has_error(conn_)) throw std::runtime_error("cannot connect to " + name_);
    root_ = xcb_setup_roots_iterator(xcb_get_setup(conn_)).data->root;
    // Every mapping of a top-level window is reported to us.
    const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(conn_, root_, XCB_CW_EVENT_MASK, &mask);
    const char atom[] = "_NET_WM_PID";
    xcb_intern_atom_reply_t* r =
        xcb_intern_atom_reply(conn_, xcb_intern_atom(conn_, 0, sizeof atom - 1, atom), nullptr);
    pidAtom_ = r ? r->atom : XCB_ATOM_NONE;
    std::free(r);
    xcb_flush(conn_);
  }
  ~VirtualDisplay() {
    if (conn_) xcb_disconnect(conn_);
    Stop(pid_);
  }

  const std::string& Name() const { return name_; }

  // Waits until a top-level window of process `pid` is mapped; false when
  // the process ends or the time runs out first.
  bool WaitForMap(pid_t pid, Clock::time_point deadline) {
    const int fd = xcb_get_file_descriptor(conn_);
    for (;;) {
      while (xcb_generic_event_t* ev = xcb_poll_for_event(conn_)) {
        bool mine = false;
        if ((ev->response_type & 0x7f) == XCB_MAP_NOTIFY) {
          auto* m = reinterpret_cast<xcb_map_notify_event_t*>(ev);
          mine = !m->override_redirect && WindowPid(m->window) == pid;
        }
        std::free(ev);
        if (mine) return true;
      }
      if (xcb_connection_has_error(conn_)) return false;
      int status = 0;
      if (::waitpid(pid, &status, WNOHANG) == pid) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
      if (left <= 0) return false;
      pollfd p{fd, POLLIN, 0};
      ::poll(&p, 1, static_cast<int>(std::min<long long>(left, 50)));
    }
  }

 private:
  pid_t WindowPid(xcb_window_t w) {
    xcb_get_property_reply_t* r = xcb_get_property_reply(
        conn_, xcb_get_property(conn_, 0, w, pidAtom_, XCB_ATOM_CARDINAL, 0, 1), nullptr);
    pid_t pid = -1;
    if (r && xcb_get_property_value_length(r) == 4) pid = static_cast<pid_t>(*static_cast<uint32_t*>(xcb_get_property_value(r)));
    std::free(r);
    return pid;
  }

  pid_t pid_ = -1;
  std::string name_;
  xcb_connection_t* conn_ = nullptr;
  xcb_window_t root_ = 0;
  xcb_atom_t pidAtom_ = XCB_ATOM_NONE;
};

VirtualDisplay* g_display = nullptr;
std::string g_korvane;    // the copy in its own folder
std::string g_reference;

struct Sample {
  double ms = 0;
  long hwmKb = 0;
  long rssKb = 0;
};

long StatusKb(pid_t pid, const char* key) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  const size_t n = std::strlen(key);
  while (std::getline(in, line))
    if (line.compare(0, n, key) == 0 && line.size() > n && line[n] == ':') return std::atol(line.c_str() + n + 1);
  return -1;
}

Sample Run(const std::string& program) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    const std::string s = *e;
    if (s.rfind("DISPLAY=", 0) == 0 || s.rfind("WAYLAND_DISPLAY=", 0) == 0 || s.rfind("QT_QPA_PLATFORM=", 0) == 0)
      continue;
    env.push_back(s);
  }
  env.push_back("DISPLAY=" + g_display->Name());
  env.push_back("QT_QPA_PLATFORM=xcb");

  const auto t0 = Clock::now();
  const pid_t pid = Spawn({program}, env);
  const bool mapped = g_display->WaitForMap(pid, t0 + kMapTimeout);
  const auto t1 = Clock::now();
  if (!mapped) {
    Stop(pid);
    throw std::runtime_error(program + ": no main window");
  }
  std::this_thread::sleep_for(kIdle);
  Sample s;
  s.ms = std::chrono::duration<double, std::milli>(t1 - t0).count();
  s.hwmKb = StatusKb(pid, "VmHWM");
  s.rssKb = StatusKb(pid, "VmRSS");
  Stop(pid);
  return s;
}

template <typename T>
double Median(std::vector<T> v) {
  std::sort(v.begin(), v.end());
  const size_t n = v.size();
  return n == 0 ? 0.0 : (n % 2 ? double(v[n / 2]) : (double(v[n / 2 - 1]) + double(v[n / 2])) / 2.0);
}

// One iteration is one pair: the reference and Korvane, in turns first.
void BM_StartUpVsReference(benchmark::State& state) {
  std::vector<double> refMs, korMs;
  std::vector<long> refHwm, korHwm, refRss, korRss;
  try {
    // Warm the caches (libraries, fonts) once for both.
    Run(g_reference);
    Run(g_korvane);
    bool korvaneFirst = false;
    for (auto _ : state) {
      Sample ref, kor;
      if (korvaneFirst) {
        kor = Run(g_korvane);
        ref = Run(g_reference);
      } else {
        ref = Run(g_reference);
        kor = Run(g_korvane);
      }
      korvaneFirst = !korvaneFirst;
      refMs.push_back(ref.ms);
      korMs.push_back(kor.ms);
      refHwm.push_back(ref.hwmKb);
      korHwm.push_back(kor.hwmKb);
      refRss.push_back(ref.rssKb);
      korRss.push_back(kor.rssKb);
    }
  } catch (const std::exception& e) {
    state.SkipWithError(e.what());
    return;
  }
  const double rm = Median(refMs), km = Median(korMs);
  const double rh = Median(refHwm), kh = Median(korHwm);
  const double rr = Median(refRss), kr = Median(korRss);
  state.counters["ref_ms"] = rm;
  state.counters["korvane_ms"] = km;
  state.counters["time_ratio"] = rm > 0 ? km / rm : 0;
  state.counters["ref_hwm_kB"] = rh;
  state.counters["korvane_hwm_kB"] = kh;
  state.counters["hwm_ratio"] = rh > 0 ? kh / rh : 0;
  state.counters["ref_rss_kB"] = rr;
  state.counters["korvane_rss_kB"] = kr;
  state.counters["rss_ratio"] = rr > 0 ? kr / rr : 0;
}
BENCHMARK(BM_StartUpVsReference)->Iterations(15)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  // Korvane in a folder of its own, with an empty results file.
  char tmpl[] = "/tmp/korvane-bench-startup-XXXXXX";
  if (!::mkdtemp(tmpl)) {
    std::perror("mkdtemp");
    return 1;
  }
  const fs::path folder = tmpl;
  g_korvane = (folder / "Korvane").string();
  g_reference = KORVANE_REFERENCE_PROGRAM;
  int rc = 0;
  try {
    const char* other = std::getenv("KORVANE_STARTUP_PROGRAM");
    fs::copy_file(other && *other ? other : KORVANE_PROGRAM, g_korvane);
    std::ofstream(folder / "korvane.QMX", std::ios::binary);
    VirtualDisplay display;
    g_display = &display;
    benchmark::RunSpecifiedBenchmarks();
    g_display = nullptr;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "bench_startup: %s\n", e.what());
    rc = 1;
  }
  std::error_code ec;
  fs::remove_all(folder, ec);
  benchmark::Shutdown();
  return rc;
}
