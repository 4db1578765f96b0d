// Write refusals for tests. Root writes anywhere, so a test run as root acts
// as an unprivileged user while a refusal is wanted.
#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

// While it lives, the process acts as the user 65534 with a state folder
// ($XDG_STATE_HOME) of that user's own, beside the test program's.
class Unprivileged {
 public:
  Unprivileged() {
    if (::geteuid() != 0) return;
    const char* state = std::getenv("XDG_STATE_HOME");
    if (state) {
      formerState_ = state;
      const std::string own = formerState_ + "-65534";
      ::mkdir(own.c_str(), 0700);
      (void)!::chown(own.c_str(), 65534, 65534);
      ::setenv("XDG_STATE_HOME", own.c_str(), 1);
    }
    dropped_ = ::seteuid(65534) == 0;
  }
  ~Unprivileged() {
    if (dropped_) (void)!::seteuid(0);
    if (!formerState_.empty()) ::setenv("XDG_STATE_HOME", formerState_.c_str(), 1);
  }
  Unprivileged(const Unprivileged&) = delete;
  Unprivileged& operator=(const Unprivileged&) = delete;

 private:
  bool dropped_ = false;
  std::string formerState_;
};

// A folder that can be read but not written, for the life of the object.
// A process that still may write there (root that could not act as another
// user, or a capability) can't show a refusal: StillWritable() says so, for
// the test to skip its case.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    ::chmod(path_.c_str(), 0555);
    user_ = std::make_unique<Unprivileged>();
  }
  ~ReadOnlyFolder() {
    user_.reset();
    ::chmod(path_.c_str(), 0700);
  }
  bool StillWritable() const { return ::faccessat(AT_FDCWD, path_.c_str(), W_OK, AT_EACCESS) == 0; }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

 private:
  std::string path_;
  std::unique_ptr<Unprivileged> user_;
};
