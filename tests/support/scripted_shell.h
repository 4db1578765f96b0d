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
};
