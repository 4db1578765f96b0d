// Writes killed at a named moment, as a crash or a power cut stops them.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <functional>

#include "platform/vcl/filewriter.h"

namespace killed_write {

inline const char*& Moment() {
  static const char* moment = nullptr;
  return moment;
}

inline void KillAt(const char* moment) {
  if (Moment() && std::strcmp(moment, Moment()) == 0) ::raise(SIGKILL);
}

}  // namespace killed_write

// How a write run in a child process ended.
enum class WriteEnd { Killed, Finished, Raised, Other };

// Runs `write` in a child process that is killed (SIGKILL) when the file
// writer comes to `moment`; nullptr lets it finish.
inline WriteEnd RunKilledAt(const char* moment, const std::function<void()>& write) {
  const pid_t pid = ::fork();
  if (pid < 0) return WriteEnd::Other;
  if (pid == 0) {
    killed_write::Moment() = moment;
    vcl::detail::SetWriteHook(killed_write::KillAt);
    try {
      write();
    } catch (...) {
      ::_exit(1);
    }
    ::_exit(0);
  }
  int status = 0;
  if (::waitpid(pid, &status, 0) != pid) return WriteEnd::Other;
  if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) return WriteEnd::Killed;
  if (WIFEXITED(status)) return WEXITSTATUS(status) == 0 ? WriteEnd::Finished : WriteEnd::Raised;
  return WriteEnd::Other;
}
