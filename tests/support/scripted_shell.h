// A shell that records what would go to the desktop and answers `result`.
#pragma once

#include <vector>

#include "platform/shell/shell.h"

class ScriptedShell : public shell::IShell {
 public:
  ScriptedShell() { shell::SetShell(this); }
  ~ScriptedShell() override { shell::SetShell(nullptr); }
  std::vector<shell::ShellRequest> requests;
  int result = shell::kOpened;
  int Execute(const shell::ShellRequest& r) override {
    requests.push_back(r);
    return result;
  }
  // The opener of request `i`, counted as opened, ends in failure now: its
  // late-failure handler runs as the desktop's shell would run it.
  void FailLater(size_t i, int failure) {
    const shell::LateFailure& late = requests.at(i).late;
    if (late.Armed()) late.handler(failure);
  }
};
